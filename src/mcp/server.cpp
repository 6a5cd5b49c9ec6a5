#include "mcp/server.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "builtins/builtins.hpp"
#include "domain/draft.hpp"
#include "domain/tags.hpp"
#include "mcp/stdin_line.hpp"
#include "mcp/tool_args.hpp"
#include "mcp/tool_env.hpp"
#include "mcp/tool_table.hpp"
#include "mcp/tools.hpp"
#include "records/json_compact.hpp"
#include "records/json_release.hpp"
#include "records/json_text.hpp"
#include "records/json_write.hpp"
#include "store/background_checkpoint.hpp"
#include "store/store.hpp"
#include "base/version.hpp"

namespace quillery {

namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 4> SUPPORTED_PROTOCOL_VERSIONS{"2025-11-25", "2025-06-18", "2025-03-26",
                                                                      "2024-11-05"};

constexpr std::string_view INSTRUCTIONS =
    "Quillery is the user's quick-capture notes app (plain-text/Markdown drafts with tags, Inbox/Archive/Trash "
    "folders, flags, workspaces and actions). Use search_drafts to find notes (search syntax: words, \"phrases\", "
    "-exclude, tag:x, is:flagged, created:<7d, /regex/), get_draft to read one, create_draft to capture text (it "
    "lands in the Inbox), append_to_draft to add to a running note such as a journal or log, and update_draft to "
    "retag, flag, archive or rewrite. run_action runs one of the user's actions on a draft. Drafts are never "
    "permanently deleted through this server.";

constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;

json error_reply(json id, int code, std::string message) {
    json reply = json::object();
    reply["jsonrpc"] = "2.0";
    reply["id"] = std::move(id);
    reply["error"] = json{{"code", code}, {"message", std::move(message)}};
    return reply;
}

json success_reply(json id, json result) {
    json reply = json::object();
    reply["jsonrpc"] = "2.0";
    reply["id"] = std::move(id);
    reply["result"] = std::move(result);
    return reply;
}

json initialize_result(const json& params) {
    std::string_view version = MCP_DEFAULT_PROTOCOL_VERSION;
    if (params.is_object()) {
        const auto asked = params.find("protocolVersion");
        if (asked != params.end() && asked->is_string()) {
            const auto& text = asked->get_ref<const std::string&>();
            for (const auto supported : SUPPORTED_PROTOCOL_VERSIONS) {
                if (text == supported) version = supported;
            }
        }
    }
    json result = json::object();
    result["protocolVersion"] = version;
    result["capabilities"] = json{{"tools", json{{"listChanged", false}}}};
    result["serverInfo"] = json{{"name", "quillery"}, {"title", "Quillery"}, {"version", app_version()}};
    result["instructions"] = INSTRUCTIONS;
    return result;
}

json call_tool(const std::shared_ptr<Store>& store, const json& params, PreparedArguments* prepared) {
    static const json NO_ARGUMENTS = json::object();
    std::string name;
    const json* arguments = &NO_ARGUMENTS;
    if (params.is_object()) {
        if (const auto n = params.find("name"); n != params.end() && n->is_string()) name = n->get<std::string>();
        if (const auto a = params.find("arguments"); a != params.end()) arguments = &*a;
    }
    return tool_result(call_mcp_tool(store, name, *arguments, default_tool_env(), prepared));
}

void write_line(std::FILE* out, std::string line) {
    line += '\n';
    // A client that has gone away or a full disk must not stop the server: the
    // next message may still be answered, and the end of input ends the run.
    (void)std::fwrite(line.data(), 1, line.size(), out);
    (void)std::fflush(out);
    std::clearerr(out);
}

}  // namespace

json tool_result(Result<json> outcome) {
    json result = json::object();
    if (outcome) {
        // Moved, not copied: a value holding a draft of the line's size.
        json structured = outcome->is_object() ? std::move(*outcome) : json{{"result", std::move(*outcome)}};
        result["content"] = json::array({json{{"type", "text"}, {"text", json_pretty_text(structured)}}});
        result["structuredContent"] = std::move(structured);
    } else {
        result["content"] = json::array({json{{"type", "text"}, {"text", "Error: " + outcome.error().long_form()}}});
        result["isError"] = true;
    }
    return result;
}

