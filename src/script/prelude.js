"use strict";
// The script API over the natives on `__n` (which take only strings, booleans and numbers), run in front of every
// script. Its line count is fixed (the build checks it): a script's first line is line 211 of "eval_script" in stacks.
// Helpers: a text ("" for null, undefined); natives' JSON to values (null, undefined: null); the editor state, read
// once (positions in UTF-16 units); a draft JSON time (absent, 0: now); an action's or workspace's name, or the text.
const __none = (value) => value === undefined || value === null, __s = (value) => (__none(value) ? "" : String(value));
const __j = (text) => (__none(text) ? null : JSON.parse(text)), __folders = ["inbox", "archive", "trash"];
const __ed = __j(__n.editorState()), __version = __n.version(), __platform = __n.platform();
const __ms = (value) => (value ? +value : Date.now()), __own = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
const __name = (v) => String(!__none(v) && v.name !== undefined ? v.name : v), __texts = (list) => (list || []).map(String);
const __task = /^\s*(?:[-*+]\s+)?\[[ xX]\]/;
// [line start, length] of the whole lines that [start, start + len) touches, the final line break included.
function __lineRange(start, len) {
    const first = start > 0 ? __ed.text.lastIndexOf("\n", start - 1) + 1 : 0, end = __ed.text.indexOf("\n", start + len);
    return [first, (end < 0 ? __ed.text.length : end + 1) - first];
}
// A draft object over the draft JSON that the natives exchange; hidden: the access time and own template tags.
class Draft {
    constructor(json) {
        const j = json || {};
        Object.assign(this, { uuid: j.uuid || __n.newUuid(), content: j.content || "", tags: j.tags || [],
            folder: j.folder || "inbox", isFlagged: !!j.flagged, pinned: !!j.pinned, syntax: j.syntax || "markdown",
            createdAt: new Date(__ms(j.created_at)), modifiedAt: new Date(__ms(j.modified_at)) });
        Object.defineProperties(this, { _accessedAt: { value: __ms(j.accessed_at), writable: true }, _tags: { value: {} } });
    }
    static find(uuid) { const json = __j(__n.getDraft(String(uuid))); return json ? new Draft(json) : undefined; }
    static queryByTitle(title) { return __j(__n.byTitle(String(title))).map((j) => new Draft(j)); }
    static query(q, filter, tags, omitTags, sort, desc, flaggedTop) {
        const request = { q: String(q || ""), filter: String(filter || "all"), tags: tags || [],
            omit: omitTags || [], sort: String(sort || "modified"), desc: desc !== false };
        return __j(__n.query(JSON.stringify(request))).map((j) => new Draft(j));
    }
    static create() { return new Draft(); } static flagged() { return Draft.query("", "flagged"); }
    get title() { return __n.title(String(this.content)); } get displayTitle() { return this.title; }
    get body() { return __n.body(String(this.content)); } get lines() { return String(this.content).split("\n"); }
    get isArchived() { return this.folder === "archive"; } set isArchived(on) { this.folder = on ? "archive" : "inbox"; }
    get isTrashed() { return this.folder === "trash"; } set isTrashed(on) { this.folder = on ? "trash" : "inbox"; }
    get permalink() { return "quillery://open?uuid=" + this.uuid; }
    get languageGrammar() { return this.syntax; } set languageGrammar(name) { this.syntax = name; }
    get urls() { return String(this.content).match(/https?:\/\/[^\s<>()\]]*/g) || []; }
    get tasks() { return this.lines.filter((line) => __task.test(line)); }
    get completedTasks() { return this.tasks.filter((line) => /\[[xX]\]/.test(line)); }
    get incompleteTasks() { return this.tasks.filter((line) => line.includes("[ ]")); }
    get versions() { return __j(__n.versions(String(this.uuid))); }
    addTag(tag) {  // "status::done" replaces "status::open"
        const text = String(tag).trim().toLowerCase().replace(/^#/, ""), group = text.indexOf("::", 1);
        if (group > 0) this.tags = this.tags.filter((t) => !String(t).startsWith(text.slice(0, group + 2)));
        if (text !== "" && !this.tags.includes(text)) this.tags.push(text);
    }
    removeTag(tag) { this.tags = this.tags.filter((t) => t !== String(tag).toLowerCase()); }
    hasTag(tag) { const t = String(tag).toLowerCase(); return this.tags.some((x) => x === t || String(x).startsWith(t + "/")); }
    append(text, separator) { this._join(String(text), separator, false); }
    prepend(text, separator) { this._join(String(text), separator, true); }
    _join(text, separator, before) {  // the separator defaults only when missing; an empty draft takes the text alone
        const sep = separator === undefined ? "\n" : String(separator), content = String(this.content);
        this.content = content === "" ? text : before ? text + sep + content : content + sep + text;
    }
    insert(text, line) {
        const ls = this.lines;
        this.content = (ls.splice(Math.min(Math.max(line | 0, 0), ls.length), 0, String(text)), ls).join("\n");
    }
    linesWithPrefix(prefix) { return this.lines.filter((line) => line.startsWith(String(prefix))); }
    setTemplateTag(key, value) { this._tags[String(key)] = String(value); __n.setTag(String(key), String(value)); }
    getTemplateTag(key) { return __own(this._tags, String(key)) ? this._tags[String(key)] : __n.getTag(String(key)); }
    processTemplate(text) { return __n.template(String(text), JSON.stringify(this._json())); }
    saveVersion() { __n.saveVersion(String(this.uuid)); }
    update() { __n.saveDraft(JSON.stringify(this._json())); this.modifiedAt = new Date(); }
    toJSON() { return Object.assign(this._json(), { title: this.title }); }
    _json() {
        return { uuid: String(this.uuid), content: String(this.content), tags: Array.from(this.tags, String),
            folder: __folders.includes(this.folder) ? this.folder : "inbox", flagged: !!this.isFlagged,
            pinned: !!this.pinned, syntax: String(this.syntax), created_at: +this.createdAt,
            modified_at: +this.modifiedAt, accessed_at: +this._accessedAt };
    }
}
// The editor over __ed. Text changes mark it dirty; a dirty editor's text becomes the draft's content after the run.
const editor = {
    getText() { return __ed.text; }, getSelectedRange() { return [__ed.start, __ed.len]; },
    _edit(text) { __ed.text = text; __ed.dirty = true; },
    setText(text) { this._edit(String(text)); __ed.start = Math.min(__ed.start, __ed.text.length); __ed.len = 0; },
    getSelectedText() { return __ed.text.slice(__ed.start, __ed.start + __ed.len); },
    setSelectedText(text) {
        const t = String(text);
        this._edit(__ed.text.slice(0, __ed.start) + t + __ed.text.slice(__ed.start + __ed.len));
        __ed.len = t.length;
    },
    setSelectedRange(start, length) {  // clamped to the text; the editor stays clean
        __ed.start = Math.min(Math.max(start | 0, 0), __ed.text.length);
        __ed.len = Math.min(Math.max(length | 0, 0), __ed.text.length - __ed.start);
    },
    getTextInRange(start, length) { return __ed.text.substr(start, length); },
    setTextInRange(start, len, text) { this._edit(__ed.text.slice(0, start) + String(text) + __ed.text.slice(start + len)); },
    getSelectedLineRange() { return __lineRange(__ed.start, __ed.len); }, getLineRange(s, l) { return __lineRange(s, l || 0); },
    load(d) { __n.openDraft(String(d.uuid)); },
    new() { const d = Draft.create(); d.update(); __n.openDraft(String(d.uuid)); return d; },
    activate() {}, deactivate() {}, focus() {}, save() {},
    linkModeEnabled: false, pinningEnabled: false, typewriterScrollingEnabled: false, preferredTabString: "\t",
};
const context = {
    cancel(message) { __n.cancel(__s(message)); }, fail(message) { __n.fail(__none(message) ? "Failed" : String(message)); },
    addSuccessParameter() {}, get callbackResponses() { return {}; }, get previewValues() { return {}; },
};
const app = {
    version: __version, isMac: __platform === "macos", isIOS: false, platform: __platform,
    getClipboard() { return __n.getClipboard(); }, openURL(url) { return __n.openUrl(String(url)); },
    setClipboard(text) { __n.setClipboard(String(text)); }, htmlToClipboard(html) { __n.setClipboard(String(html)); },
    displayInfoMessage(m) { __n.message("info", String(m)); }, displaySuccessMessage(m) { __n.message("success", String(m)); },
    displayWarningMessage(m) { __n.message("warning", String(m)); }, displayErrorMessage(m) { __n.message("error", String(m)); },
    queueAction(action, d) { return __n.queueAction(__name(action), d ? String(d.uuid) : ""); },
    applyWorkspace(workspace) { __n.workspace(__name(workspace)); return true; },
    showQuickSearch() {}, hideDraftList() {}, showDraftList() {}, hideActionList() {}, showActionList() {},
};
function alert(message) { __n.message("info", String(message)); }
function __log(...values) { __n.log(values.map((v) => (typeof v === "string" ? v : JSON.stringify(v) ?? "")).join(" ")); }
const console = { log: __log, error: __log, warn: __log, info: __log };
class Prompt {
    constructor() { Object.assign(this, { title: "", message: "", isCancellable: true, fields: [], buttons: [], fieldValues: {} }); }
    static create() { return new Prompt(); }
    _add(kind, name, label, value, more) {
        this.fields.push(Object.assign({ kind, name: String(name), label: __s(label), value: __none(value) ? "" : value }, more));
    }
    addTextField(name, label, value, options) { this._add("text", name, label, value, options); }
    addTextView(name, label, value, options) { this._add("textview", name, label, value, options); }
    addPasswordField(name, label, value) { this._add("password", name, label, value); }
    addNumberField(name, label, value) { this._add("number", name, label, value); }
    addSwitch(name, label, value) { this._add("switch", name, label, !!value); }
    addLabel(name, label) { this._add("label", name, label, ""); }
    addDivider() { this._add("label", "", "", ""); }
    addDatePicker(name, label, value) {  // a day in UTC; an invalid date throws a RangeError
        this._add("text", name, label, __none(value) ? "" : new Date(value).toISOString().slice(0, 10), { date: true });
    }
    addSelect(name, label, values, selected, multi) {
        this._add("select", name, label, selected || [], { options: __texts(values), multi: !!multi });
    }
    addPicker(name, label, columns, selected) {
        const options = __texts((columns || [])[0]), at = selected && selected[0] !== undefined ? selected[0] : 0;
        this._add("select", name, label, at in options ? [options[at]] : [], { options, multi: false, picker: true });
    }
    addSegmentedControl(name, label, values, selected) {
        this._add("select", name, label, __none(selected) ? [] : [selected], { options: __texts(values), multi: false });
    }
    addButton(name, value) { this.buttons.push({ label: String(name), value: value === undefined ? String(name) : value }); }
    show() {
        const reply = __j(__n.prompt(JSON.stringify({ title: String(this.title), message: String(this.message),
            fields: this.fields, buttons: this.buttons, cancellable: !!this.isCancellable })));
        if (!reply) return false;
        const button = this.buttons.find((b) => b.label === reply.button);
        this.buttonPressed = button ? button.value : reply.button;
        this.fieldValues = reply.fields || {};
        for (const f of this.fields.filter((f) => f.picker && __own(this.fieldValues, f.name))) {
            const chosen = this.fieldValues[f.name];
            this.fieldValues[f.name] = [Math.max(f.options.indexOf(Array.isArray(chosen) ? chosen[0] : chosen), 0)];
        }
        return true;
    }
}
class HTTP {
    constructor() { this.timeout = 60; this.followRedirects = true; } static create() { return new HTTP(); }
    request(settings) {
        const r = __j(__n.http(JSON.stringify(Object.assign({ timeout: this.timeout }, settings))));
        try { r.responseData = JSON.parse(r.responseText); } catch (e) { r.responseData = r.responseText; }
        return r;
    }
}
// Files relative to a base folder: a path outside the base is taken into it.
class FileManager {
    constructor(base) { this.basePath = String(base); this.lastError = ""; }
    static createLocal() { return new FileManager(__n.fileRoot("local")); }
    static createCloud() { return new FileManager(__n.fileRoot("cloud")); }
    static createForPath(path) { return new FileManager(path); } static createForBookmark(path) { return new FileManager(path); }
    _path(path) {
        const p = __s(path), kept = p.startsWith("~") || /^[A-Za-z]:/.test(p) || (p.startsWith("/") && p.startsWith(this.basePath));
        return kept ? p : this.basePath + "/" + p.replace(/^\/+/, "");
    }
    readString(path) { const text = __n.fileRead(this._path(path)); return this._check(text !== undefined, "read", path, text); }
    writeString(path, text) { const ok = __n.fileWrite(this._path(path), String(text)); return this._check(ok, "write", path, ok); }
    _check(ok, verb, path, result) { if (!ok) this.lastError = "Couldn't " + verb + " " + __s(path); return result; }
    readJSON(path) { const text = this.readString(path); return text === undefined ? undefined : JSON.parse(text); }
    writeJSON(path, value) { return this.writeString(path, JSON.stringify(value, null, 2)); }
    exists(path) { return __n.fileExists(this._path(path)); }
    isDirectory(path) { return __n.fileIsDir(this._path(path)); }
    listContents(path) { return __j(__n.fileList(this._path(path))) || []; }
    createDirectory(name, parent) { return __n.fileMkdir(this._path(__s(parent) + "/" + String(name))); }
}
class ShellScript {
    constructor(script) { Object.assign(this, { script: String(script), standardOutput: "", standardError: "", exitCode: 0 }); }
    static create(script) { return new ShellScript(script); }
    execute(args) {  // true for status 0 only (a shell that did not start has -1)
        const r = __j(__n.shell(this.script, JSON.stringify(__texts(args))));
        Object.assign(this, { standardOutput: r.stdout, standardError: r.stderr, exitCode: r.status }); return r.status === 0;
    }
}
const Kova = { ask(prompt) { return __n.kova(String(prompt)); }, available() { return __n.kovaAvailable(); } };
class Workspace {
    constructor(json) { Object.assign(this, json); } static getAll() { return __j(__n.workspaceAll()).map((j) => new Workspace(j)); }
    static find(name) { const json = __j(__n.workspaceFind(String(name))); return json ? new Workspace(json) : undefined; }
}
class Action {
    constructor(json) { Object.assign(this, json); }
    static find(name) { const json = __j(__n.actionFind(String(name))); return json ? new Action(json) : undefined; }
}
const GitHubMarkdown = { create() { return { render(text) { return __n.markdown(String(text)); } }; } };
const MultiMarkdown = GitHubMarkdown, Markdown = GitHubMarkdown, script = { complete() {} };
const Base64 = { encode(text) { return __n.b64(String(text), true); }, decode(text) { return __n.b64(String(text), false); } };
function strftime(date, format) { return __n.strftime(+new Date(date), String(format)); }
function adjustDate(date, adjustment) { return new Date(__n.adjustDate(+new Date(date), String(adjustment))); }
const device = { model: __platform, systemName: __platform };
const draft = new Draft(__j(__n.currentDraft()));
