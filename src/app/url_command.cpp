#include "app/url_command.hpp"

#include <charconv>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "actions/host.hpp"
#include "actions/run.hpp"
#include "app/action_start.hpp"
#include "app/app.hpp"
#include "app/arrange.hpp"
#include "app/capture.hpp"
#include "app/catalogue.hpp"
#include "app/open_draft.hpp"
#include "app/report.hpp"
#include "base/text.hpp"
#include "base/waker.hpp"
#include "domain/add_text.hpp"
#include "domain/tags.hpp"
#include "pasteboard/pasteboard.hpp"
#include "records/enums.hpp"
#include "script/script.hpp"
#include "shell/opener.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "store/store.hpp"
#include "url/scheme_url.hpp"

namespace quillery {

namespace {

using nlohmann::json;

json failure(std::string text) { return json{{"error", std::move(text)}, {"ok", false}}; }
json success() { return json{{"ok", true}}; }
json success_with_uuid(const std::string& uuid) { return json{{"ok", true}, {"uuid", uuid}}; }

std::string read_clipboard() {
    auto read = read_clipboard_text();
    return read.kind == PasteboardRead::Kind::Text ? std::move(read.text) : std::string();
}

// An unsigned decimal; absent, empty or anything but digits gives 0, and a
// number beyond the size type saturates.
std::size_t unsigned_param(const UrlCommand& command, std::string_view name) {
    const auto text = query_param(command, name);
    if (!text || text->empty()) return 0;
    std::size_t value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return 0;
        const std::size_t digit = static_cast<std::size_t>(c - '0');
        // Tested before multiplying, so nothing wraps: value * 10 + digit fits just when value is
        // at most (max - digit) / 10. With a 64-bit size, 18446744073709551615 is read exactly and
        // 18446744073709551616 saturates. A saturated value stays at the maximum through further
        // digits, but a later non-digit still gives 0.
        if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10) {
            value = std::numeric_limits<std::size_t>::max();
        } else {
            value = value * 10 + digit;
        }
    }
    return value;
}

void run_named_action_if_any(App& app, const UrlCommand& command) {
    if (auto action = query_param(command, "action")) run_action_by_name(app, *action);
}

std::optional<Draft> resolve_by_key(App& app, const UrlCommand& command) {
    // The title is used only when no uuid parameter is there at all; with neither, the key is
    // empty.
    const std::string key = query_param(command, "uuid").value_or(query_param(command, "title").value_or(""));
    auto found = resolve_draft(*app.store, key);
    // A store error and a missing draft both give nothing, so callers can't tell them apart and
    // answer the same for both.
    if (!found || !*found) return std::nullopt;
    return std::move(**found);
}

json open_command(App& app, const UrlCommand& command) {
    if (auto draft = resolve_by_key(app, command)) {
        open_draft_by_uuid(app, draft->uuid);
        run_named_action_if_any(app, command);
        return success_with_uuid(draft->uuid);
    }
    const auto title = query_param(command, "title");
    if (query_flag(command, "allowCreate") && title) {
        // The title "Plan" becomes the first line, with two line breaks after it. The uuid
        // answered below is that of the draft started here.
        start_new_draft(app, *title + "\n\n");
        mark_edited_and_save(app);
        return success_with_uuid(app.draft.uuid);
    }
    return failure("no such draft");
}

json create_command(App& app, const UrlCommand& command, std::string text) {
    Draft draft = new_draft_owned(std::move(text));
    for (const auto& tag : command.tags) add_tag_unique(draft, tag);
    draft.flagged = query_flag(command, "flagged");
    // Only the archive can be chosen this way; an absent, unknown or other folder leaves the new
    // draft's folder as it is.
    if (const auto folder = query_param(command, "folder"); folder && parse_folder(*folder) == Folder::Archive) {
        draft.folder = Folder::Archive;
    }
    draft.syntax = app.settings.default_syntax;
    // Saved before it is opened, because open_draft_by_uuid is handed only the uuid. A failed save
    // returns here, before the list or the open draft is touched.
    if (auto saved = save_draft(*app.store, draft); !saved) return failure(saved.error().message());
    app.list_dirty = true;
    open_draft_by_uuid(app, draft.uuid);
    run_named_action_if_any(app, command);
    return success_with_uuid(draft.uuid);
}

