/*
 * Writes a JSON value in compact form by recursion over the text under the cursor. Arrays and
 * scalars go out as they are read. Objects take two passes: the first notes each key and the
 * offset of its value, the second seeks back to those offsets in key order.
 */
#include "records/json_compact.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "records/json_write.hpp"

namespace quillery {

ReadResult<void> write_json_compact(std::string& out, JsonCursor& cursor) {
    const int c = cursor.peek_non_ws();
    if (c == '[') {
        out += '[';
        bool first = true;
        TRY(walk_array(cursor, [&](JsonCursor& at) {
            if (!first) out += ',';
            first = false;
            return write_json_compact(out, at);
        }));
        out += ']';
        return {};
    }
    if (c == '{') {
        // The members' names and where their values start, stepped over here
        // and written below in the order of the names.
        TRY(cursor.enter());
        cursor.bump();
        std::vector<std::pair<std::string, std::size_t>> members;
        for (bool first = true;; first = false) {
            bool end = false;
            auto key = TRY(cursor.key(first, end));
            if (end) break;
            // Steps over white space first, so that the noted offset is the value's first byte.
            cursor.peek_non_ws();
            members.emplace_back(std::move(key), cursor.offset());
            TRY(cursor.skip());
            if (!TRY(cursor.next_in_object())) break;
        }
        // Just past the closing brace; the seeks below move the cursor away from it.
        const std::size_t after = cursor.offset();
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        out += '{';
        bool first = true;
        for (std::size_t i = 0; i < members.size(); ++i) {
            // The stable sort keeps equal keys in document order, so skipping all but the last of
            // a run makes the last value count: {"b":1,"a":2,"b":3} gives {"a":2,"b":3}.
            if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
            if (!first) out += ',';
            first = false;
            write_json_string(out, members[i].first);
            out += ':';
            cursor.seek(members[i].second);
            TRY(write_json_compact(out, cursor));
        }
        out += '}';
        cursor.leave();
        cursor.seek(after);
        return {};
    }
    auto scalar = TRY(cursor.value());
    write_json_value(out, scalar);
    return {};
}

}  // namespace quillery
