/*
 * Checks that an Error keeps its kind while context is added, while it is copied or moved, and
 * while it passes between Results, and that TRY either yields a value or returns the error from
 * the enclosing function. The helpers below supply operands that succeed or fail on demand, and
 * the Try tests chain them to see which step ended the function.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/error.hpp"

using namespace quillery;

namespace {

// The value is a move-only unique_ptr, so TRY can yield it only by moving it out of the Result.
Result<std::unique_ptr<int>> boxed(bool ok) {
    if (!ok) return fail(Error(ErrorKind::NotFound, "no box").context("unpacking"));
    return std::make_unique<int>(7);
}

Result<void> check(bool ok) {
    if (!ok) return fail(ErrorKind::Busy, "locked");
    return {};
}

// Counts its evaluations, so a test sees TRY evaluate its operand once.
Result<int> counted(int& calls, bool ok) {
    ++calls;
    if (!ok) return fail("counted failed");
    // The value tells which call produced it: 10 for the first, 20 for the second.
    return calls * 10;
}

// A failed box returns before check runs, so the caller sees the first error. With both steps
// passing, the result is 7 + 1 = 8.
Result<int> sum(bool box_ok, bool check_ok) {
    std::unique_ptr<int> box = TRY(boxed(box_ok));
    TRY(check(check_ok));
    return *box + 1;
}

}  // namespace

TEST(Error, KindSurvivesContextAndEveryCopy) {
    const Error plain("plain");
    EXPECT_EQ(plain.kind(), ErrorKind::Other);

    const Error inner(ErrorKind::Damaged, "database disk image is malformed");
    const Error outer = inner.context("/lib/drafts.sqlite").context("loading");
    EXPECT_TRUE(outer.is(ErrorKind::Damaged));
    // Each context goes in front, so the one added last is read first.
    EXPECT_EQ(outer.long_form(), "loading: /lib/drafts.sqlite: database disk image is malformed");

    Error moved = Error(ErrorKind::Busy, "database is locked");
    moved = std::move(moved).context("saving");
    EXPECT_TRUE(moved.is(ErrorKind::Busy));

    Result<int> failed = fail(ErrorKind::Conflict, "taken");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().is(ErrorKind::Conflict));
    // Passing a whole Error to fail keeps its kind, with none named again.
    Result<int> passed_on = fail(failed.error());
    EXPECT_TRUE(passed_on.error().is(ErrorKind::Conflict));
}

TEST(Error, WithKindChangesOnlyTheKind) {
    const Error e = Error(ErrorKind::InvalidInput, "bad").context("reading");
    const Error re = e.with_kind(ErrorKind::NotFound);
    EXPECT_TRUE(re.is(ErrorKind::NotFound));
    EXPECT_EQ(re.chain(), e.chain());
    EXPECT_TRUE(e.is(ErrorKind::InvalidInput));
    // Equal texts of different kinds are different errors.
    EXPECT_NE(re, e);
    EXPECT_EQ(re, e.with_kind(ErrorKind::NotFound));
}

TEST(Error, KindNames) {
    EXPECT_EQ(error_kind_name(ErrorKind::Other), "other");
    EXPECT_EQ(error_kind_name(ErrorKind::NotFound), "not found");
    EXPECT_EQ(error_kind_name(ErrorKind::Busy), "busy");
    EXPECT_EQ(error_kind_name(ErrorKind::Cancelled), "cancelled");
}

TEST(Try, YieldsTheValueOrReturnsTheErrorAsItIs) {
    auto both = sum(true, true);
    ASSERT_TRUE(both);
    EXPECT_EQ(*both, 8);

    auto no_box = sum(false, true);
    ASSERT_FALSE(no_box);
    // The comparison covers the context as well, so TRY must add nothing to the error and lose
    // nothing from it.
    EXPECT_EQ(no_box.error(), Error(ErrorKind::NotFound, "no box").context("unpacking"));

    auto locked = sum(true, false);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error(), Error(ErrorKind::Busy, "locked"));
}

TEST(Try, EvaluatesOnceAndStopsAtTheFirstFailure) {
    int calls = 0;
    auto twice = [&](bool second_ok) -> Result<int> {
        const int a = TRY(counted(calls, true));
        const int b = TRY(counted(calls, second_ok));
        const int c = TRY(counted(calls, true));
        return a + b + c;
    };
    auto all = twice(true);
    ASSERT_TRUE(all);
    // A TRY that evaluated its operand twice would advance the counter further and change this
    // sum.
    EXPECT_EQ(*all, 10 + 20 + 30);
    EXPECT_EQ(calls, 3);
    calls = 0;
    auto r = twice(false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "counted failed");
    // The second call counts itself before failing, and the third is never reached.
    EXPECT_EQ(calls, 2);
}

TEST(Try, ReturnsIntoAResultOfAnotherType) {
    auto describe = [](bool ok) -> Result<std::string> {
        // The operand is a Result<void> while the lambda returns Result<std::string>, so only the
        // error can cross between the two types.
        TRY(check(ok));
        const int n = TRY(Result<int>(4));
        return std::to_string(n);
    };
    auto four = describe(true);
    ASSERT_TRUE(four);
    EXPECT_EQ(*four, "4");
    auto r = describe(false);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is(ErrorKind::Busy));
}
