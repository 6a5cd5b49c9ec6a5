#include "store/text_functions.hpp"

#include <sqlite3.h>

#include <string_view>

#include "base/text.hpp"

namespace quillery {

namespace {

// The value's whole text (as many bytes as it has, NULs included); none for
// NULL.
bool whole_text(sqlite3_value* value, std::string_view& text) {
    if (sqlite3_value_type(value) == SQLITE_NULL) return false;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    text = bytes ? std::string_view(bytes, static_cast<std::size_t>(size)) : std::string_view();
    return true;
}

// char_count(text): the characters of the text as base/text counts them.
void char_count_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string_view text;
    if (!whole_text(argv[0], text)) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(char_count(text)));
}

// char_prefix(text, n): the text's first n characters (all of it when it has
// fewer; none for a negative n).
void char_prefix_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string_view text;
    if (!whole_text(argv[0], text)) return sqlite3_result_null(ctx);
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    const std::size_t end = n <= 0 ? 0 : char_to_byte(text, static_cast<std::size_t>(n));
    sqlite3_result_text64(ctx, text.data(), end, SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

int register_text_functions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "char_count", 1, flags, nullptr, char_count_function, nullptr, nullptr,
                                        nullptr);
    if (rc != SQLITE_OK) return rc;
    return sqlite3_create_function_v2(db, "char_prefix", 2, flags, nullptr, char_prefix_function, nullptr, nullptr,
                                      nullptr);
}

}  // namespace quillery
