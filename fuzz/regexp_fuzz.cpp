// The "regexp" SQL function: pattern and text from the input (split at the
// first 0x00 byte), run through SQLite as the search language runs it. Valid
// UTF-8 gives 0 or 1; anything else gives the function's error, never a crash.
// It must agree with the compiled pattern matched directly, whichever way the
// cache of compiled patterns (which fills and empties on the way) serves it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <re2/re2.h>
#include <sqlite3.h>

#include "base/text.hpp"
#include "fuzz_check.hpp"
#include "regex/regex.hpp"
#include "store/regexp.hpp"

using namespace quillery;
using quillery::fuzz::check;

namespace {

sqlite3_stmt* statement() {
    static sqlite3_stmt* stmt = [] {
        sqlite3* db = nullptr;
        check(sqlite3_open(":memory:", &db) == SQLITE_OK, "an in-memory database opens");
        check(register_regexp(db) == SQLITE_OK, "regexp registers");
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db, "SELECT ?2 REGEXP ?1", -1, &s, nullptr) == SQLITE_OK, "the statement prepares");
        return s;
    }();
    return stmt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    const std::string_view pattern = input.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? std::string_view("") : input.substr(split + 1);

    sqlite3_stmt* stmt = statement();
    sqlite3_bind_text(stmt, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(stmt);
    if (is_valid_utf8(pattern) && is_valid_utf8(text)) {
        check(rc == SQLITE_ROW, "regexp on UTF-8 text gives a row", sqlite3_errmsg(sqlite3_db_handle(stmt)));
        const int hit = sqlite3_column_int(stmt, 0);
        check(hit == 0 || hit == 1, "regexp gives 0 or 1");
        // The function and a direct match of the compiled pattern agree.
        const auto re = compile_user_pattern(pattern);
        const bool direct = re && re2::RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *re);
        check(hit == (direct ? 1 : 0), "the SQL function and the compiled pattern agree");
    } else {
        check(rc == SQLITE_ERROR, "regexp refuses text that is not UTF-8");
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    check(regexp_cache_size() <= REGEXP_CACHE_LIMIT + 1, "the pattern cache stays bounded");
    return 0;
}