std::optional<std::string> title_arg(const json& arguments) {
    if (!arguments.is_object()) return std::nullopt;
    const auto title = arguments.find("title");
    if (title == arguments.end() || !title->is_string()) return std::nullopt;
    const std::string_view trimmed = trim(title->get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

namespace {

// The reply to one message; `prepared` holds what was read of the tool's
// arguments beside their value, when the message was read from a line.
std::optional<json> respond(const std::shared_ptr<Store>& store, const json& message, PreparedArguments* prepared) {
    if (!message.is_object()) return std::nullopt;
    const auto id_member = message.find("id");
    if (id_member == message.end()) return std::nullopt;
    json id = *id_member;
    std::string method;
    if (const auto m = message.find("method"); m != message.end() && m->is_string()) method = m->get<std::string>();
    // Read in place: a copy of a line's worth of params doubled its memory.
    static const json NO_PARAMS = nullptr;
    const auto p = message.find("params");
    const json& params = p != message.end() ? *p : NO_PARAMS;

    if (method == "initialize") return success_reply(std::move(id), initialize_result(params));
    if (method == "ping") return success_reply(std::move(id), json::object());
    if (method == "tools/list") return success_reply(std::move(id), json{{"tools", mcp_tool_list()}});
    if (method == "tools/call") return success_reply(std::move(id), call_tool(store, params, prepared));
    if (method == "prompts/list") return success_reply(std::move(id), json{{"prompts", json::array()}});
    if (method == "resources/list") return success_reply(std::move(id), json{{"resources", json::array()}});
    return error_reply(std::move(id), METHOD_NOT_FOUND, "method not found: " + method);
}

}  // namespace

std::optional<json> handle_mcp_request(const std::shared_ptr<Store>& store, const json& message) {
    return respond(store, message, nullptr);
}

namespace {

// Reading a request builds only the members that handle_mcp_request and the
// tools read; every other member is stepped over. A line may hold up to
// MCP_LINE_LIMIT bytes in members nobody reads, and as values they would
// cost many times their text (16 bytes or more for a 2-byte element).

// One object walked once: the members named in `keep`, and where the value
// of the last member named `later` starts (read once the kept ones tell how).
struct Walked {
    json kept;  // null when the value is no object
    std::optional<std::size_t> later_at;
    // Where the value of the member named `shallow` starts when the last one
    // is an array or an object (kept as null).
    std::optional<std::size_t> shallow_at;
};

// Walks the value at the cursor, stepping over what it does not keep with
// survey(), which checks it and notes its long arrays for a later value().
// A kept member named `shallow` whose value is an array or an object is
// stepped over and kept as null; where it starts is noted.
ReadResult<Walked> walk_object(JsonCursor& cursor, std::span<const std::string_view> keep,
                               std::string_view later = {}, std::string_view shallow = {}) {
    Walked walked;
    if (cursor.peek_non_ws() != '{') {
        TRY(cursor.survey());
        return walked;
    }
    TRY(cursor.enter());
    cursor.bump();
    walked.kept = json::object();
    for (bool first = true;; first = false) {
        bool end = false;
        auto key = TRY(cursor.key(first, end));
        if (end) break;
        const int first_byte = cursor.peek_non_ws();
        if (!shallow.empty() && key == shallow) walked.shallow_at.reset();
        if (!shallow.empty() && key == shallow && (first_byte == '[' || first_byte == '{')) {
            walked.shallow_at = cursor.offset();
            TRY(cursor.skip());
            walked.kept[std::move(key)] = nullptr;
        } else if (std::find(keep.begin(), keep.end(), key) != keep.end()) {
            walked.kept[std::move(key)] = TRY(cursor.value());  // a repeated key keeps the last value
        } else {
            cursor.peek_non_ws();
            if (!later.empty() && key == later) walked.later_at = cursor.offset();
            TRY(cursor.survey());
        }
        if (!TRY(cursor.next_in_object())) break;
    }
    cursor.leave();
    return walked;
}

// Reads the value at `at` and returns the cursor to where it was.
template <class Read>
auto read_at(JsonCursor& cursor, std::size_t at, Read read) {
    const std::size_t back = cursor.offset();
    cursor.seek(at);
    auto value = read();
    cursor.seek(back);
    return value;
}

// split_tags (domain/tags.hpp), with repeats dropped while the list grows:
// a text of millions of short pieces would first hold every piece. None
// past MCP_TAG_LIMIT different tags.
std::optional<std::vector<std::string>> split_tag_text(std::string_view text) {
    std::vector<std::string> tags;
    std::size_t kept = 0;
    auto drop_repeats = [&] {
        sort_tags(tags);
        tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
        kept = tags.size();
        return kept <= MCP_TAG_LIMIT;
    };
    for (std::size_t start = 0;;) {
        const auto comma = text.find(',', start);
        if (auto tag = normalize_tag(text.substr(start, comma - start)); !tag.empty()) tags.push_back(std::move(tag));
        if (tags.size() >= std::max<std::size_t>(4096, 2 * kept) && !drop_repeats()) return std::nullopt;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (!drop_repeats()) return std::nullopt;
    return tags;
}

// A tag list in the given order without the repeats that change nothing
// (PreparedArguments): a tag without "::" stays where it came first, one
// with "::" moves to where it came last. Holds each different tag once, and
// at most MCP_TAG_LIMIT of them.
class TagListBuilder {
public:
    // False once the tag would be one more than MCP_TAG_LIMIT different tags.
    bool add(std::string tag) {
        if (tag.empty()) return true;
        const auto found = at_.find(tag);
        if (found == at_.end()) {
            if (at_.size() == MCP_TAG_LIMIT) return false;
            at_.emplace(tag, tags_.size());
            tags_.push_back(std::move(tag));
            return true;
        }
        if (tag.find("::") == std::string::npos || found->second + 1 == tags_.size()) return true;
        tags_[found->second].clear();  // a place left, dropped below
        found->second = tags_.size();
        tags_.push_back(std::move(tag));
        // Places left may not outgrow the tags: a list that names two such
        // tags in turn millions of times holds two tags.
        if (++left_ > std::max<std::size_t>(1024, at_.size())) close_up();
        return true;
    }

    std::vector<std::string> take() {
        close_up();
        at_.clear();
        tags_.shrink_to_fit();
        return std::move(tags_);
    }

private:
    void close_up() {
        std::erase_if(tags_, [](const std::string& tag) { return tag.empty(); });
        for (std::size_t i = 0; i < tags_.size(); ++i) at_[tags_[i]] = i;
        left_ = 0;
    }

    std::vector<std::string> tags_;
    std::unordered_map<std::string, std::size_t> at_;
    std::size_t left_ = 0;
};

// tag_list_arg's list (mcp/tool_args.hpp) for the value at the cursor,
// without the repeats TagListBuilder drops: as values, a list of millions of
// short items costs many times its text. None past MCP_TAG_LIMIT different
// tags, once the whole value is checked.
ReadResult<std::optional<std::vector<std::string>>> read_tag_list(JsonCursor& cursor) {
    const int first = cursor.peek_non_ws();
    if (first == '"') return split_tag_text(TRY(cursor.string()));
    if (first != '[') {
        TRY(cursor.skip());
        return std::vector<std::string>();
    }
    TagListBuilder tags;
    bool within = true;
    TRY(walk_array(cursor, [&](JsonCursor& at) -> ReadResult<void> {
        if (!within || at.peek_non_ws() != '"') return at.skip();
        within = tags.add(normalize_tag(TRY(at.string())));
        return {};
    }));
    if (!within) return std::nullopt;
    return tags.take();
}

// The arguments of tool `name` that its handler reads (see ToolEntry): the
// members it names, or none for a name that names no tool. Its tag lists go
// to `prepared` (the value holds null under their names), and so do the
// arguments' compact text for a tool that audits them. The tools read their
// other arguments only as strings, numbers and booleans (mcp/tool_args.hpp),
// so an array or object there is kept empty.
ReadResult<json> read_arguments(JsonCursor& cursor, std::string_view name, PreparedArguments& prepared) {
    const auto tools = tool_entries();
    const auto tool = std::find_if(tools.begin(), tools.end(), [&](const ToolEntry& t) { return t.name == name; });
    if (tool == tools.end()) return json::object();
    if (tool->audits_arguments) {
        const std::size_t start = cursor.offset();
        std::string text;
        TRY(write_json_compact(text, cursor));
        prepared.compact_text = std::move(text);
        cursor.seek(start);
    }
    // Arguments that are not an object count as an object without members.
    json arguments = json::object();
    if (cursor.peek_non_ws() != '{') {
        TRY(cursor.survey());
        return arguments;
    }
    TRY(cursor.enter());
    cursor.bump();
    for (bool first = true;; first = false) {
        bool end = false;
        auto key = TRY(cursor.key(first, end));
        if (end) break;
        const auto prop = std::find_if(tool->props.begin(), tool->props.end(),
                                       [&](const Prop& p) { return p.name == key; });
        if (prop != tool->props.end() && prop->type == PropType::TagList) {
            auto read = TRY(read_tag_list(cursor));
            if (!read && !prepared.refusal) prepared.refusal = too_many_tags_text(key);
            std::vector<std::string> tags = read ? std::move(*read) : std::vector<std::string>();
            // A repeated key keeps the last value.
            auto listed = std::find_if(prepared.tag_lists.begin(), prepared.tag_lists.end(),
                                       [&](const auto& list) { return list.first == key; });
            if (listed == prepared.tag_lists.end()) prepared.tag_lists.emplace_back(key, std::move(tags));
            else listed->second = std::move(tags);
            arguments[std::move(key)] = nullptr;
        } else if (prop != tool->props.end() || std::find(tool->unlisted_reads.begin(), tool->unlisted_reads.end(),
                                                          key) != tool->unlisted_reads.end()) {
            // Every other argument a tool reads is a string, a number or a
            // boolean: an array or an object counts only as what it is.
            const int first_byte = cursor.peek_non_ws();
            if (first_byte == '[' || first_byte == '{') {
                TRY(cursor.skip());
                arguments[std::move(key)] = first_byte == '[' ? json::array() : json::object();
            } else {
                arguments[std::move(key)] = TRY(cursor.value());
            }
        } else {
            TRY(cursor.skip());
        }
        if (!TRY(cursor.next_in_object())) break;
    }
    cursor.leave();
    return arguments;
}

// The "params" of a "tools/call": "name" and the arguments the tool reads.
ReadResult<json> read_tool_call(JsonCursor& cursor, PreparedArguments& prepared) {
    const std::array<std::string_view, 1> name_member{"name"};
    auto walked = TRY(walk_object(cursor, name_member, "arguments"));
    json& params = walked.kept;
    if (walked.later_at) {
        const auto n = params.find("name");
        const std::string_view name =
            n != params.end() && n->is_string() ? std::string_view(n->get_ref<const std::string&>()) : std::string_view();
        params["arguments"] =
            TRY(read_at(cursor, *walked.later_at, [&] { return read_arguments(cursor, name, prepared); }));
    }
    return std::move(params);
}

// The "params" as the method reads them.
ReadResult<json> read_params(JsonCursor& cursor, const json& method, PreparedArguments& prepared) {
    const std::string_view name =
        method.is_string() ? std::string_view(method.get_ref<const std::string&>()) : std::string_view();
    if (name == "tools/call") return read_tool_call(cursor, prepared);
    if (name == "initialize") {
        const std::array<std::string_view, 1> version{"protocolVersion"};
        auto walked = TRY(walk_object(cursor, version));
        return std::move(walked.kept);
    }
    return json(nullptr);
}

// One message as read from a line.
struct ReadMessage {
    json message;
    PreparedArguments prepared;
    // An "id" that is an array or an object, as compact text: the message
    // holds null in its place, and the reply gets this text back.
    std::optional<std::string> id_text;
};

// One message: an object with its "id", "method" and "params" as read above,
// or null for anything that is not an object. Walking the message checks all
// of it; its "params" is read after that, and only for a request (a
// notification is not carried out).
ReadResult<ReadMessage> read_message(JsonCursor& cursor) {
    const std::array<std::string_view, 2> envelope{"id", "method"};
    auto walked = TRY(walk_object(cursor, envelope, "params", "id"));
    ReadMessage read{std::move(walked.kept), {}, {}};
    json& message = read.message;
    if (walked.shallow_at) {
        read.id_text.emplace();
        TRY(read_at(cursor, *walked.shallow_at, [&] { return write_json_compact(*read.id_text, cursor); }));
    }
    if (message.is_object() && message.contains("id") && walked.later_at) {
        const auto method = message.find("method");
        const json& name = method != message.end() ? *method : json(nullptr);
        message["params"] =
            TRY(read_at(cursor, *walked.later_at, [&] { return read_params(cursor, name, read.prepared); }));
    }
    return read;
}

// Appends the compact text of `value` (write_json_value) to `out` one
// member or element at a time, freeing each once written, and hands `out`
// to `write` whenever it grows past a block. A reply may hold texts as long
// as the line twice (a draft's content and its pretty-printed copy): the
// reply's whole text beside its value held them four times over. With
// `id_text`, an object's "id" member is written as that text.
void write_releasing(json& value, std::string& out, const std::function<void(std::string_view)>& write,
                     const std::optional<std::string>& id_text = std::nullopt) {
    constexpr std::size_t BLOCK = 1u << 16;
    if (value.is_object() && !value.empty()) {
        out += '{';
        bool first = true;
        for (auto& [key, member] : value.items()) {
            if (!first) out += ',';
            first = false;
            write_json_string(out, key);
            out += ':';
            if (id_text && key == "id") out += *id_text;
            else write_releasing(member, out, write);
        }
        out += '}';
    } else if (value.is_array() && !value.empty()) {
        out += '[';
        bool first = true;
        for (auto& element : value) {
            if (!first) out += ',';
            first = false;
            write_releasing(element, out, write);
        }
        out += ']';
    } else {
        write_json_value(out, value);
    }
    release_json(value);
    if (out.size() >= BLOCK) {
        write(out);
        out.clear();
    }
}

// Hands `write` the reply's text: json_text(reply), with `id_text` as its
// "id" when given. The reply is left null.
void write_reply(json& reply, const std::optional<std::string>& id_text,
                 const std::function<void(std::string_view)>& write) {
    std::string out;
    write_releasing(reply, out, write, id_text);
    if (!out.empty()) write(out);
}

// Hands the reply to `line` to `write` in pieces (without the final "\n");
// false when the line gets none. The line is checked whole before anything
// is carried out. A batch is then carried out one element at a time, each
// reply handed on at once: a line of many small elements would otherwise
// hold them all as values, and all their replies. A single message is read
// before it is carried out, and `owner`, when given, holds the line's text:
// it is emptied then, so the text and the tool's work never take memory
// together.
bool reply_to_line(const std::shared_ptr<Store>& store, std::string_view line,
                   const std::function<void(std::string_view)>& write, std::string* owner = nullptr) {
    if (is_blank(line)) return false;
    auto parse_error = [&](const ReadError& error) {
        write(json_text(error_reply(nullptr, PARSE_ERROR, "parse error: " + error.to_error().long_form())));
        return true;
    };
    JsonCursor cursor(line);
    if (cursor.peek_non_ws() != '[') {
        auto message = read_message(cursor);
        if (!message) return parse_error(message.error());
        if (auto end = cursor.finish(); !end) return parse_error(end.error());
        if (owner) std::string().swap(*owner);
        auto reply = respond(store, message->message, &message->prepared);
        release_json(message->message);
        if (!reply) return false;
        write_reply(*reply, message->id_text, write);
        return true;
    }
    const std::size_t start = cursor.offset();
    if (auto valid = cursor.survey(); !valid) return parse_error(valid.error());
    if (auto end = cursor.finish(); !end) return parse_error(end.error());
    cursor.seek(start);
    // The text is well-formed from here on: reading it again cannot fail.
    if (!cursor.enter()) return false;
    cursor.bump();
    bool any = false;
    if (cursor.peek_non_ws() == ']') return false;
    for (;;) {
        auto element = read_message(cursor);
        if (!element) break;
        auto reply = respond(store, element->message, &element->prepared);
        release_json(element->message);
        if (reply) {
            write(any ? "," : "[");
            write_reply(*reply, element->id_text, write);
            any = true;
        }
        auto more = cursor.next_in_array();
        if (!more || !*more) break;
    }
    if (any) write("]");
    return any;
}

}  // namespace

std::optional<std::string> handle_mcp_line(const std::shared_ptr<Store>& store, std::string_view line) {
    std::string out;
    if (!reply_to_line(store, line, [&](std::string_view piece) { out += piece; })) return std::nullopt;
    return out;
}

int serve_mcp(const std::shared_ptr<Store>& store, std::FILE* in, std::FILE* out) {
    // A client that has gone away or a full disk must not stop the server: the
    // next message may still be answered, and the end of input ends the run.
    auto write = [&](std::string_view piece) { (void)std::fwrite(piece.data(), 1, piece.size(), out); };
    for (;;) {
        auto line = read_stdin_line(in);
        if (!line || !*line) return 0;
        if ((*line)->too_long) {
            // Its bytes were skipped unread: nothing of it, not even an id,
            // is known.
            write_line(out, json_text(error_reply(nullptr, INVALID_REQUEST,
                                                  "invalid request: the line is longer than " +
                                                      std::to_string(MCP_LINE_LIMIT >> 20) + " MiB")));
            continue;
        }
        if (reply_to_line(store, (*line)->text, write, &(*line)->text)) write_line(out, "");
        else std::clearerr(out);
    }
}

int serve_mcp_stdio() {
    auto opened = open_store();
    if (!opened) {
        const std::string message = "quillery mcp: can't open the library: " + opened.error().long_form() + "\n";
        (void)std::fwrite(message.data(), 1, message.size(), stderr);
        return 1;
    }
    auto store = std::make_shared<Store>(std::move(*opened));
    // Checkpoints of the log run beside the requests; without the thread the
    // connection checkpoints itself, as any other.
    auto checkpoints = BackgroundCheckpoint::start(*store);
    // The built-in actions are installed before the first message; a failure
    // to install them must not stop the server.
    ignore_result(install_default_actions(*store));
    return serve_mcp(store, stdin, stdout);
}

}  // namespace quillery