json add_text_command(App& app, const UrlCommand& command, const std::string& text, bool prepend) {
    auto found = resolve_by_key(app, command);
    if (!found) return failure("no such draft");
    (void)save_current_draft(app);  // a failure is shown as a toast; the store's copy is changed regardless
    // The change is made to the store's copy, and the tags are added in the same step as the text,
    // so both are stored together.
    auto changed = modify_draft(*app.store, found->uuid, [&](Draft& draft) {
        draft.content = add_text(draft.content, text, url_add_text(prepend));
        for (const auto& tag : command.tags) add_tag_unique(draft, tag);
    });
    // The editor takes the changed draft only when that is the stored draft now open and it has no
    // unsaved edits. If edits are still pending after the save above, replacing app.draft would
    // lose them.
    if (changed && app.stored && changed->uuid == app.draft.uuid && !app.dirty) {
        app.draft = *changed;
        ++app.text_revision;
    }
    app.list_dirty = true;
    if (auto action = query_param(command, "action")) {
        // The draft is opened first, so that the action finds it as the open one.
        open_draft_by_uuid(app, found->uuid);
        run_action_by_name(app, *action);
    }
    // The uuid is answered even when the change failed; "ok" alone tells whether it was stored.
    return json{{"ok", changed.has_value()}, {"uuid", found->uuid}};
}

void search_command(App& app, const UrlCommand& command) {
    // A URL without a query clears the search.
    app.search = query_param(command, "query").value_or("");
    // Of several tags only the first is picked, and without any the tags picked earlier stay.
    if (!command.tags.empty()) app.picked_tags = {command.tags.front()};
    const auto folder = query_param(command, "folder");
    // A missing folder and an unknown one both fall back to the All tab.
    app.tab = (folder ? parse_tab(*folder) : std::nullopt).value_or(Tab::All);
    app.settings.show_list = true;
    app.focus_search = true;
    app.list_dirty = true;
}

json replace_range_command(App& app, const UrlCommand& command, const std::string& text) {
    const auto uuid = query_param(command, "uuid");
    if (!uuid) return failure("no such draft");
    auto loaded = load_draft(*app.store, *uuid);
    // Two failures are kept apart: a store error answers with its own message, while a load that
    // worked but found no draft answers "no such draft".
    if (!loaded) return failure(loaded.error().message());
    if (!*loaded) return failure("no such draft");
    const bool is_open = app.stored && (*loaded)->uuid == app.draft.uuid;
    // The range applies to the stored text: the open draft's unsaved edits
    // go there first, and when they cannot, the draft is left alone rather
    // than replaced in the editor by a text without them.
    if (is_open && !save_current_draft(app)) return failure("the open draft could not be saved");
    const std::size_t start = unsigned_param(command, "start");
    std::size_t length = unsigned_param(command, "length");
    // With start 5 and length at the maximum, length becomes the maximum minus 5; unchecked, the
    // sum would wrap round to 4.
    length = std::min(length, std::numeric_limits<std::size_t>::max() - start);  // start + length saturates
    auto changed = modify_draft_replace_range(*app.store, (*loaded)->uuid, start, length, text);
    if (!changed) return failure(changed.error().message());
    if (is_open) {
        // Needs no check of app.dirty, unlike add_text_command: a failed save has already
        // returned, so the changed text is built on the edits that were in the editor.
        app.draft = *changed;
        ++app.text_revision;
    }
    return success();
}

json load_group_command(App& app, const UrlCommand& command, bool action_bar) {
    const std::string name = query_param(command, "name").value_or("");
    for (const auto& group : app.groups) {
        // The first group whose name matches, ASCII case aside, wins. The settings are saved only
        // on a match, so an unknown name changes nothing.
        if (!ascii_iequals(group.name, name)) continue;
        if (action_bar) {
            app.settings.action_bar_group = group.uuid;
        } else {
            app.settings.action_group = group.uuid;
            // The action list is switched on too, so that the group just loaded can be seen.
            app.settings.show_actions = true;
        }
        save_settings(*app.store, app.settings);
        return success();
    }
    return failure("no such group");
}

