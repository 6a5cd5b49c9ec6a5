#include "store/match_set.hpp"

#include <sqlite3.h>

#include <algorithm>

#include "store/store.hpp"
#include "store/store_impl.hpp"

namespace quillery {

namespace {

void in_match_set_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* impl = static_cast<const detail::StoreImpl*>(sqlite3_user_data(ctx));
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) return sqlite3_result_int(ctx, 0);
    const sqlite3_int64 row = sqlite3_value_int64(argv[0]);
    sqlite3_result_int(ctx, std::binary_search(impl->match_set.begin(), impl->match_set.end(), row) ? 1 : 0);
}

}  // namespace

MatchSet::MatchSet(Store& store, std::span<const std::int64_t> rows) : store_(store) {
    store_.impl_->match_set = rows;
}

MatchSet::~MatchSet() { store_.impl_->match_set = {}; }

namespace detail {

int register_match_set(sqlite3* db, StoreImpl* impl) {
    // Its answer changes between statements, and only our own statements may
    // call it (not a view or trigger in a library file).
    const int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    return sqlite3_create_function_v2(db, "in_match_set", 1, flags, impl, in_match_set_function, nullptr, nullptr,
                                      nullptr);
}

}  // namespace detail

}  // namespace quillery
