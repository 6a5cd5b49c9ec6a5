/*
 * Turns requests, their tokens and the rendezvous record into text and back. A client sends what
 * request_line builds; the server passes that line to parse_envelope, gets the request back beside
 * the token presented, and checks it with token_matches before acting. Info is read and written
 * through one field table, JsonRecord<Info>, so both directions agree. Nothing is kept between
 * calls.
 */
#include "ipc/protocol.hpp"

#include <optional>

#include <nlohmann/json.hpp>

#include "base/atomic_file.hpp"
#include "base/uuid.hpp"
#include "paths/paths.hpp"
#include "records/json_record.hpp"
#include "records/json_write.hpp"

namespace quillery {

template <>
struct JsonRecord<Info> {
    static constexpr std::string_view expected = "struct Info";
    static constexpr std::string_view array_expected = "struct Info with 3 elements";
    static Info initial() { return {}; }
    // The order is part of the format: it is the key order in the file and the element order of
    // the array form. A field added here also changes the count named in array_expected.
    static constexpr std::array fields{
        required_field<&Info::port>("port"),
        required_field<&Info::token>("token"),
        required_field<&Info::pid>("pid"),
    };
};

// The variant's index picks the text, so req::Open, index 3, gives "open". REQ_KINDS must follow
// the order of Req; the static_assert compares just their sizes, so a swapped pair would still
// compile and send the wrong command.
std::string_view req_kind(const Req& req) { return REQ_KINDS[req.index()]; }

namespace {

// The request kind named by a `cmd` value: one of the kind texts, or an
// integer 0 to 5. Fractions (2.0), signs and every other type do not name one.
std::optional<std::size_t> kind_of(const nlohmann::json& cmd) {
    if (cmd.is_string()) {
        const auto& s = cmd.get_ref<const std::string&>();
        for (std::size_t i = 0; i < REQ_KINDS.size(); ++i) {
            if (REQ_KINDS[i] == s) return i;
        }
        return std::nullopt;
    }
    // The JSON library keeps -1 as a signed number and 2.0 as a float, so neither gets in here.
    // The range check runs at 64 bits before the cast, so a huge number cannot wrap round to a
    // valid index.
    if (cmd.is_number_unsigned()) {
        const auto n = cmd.get<std::uint64_t>();
        if (n < REQ_KINDS.size()) return static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

// The one string member `key` among the held members of a request.
Result<std::string> single_string(
    const std::vector<std::pair<std::string, nlohmann::json>>& members, std::string_view key) {
    // Doubles as the "already seen" mark. The type is checked after the loop, so a repeated key is
    // reported as a duplicate even when its values are not strings.
    const nlohmann::json* found = nullptr;
    for (const auto& [k, v] : members) {
        if (k != key) continue;
        if (found) return fail("duplicate field `" + std::string(key) + "`");
        found = &v;
    }
    if (!found) return fail("missing field `" + std::string(key) + "`");
    if (!found->is_string()) return fail("`" + std::string(key) + "` is not a string");
    return found->get<std::string>();
}

}  // namespace

Result<Envelope> parse_envelope(std::string_view line) {
    JsonTextIn in(line);
    auto object_form = in.begin_record("struct Envelope");
    if (!object_form) return std::unexpected(object_form.error().to_error());
    if (!*object_form) return fail("a request line is an object");

    // Optional, so that an empty token counts as present and a second one is still a duplicate.
    std::optional<std::string> token;
    // `cmd` and the members a request kind may own, in document order; the
    // kind is known only once `cmd` is seen, which may come last.
    std::vector<std::pair<std::string, nlohmann::json>> held;
    auto r = in.members([&](std::string_view key, JsonIn& value) -> ReadResult<void> {
        if (key == "token") {
            if (token) return read_fail("duplicate field `token`");
            token = TRY(value.read_string());
            return {};
        }
        // Held unchecked: a `url` that is repeated or not a string matters just for the "url"
        // request, since single_string is not run for kinds without a member. A "focus" line
        // carrying two of them is accepted.
        if (key == "cmd" || key == "url" || key == "uuid") {
            auto v = TRY(value.read_any());
            held.emplace_back(std::string(key), std::move(v));
            return {};
        }
        return value.skip();
    });
    if (!r) return std::unexpected(r.error().to_error());
    // Rejects a line with something after the object, such as a second object.
    if (auto end = in.finish(); !end) return std::unexpected(end.error().to_error());
    if (!token) return fail("missing field `token`");

    const nlohmann::json* cmd = nullptr;
    for (const auto& [k, v] : held) {
        if (k != "cmd") continue;
        if (cmd) return fail("duplicate field `cmd`");
        cmd = &v;
    }
    if (!cmd) return fail("missing field `cmd`");
    const auto kind = kind_of(*cmd);
    if (!kind) return fail("unknown cmd");

    Envelope env{std::move(*token), req::Focus{}};
    // The numbers are positions in REQ_KINDS. A kind added there without a case here would come
    // back as the Focus that env starts with.
    switch (*kind) {
        case 0: {
            auto url = TRY(single_string(held, "url"));
            env.req = req::Url{std::move(url)};
            break;
        }
        case 1: env.req = req::Focus{}; break;
        case 2: env.req = req::Current{}; break;
        case 3: {
            auto uuid = TRY(single_string(held, "uuid"));
            env.req = req::Open{std::move(uuid)};
            break;
        }
        case 4: env.req = req::Capture{}; break;
        case 5: env.req = req::Ping{}; break;
    }
    return env;
}

// JSON escaping turns a line feed inside a token, URL or uuid into an escape sequence, so the one
// raw line feed is the last byte, where read_line stops.
std::string request_line(std::string_view token, const Req& req) {
    std::string out = "{\"token\":";
    write_json_string(out, token);
    out += ",\"cmd\":";
    write_json_string(out, req_kind(req));
    if (const auto* u = std::get_if<req::Url>(&req)) {
        out += ",\"url\":";
        write_json_string(out, u->url);
    } else if (const auto* o = std::get_if<req::Open>(&req)) {
        out += ",\"uuid\":";
        write_json_string(out, o->uuid);
    }
    out += "}\n";
    return out;
}

Result<Info> deserialize_info(std::string_view bytes) { return read_json_text<Info>(bytes); }

std::string serialize_info(const Info& info) { return record_text(info); }

std::string make_token() {
    // Drops the dashes and lowers A to F, which leaves 32 of a UUID's 36 characters; the sum below
    // is 32 + 16 = 48.
    auto hex = [](std::string uuid) {
        std::string out;
        for (char c : uuid) {
            if (c != '-') out += static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        }
        return out;
    };
    return hex(new_uuid()) + hex(new_uuid()).substr(0, 16);
}

bool token_matches(std::string_view presented, std::string_view expected) {
    if (presented.size() != expected.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < presented.size(); ++i) {
        // Differences pile up by OR: '1' against '3' sets bit 2, and later equal bytes cannot
        // clear it.
        diff |= static_cast<unsigned char>(presented[i] ^ expected[i]);
    }
    // Keep the loop whole: the compiler may not turn it into an early exit.
    asm volatile("" : "+r"(diff));
    return diff == 0;
}

std::filesystem::path rendezvous_path() { return app_data_dir() / "ipc.json"; }

// start_ipc_server calls this once its socket is listening, so a client that reads the new port
// can connect even before the server thread runs; the connection waits in the backlog.
Result<void> write_rendezvous(const std::filesystem::path& path, const Info& info) {
    const std::string text = serialize_info(info);
    // Readable by the user only: the file holds the connection's secret.
    if (auto written = write_file_atomic(path, text, {.mode = 0600}); !written)
        return fail(written.error().context("writing " + path.string()));
    return {};
}

}  // namespace quillery