// The run of an action on a draft of the URL's text, without a window, on
// its own thread and connection; `reply` gets the result when it ends.
void start_headless_run(App& app, Action action, std::string text, UrlReply reply) {
    auto [done_tx, done_rx] = make_channel<bool>(1);
    auto run = std::make_unique<UrlActionRun>();
    run->done = std::move(done_rx);
    // The thread owns copies or moved values of all it uses and never touches App. The library's
    // path is read here, on the calling thread, and the run opens its own connection from it.
    run->thread = std::thread([library = app.store->path(), waker = app.waker, action = std::move(action),
                               text = std::move(text), reply = std::move(reply), done = std::move(done_tx)]() mutable {
        json result;
        if (auto store = open_store_at(library); !store) {
            result = json{{"error", store.error().message()}, {"ok", false}};
        } else {
            Draft draft = new_draft_owned(std::move(text));
            RunRequest request{.draft = std::move(draft), .action = std::move(action)};
            HeadlessHost host;
            const ActionServices services{.opener = std::make_shared<XdgOpener>(), .run_script = script_runner()};
            const RunOutcome outcome = run_action_on_draft(*store, host, std::move(request), services);
            // A finished run's answer holds "error" in either case, as null when the run reported
            // none.
            result = json{{"ok", outcome.ok}};
            result["error"] = outcome.error ? json(*outcome.error) : json(nullptr);
        }
        // Called on the run's thread, so a reply must not rely on being on the main thread.
        if (reply) reply(std::move(result));
        (void)done.send(true);  // the App may be gone already
        // Wakes only after the send: a main thread woken earlier could poll in
        // take_url_action_runs, find nothing and leave the finished run in the list.
        if (waker) waker->wake();
    });
    // App holds the run from here on. Its destructor joins the thread, so dropping it before the
    // action ends would block until then.
    app.url_runs.push_back(std::move(run));
}

// The success callback: the URL of "x-success", with the result's uuid.
void open_success_callback(App& app, const UrlCommand& command, const json& result) {
    auto callback = query_param(command, "x-success");
    // A result without a true "ok" opens nothing.
    if (!callback || !result.value("ok", false)) return;
    // The uuid is joined with "&" when the callback already has a "?", else with "?". A result
    // without a uuid leaves the callback as given.
    if (const auto uuid = result.find("uuid"); uuid != result.end() && uuid->is_string()) {
        *callback += callback->find('?') != std::string::npos ? "&" : "?";
        *callback += "uuid=" + uuid->get<std::string>();
    }
    if (app.open_external) app.open_external(*callback);
}

}  // namespace

