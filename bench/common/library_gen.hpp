#pragma once
// A realistic generated library for benchmarks: drafts from one line to a few
// pages, a few hundred nested tags, times spread over three years, some
// archived, trashed, flagged and pinned drafts, and a version for each.
//
//     bench::LibraryPlan plan;                       // 100,000 drafts by default
//     auto lib = bench::prepare_library("/tmp/quillery-bench/drafts.sqlite", plan);
//     // lib->store, lib->uuids, lib->titles, lib->tags
//
// prepare_library reuses a library file that already holds exactly
// plan.drafts drafts, so repeated runs skip the generation.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "store/store.hpp"

namespace quillery::bench {

struct LibraryPlan {
    std::size_t drafts = 100'000;
    std::size_t tags = 300;  // distinct tags, nested up to three levels
    std::uint64_t seed = 20261216;
    // "Now" of the generated library; drafts are spread over the three years before it.
    std::int64_t now_ms = 1'765'800'000'000;
    // Each draft's body has this many times the paragraphs: 4 makes the
    // library of larger drafts (about four times the text of the default one).
    std::size_t length_factor = 1;
};

struct Library {
    Store store;
    std::vector<std::string> uuids;   // every draft, in insertion order
    std::vector<std::string> titles;  // the title of each draft (same order)
    std::vector<std::string> tags;    // every tag that the generator uses
    double generation_seconds = 0;    // 0 when an existing file was reused
};

// Text pieces with a fixed seed, for benchmarks that need more of them.
class TextGen {
public:
    explicit TextGen(std::uint64_t seed) : rng_(seed) {}
    std::string word();
    std::string sentence();
    std::string title();
    // A whole draft: a title line and a body of a realistic size, with
    // `length_factor` times the paragraphs.
    std::string draft_text(std::size_t length_factor = 1);
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    double unit() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
    std::mt19937_64& rng() { return rng_; }

private:
    std::string paragraph();
    std::mt19937_64 rng_;
};

// `count` distinct tags: top-level topics with children and grandchildren.
std::vector<std::string> make_tags(std::size_t count);

// Fills an empty store with plan.drafts drafts (through save_draft, in large transactions).
Result<void> fill_library(Library& lib, const LibraryPlan& plan);

// Opens the library at `file`, generating it when it does not hold exactly plan.drafts drafts.
Result<Library> prepare_library(const std::filesystem::path& file, const LibraryPlan& plan);

// The library at `file` for a benchmark that runs the whole window on it:
// prepared as above with the default plan, its trash never purged (so the
// next run finds the same library and skips the generation), and the data
// folder set to its folder (the day's backup and every other file of the
// data folder stay beside it). False, with the reason on stderr, when it
// cannot be had.
bool prepare_window_library(const std::filesystem::path& file, const char* bench_name);

}  // namespace quillery::bench
