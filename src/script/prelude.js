"use strict";
// The script prelude: evaluated in front of every script step, it builds the
// objects scripts work with over the host functions on `__n`. Nothing here
// keeps state beyond one run. The source that reaches the engine is this
// text, then the script wrapped in a function, then an epilogue that hands
// back JSON.stringify({ ed: __ed, draft: draft._json() }).
//
// This text has a fixed number of lines: the script's own first line is
// line 211 of "eval_script" in error stacks, so a change here keeps the
// count (the build checks it).

// JSON text from a native to a value; null and undefined stay null.
const __j = (text) => (text === undefined || text === null ? null : JSON.parse(text));

// The folder words, in folder order.
const __folders = ["inbox", "archive", "trash"];

// The editor text and selection, read once; positions count UTF-16 units.
const __ed = __j(__n.editorState());

// A time in milliseconds from a draft JSON member; absent or 0 means now.
function __ms(value) {
    return value ? +value : Date.now();
}

// A draft object over the draft JSON that the natives exchange.
class Draft {
    constructor(json) {
        const j = json || {};
        this.uuid = j.uuid || __n.newUuid();
        this.content = j.content || "";
        this.tags = j.tags || [];
        this.folder = j.folder || "inbox";
        this.isFlagged = !!j.flagged;
        this.pinned = !!j.pinned;
        this.syntax = j.syntax || "markdown";
        this.createdAt = new Date(__ms(j.created_at));
        this.modifiedAt = new Date(__ms(j.modified_at));
        Object.defineProperty(this, "_accessedAt", {
            value: __ms(j.accessed_at), writable: true, enumerable: false
        });
        Object.defineProperty(this, "_tags", {
            value: {}, writable: true, enumerable: false
        });
    }

    // The draft JSON of this object, as the natives read it.
    _json() {
        return {
            uuid: String(this.uuid),
            content: String(this.content),
            tags: Array.from(this.tags, (t) => String(t)),
            folder: __folders.includes(this.folder) ? this.folder : "inbox",
            flagged: !!this.isFlagged,
            pinned: !!this.pinned,
            syntax: String(this.syntax),
            created_at: +this.createdAt,
            modified_at: +this.modifiedAt,
            accessed_at: +this._accessedAt
        };
    }
}

// The run's draft.
const draft = new Draft(__j(__n.currentDraft()));














































































































































// End of the prelude.