void run_url_command(App& app, std::string_view url, UrlReply reply) {
    // The reply may be empty; the command is then carried out all the same and its result dropped.
    const auto answer = [&](json result) {
        if (reply) reply(std::move(result));
    };
    const auto command = parse_scheme_url(url);
    if (!command) return answer(failure("not a quillery:// URL"));
    const auto text_param = text_param_or_clipboard(*command, read_clipboard);
    std::string text = text_param.value_or("");
    const bool allow_empty = query_flag(*command, "allowEmpty");
    const std::string& word = command->action;

    json result;
    if (word == "get") {
        std::optional<Draft> draft;
        if (const auto uuid = query_param(*command, "uuid")) {
            if (auto loaded = load_draft(*app.store, *uuid); loaded && *loaded) draft = std::move(**loaded);
        }
        result = draft ? json{{"ok", true}, {"text", draft->content}} : failure("no such draft");
    } else if (word == "open") {
        result = open_command(app, *command);
    } else if (word == "create" || word == "capture") {
        // Text of nothing but spaces counts as empty here, unless allowEmpty is set. Capture takes
        // empty text as well.
        if (word == "create" && trim(text).empty() && !allow_empty) return answer(failure("text is empty"));
        if (word == "capture") {
            open_capture_from_url(app, std::move(text), command->tags);
            return answer(success());
        }
        result = create_command(app, *command, std::move(text));
        if (!result.value("ok", false)) return answer(std::move(result));
    } else if (word == "append" || word == "prepend") {
        result = add_text_command(app, *command, text, word == "prepend");
    } else if (word == "search") {
        search_command(app, *command);
        result = success();
    } else if (word == "arrange") {
        // The text becomes a new open draft first, and the arrange window is then opened in line
        // mode.
        start_new_draft(app, text);
        open_arrange(app, ArrangeMode::Lines, std::nullopt);
        result = success();
    } else if (word == "workspace") {
        load_workspace_by_name(app, query_param(*command, "name").value_or("default"));
        result = success();
    } else if (word == "runAction") {
        const auto name = query_param(*command, "action");
        std::optional<Action> action;
        if (name) {
            // A missing name, a failed lookup and an unknown action all end in the same "no such
            // action".
            if (auto found = find_action_by_name(*app.store, *name); found && *found) action = std::move(**found);
        }
        if (!action) return answer(failure("no such action"));
        if (!text.empty() || allow_empty) {
            // The reply is moved away here, so answer has nothing left to call; returning at once
            // also skips the x-success callback, which would need a result that isn't there yet.
            start_headless_run(app, std::move(*action), std::move(text), std::move(reply));
            return;
        }
        // Without text the action is started through the App. The success answered below means
        // that the command was taken, not that the action has ended well.
        if (app.start_action) app.start_action(app, *action, false);
        result = success();
    } else if (word == "quickSearch" || word == "actionSearch" || word == "commandPalette") {
        app.windows.command_palette = PaletteState{query_param(*command, "query").value_or(""), 0, false};
        result = success();
    } else if (word == "replaceRange") {
        result = replace_range_command(app, *command, text);
    } else if (word == "getCurrentDraft") {
        result = current_draft_info(app);
    } else if (word == "loadActionGroup" || word == "loadActionBarGroup") {
        result = load_group_command(app, *command, word == "loadActionBarGroup");
    } else {
        return answer(failure("unknown action " + word));
    }
    // Comes before the answer, which moves the result away.
    open_success_callback(app, *command, result);
    answer(std::move(result));
}

nlohmann::json run_url_command_now(App& app, std::string_view url) {
    auto [tx, rx] = make_channel<json>(1);
    // The shared_ptr lets the callback be copied without copying the Sender.
    run_url_command(app, url, [tx = std::make_shared<Sender<json>>(std::move(tx))](json result) {
        (void)tx->send(std::move(result));
    });
    // Only a headless runAction answers after run_url_command has returned; this then blocks the
    // calling thread until the run replies, for at most 24 hours. Other commands have their result
    // waiting already.
    auto received = rx.receive_until(std::chrono::steady_clock::now() + std::chrono::hours(24));
    return received.value ? std::move(*received.value) : failure("no result");
}

// Tells which action a URL asks for without running anything. A runAction without a name gives an
// empty string rather than nothing, so it still counts as asking for one; open, create, append and
// prepend give a name only when they carry it.
std::optional<std::string> url_command_action(std::string_view url) {
    const auto command = parse_scheme_url(url);
    if (!command) return std::nullopt;
    const std::string& word = command->action;
    auto action = query_param(*command, "action");
    if (word == "runAction") return action.value_or("");
    if (word == "open" || word == "create" || word == "append" || word == "prepend") return action;
    return std::nullopt;
}

void take_url_action_runs(App& app) {
    // Polls without waiting, so runs still going stay for a later call. The list is asked for
    // again because an action works through its own connection and may have changed drafts without
    // App noticing.
    std::erase_if(app.url_runs, [&](const std::unique_ptr<UrlActionRun>& run) {
        if (!run->done.try_receive()) return false;
        app.list_dirty = true;
        return true;  // the thread has only its return left; the destructor joins it
    });
}

}  // namespace quillery
