/*
 * Fills a library with made-up drafts for the benchmarks, or takes up one generated earlier. Text
 * is built in layers, from words to sentences and titles, then paragraphs, then whole drafts, and
 * the same seeded generator also draws dates, folders, flags and tags. One extra draw anywhere
 * therefore changes everything after it. Drafts are saved in large transactions while the store's
 * clock is set to each draft's own time. A file is reused when its number of drafts fits the plan;
 * otherwise it is deleted and generated anew.
 */
#include "library_gen.hpp"

#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "domain/draft.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"

namespace quillery::bench {

namespace {

// Words are picked by index, so adding or moving one changes the text a seed produces. The
// accented, Greek, Cyrillic and Japanese entries put multi-byte UTF-8 into titles and bodies.
constexpr std::string_view WORDS[] = {
    "the", "a", "and", "of", "to", "in", "is", "for", "on", "with", "that", "it", "as", "at", "be", "this",
    "from", "or", "by", "not", "we", "should", "could", "will", "need", "meeting", "project", "plan", "notes",
    "idea", "draft", "review", "budget", "client", "design", "release", "deadline", "call", "email", "list",
    "shopping", "milk", "bread", "coffee", "recipe", "garden", "travel", "flight", "hotel", "train", "book",
    "chapter", "reading", "summary", "question", "answer", "research", "paper", "data", "query", "index",
    "server", "backup", "script", "action", "template", "version", "history", "folder", "archive", "inbox",
    "weekly", "monthly", "quarterly", "report", "numbers", "sales", "growth", "team", "hiring", "interview",
    "feedback", "roadmap", "milestone", "sprint", "ticket", "bug", "fix", "test", "deploy", "monitor",
    "journal", "morning", "evening", "thoughts", "gratitude", "walk", "run", "yoga", "sleep", "dinner",
    "lunch", "birthday", "gift", "party", "music", "album", "song", "film", "podcast", "episode", "guest",
    "café", "naïve", "résumé", "Größe", "Straße", "façade", "déjà", "vu", "smörgåsbord", "piñata", "東京",
    "日本語", "Ελλάδα", "Москва", "quickly", "slowly", "carefully", "maybe", "today", "tomorrow", "yesterday",
    "later", "soon", "important", "urgent", "optional", "done", "open", "blocked", "waiting", "someday",
    "because", "however", "although", "therefore", "meanwhile", "finally", "first", "second", "third",
    "small", "large", "new", "old", "good", "better", "best", "simple", "hard",
};

// Order matters: these become the first tags of the list, and fill_library favours low positions.
constexpr std::string_view TOPICS[] = {
    "work", "home", "personal", "projects", "reading", "travel", "health", "finance", "family", "ideas",
    "writing", "recipes", "music", "clients", "meetings", "learning", "garden", "house", "car", "kids",
    "journal", "research", "archive-me", "status",
};

constexpr std::string_view SUBS[] = {
    "2024", "2025", "2026", "todo", "done", "someday", "alpha", "beta", "q1", "q2", "q3", "q4", "notes",
    "drafts", "urgent", "waiting", "books", "papers", "ops", "misc",
};

}  // namespace

std::string TextGen::word() { return std::string(WORDS[below(std::size(WORDS))]); }

// Gives 4 to 17 words, with a question mark in place of the full stop one time in eight.
std::string TextGen::sentence() {
    const std::size_t n = 4 + below(14);
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        auto w = word();
        // Only a plain a to z is raised. The first byte of a multi-byte letter lies outside that
        // range, so the UTF-8 stays whole.
        if (i == 0 && !w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
        s += w;
    }
    s += below(8) == 0 ? "?" : ".";
    return s;
}

// One to six words, and one time in twenty a number from 0 to 99. Nothing keeps titles distinct,
// so a lookup by title can meet several drafts.
std::string TextGen::title() {
    const std::size_t n = 1 + below(6);
    std::string t;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) t += ' ';
        auto w = word();
        if (i == 0 && !w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
        t += w;
    }
    if (below(20) == 0) t += " " + std::to_string(below(100));
    return t;
}

// One paragraph in ten is a task list of 2 to 9 lines and one in ten is a heading; the rest are 1
// to 5 sentences.
std::string TextGen::paragraph() {
    const auto kind = below(10);
    std::string p;
    if (kind == 0) {  // a task list
        const std::size_t n = 2 + below(8);
        for (std::size_t i = 0; i < n; ++i) {
            if (i) p += '\n';
            p += below(3) == 0 ? "- [x] " : "- [ ] ";
            p += title();
        }
        return p;
    }
    if (kind == 1) return "## " + title();
    const std::size_t n = 1 + below(5);
    for (std::size_t i = 0; i < n; ++i) {
        if (i) p += ' ';
        p += sentence();
    }
    // The link names a title invented here, not one taken from a saved draft.
    if (below(15) == 0) p += " See [[" + title() + "]].";
    return p;
}

std::string TextGen::draft_text(std::size_t length_factor) {
    std::string text = below(4) == 0 ? "# " + title() : title();
    // Sizes: a third are one line, most are a few paragraphs, a few run to pages.
    const double r = unit();
    std::size_t paragraphs = 0;
    if (r < 0.35) {
        paragraphs = 0;
    } else if (r < 0.75) {
        paragraphs = 1 + below(4);
    } else if (r < 0.95) {
        paragraphs = 5 + below(10);
    } else {
        paragraphs = 20 + below(40);
    }
    // A one-line draft stays one line, since zero times the factor is zero. With r = 0.8 and a
    // draw of 3, the draft gets 8 paragraphs, or 80 at a factor of 10. A factor of 0 makes every
    // draft one line.
    paragraphs *= length_factor;
    for (std::size_t i = 0; i < paragraphs; ++i) {
        text += "\n\n";
        text += paragraph();
    }
    return text;
}

// Uses no random draws, so the same count gives the same list and prepare_library can rebuild it
// for a reused file. The levels yield at most 24, 240 and 96 tags, so a count above 360 still
// returns 360.
std::vector<std::string> make_tags(std::size_t count) {
    std::vector<std::string> tags;
    for (std::size_t level = 0; tags.size() < count && level < 3; ++level) {
        for (std::size_t t = 0; t < std::size(TOPICS) && tags.size() < count; ++t) {
            if (level == 0) {
                tags.emplace_back(TOPICS[t]);
                continue;
            }
            for (std::size_t s = 0; s < std::size(SUBS) && tags.size() < count; ++s) {
                // Level 1 keeps every second pairing, level 2 every fifth. For "home" (t = 1) and
                // "done" (s = 4) the sum is 5, so level 1 skips "home/done" while level 2 makes
                // "home/done/q2". A nested tag's parent may thus be missing from the list.
                if ((t + s) % (level == 1 ? 2 : 5) != 0) continue;
                std::string tag(TOPICS[t]);
                tag += '/';
                tag += SUBS[s];
                if (level == 2) {
                    tag += '/';
                    tag += SUBS[(s * 7 + t) % std::size(SUBS)];
                }
                tags.push_back(std::move(tag));
            }
        }
    }
    return tags;
}

// The plan needs at least one draft, or the last COMMIT has no transaction to close, and at least
// one tag to pick from. When a save fails, the current batch is rolled back but earlier batches
// stay in the file.
Result<void> fill_library(Library& lib, const LibraryPlan& plan) {
    constexpr std::int64_t YEAR_MS = 365LL * 86'400'000;
    constexpr std::size_t BATCH = 5'000;
    TextGen gen(plan.seed);
    lib.tags = make_tags(plan.tags);
    std::int64_t clock = 0;
    // The lambda refers to a local variable, so it must not outlive this function. ClockReset is
    // declared after that variable and is destroyed before it, which takes the lambda out of the
    // store on every return path.
    lib.store.set_clock([&clock] { return clock; });
    struct ClockReset {
        Store& store;
        ~ClockReset() { store.set_clock({}); }
    } clock_reset{lib.store};
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < plan.drafts; ++i) {
        // Draft 0 opens the first transaction, draft 5,000 commits it and opens the next, and the
        // COMMIT after the loop closes the last one, full or not.
        if (i % BATCH == 0) {
            if (i) {
                if (auto r = lib.store.exec("COMMIT"); !r) return r;
            }
            if (auto r = lib.store.exec("BEGIN IMMEDIATE"); !r) return r;
        }
        Draft d = new_draft_owned(gen.draft_text(plan.length_factor));
        // Each date is drawn from the span the one before it leaves, so created, modified,
        // accessed and now_ms stay in that order. For a draft 100 days old, a draw of 0.5 puts the
        // change 50 days after its creation.
        const auto age = static_cast<std::int64_t>(gen.unit() * 3 * YEAR_MS);
        d.created_at = plan.now_ms - age;
        d.modified_at = d.created_at + static_cast<std::int64_t>(gen.unit() * static_cast<double>(age));
        d.accessed_at = d.modified_at + static_cast<std::int64_t>(gen.unit() * static_cast<double>(plan.now_ms - d.modified_at));
        const double f = gen.unit();
        d.folder = f < 0.70 ? Folder::Inbox : f < 0.92 ? Folder::Archive : Folder::Trash;
        d.flagged = gen.below(20) == 0;
        d.pinned = gen.below(100) == 0;
        if (gen.below(10) == 0) d.syntax = "plain";
        const std::size_t tag_n = gen.unit() < 0.3 ? 0 : 1 + gen.below(4);
        for (std::size_t t = 0; t < tag_n; ++t) {
            // Skewed: low-numbered tags are far more common.
            const double u = gen.unit();
            // Squaring pulls the draw towards zero: with 200 tags, 0.5 gives position 50 and 0.1
            // gives position 2, so half of the draws land in the first quarter. The draw must stay
            // below 1 to keep the index in range.
            d.tags.push_back(lib.tags[static_cast<std::size_t>(u * u * static_cast<double>(lib.tags.size()))]);
        }
        // Set before the save, so that any time the store takes from its clock is this draft's and
        // not the present.
        clock = d.modified_at;
        if (auto r = save_draft(lib.store, d); !r) {
            (void)lib.store.exec("ROLLBACK");
            return r;
        }
        // Both lists grow together, so one index means the same draft in each; callers rely on
        // that.
        lib.uuids.push_back(d.uuid);
        lib.titles.push_back(derive_title(d.content));
    }
    if (auto r = lib.store.exec("COMMIT"); !r) return r;
    // No ANALYZE: a user's library has no planner statistics either.
    lib.generation_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return {};
}

// Whatever lies at this path is deleted unless it opens and holds the planned number of drafts, so
// never pass a library worth keeping.
Result<Library> prepare_library(const std::filesystem::path& file, const LibraryPlan& plan) {
    {
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            // This store lives in the inner block, so a file that doesn't fit is closed before it
            // is removed below.
            auto existing = open_store_at(file);
            if (existing) {
                auto count = existing->prepare("SELECT count(*) FROM drafts");
                std::optional<std::int64_t> n;
                if (count) {
                    auto v = count->scalar<std::int64_t>();
                    if (v && *v) n = **v;
                }
                // The count is the whole test. A changed seed, tag count or length factor doesn't
                // cause a new library; delete the file to get one. A run that broke off leaves too
                // few drafts and is replaced.
                if (n && *n == static_cast<std::int64_t>(plan.drafts)) {
                    // Zero seconds of generation tells the caller that the library was reused.
                    Library lib{std::move(*existing), {}, {}, make_tags(plan.tags), 0};
                    // Rowids normally grow with each insert, so this gives back the order of
                    // generation and an index picks the same draft as in the run that made the
                    // file.
                    auto rows = lib.store.prepare("SELECT uuid, title FROM drafts ORDER BY rowid");
                    if (!rows) return fail(rows.error());
                    auto done = rows->for_each([&](const Row& r) {
                        lib.uuids.push_back(r.get<std::string>(0).value_or(""));
                        lib.titles.push_back(r.get<std::string>(1).value_or(""));
                    });
                    if (!done) return fail(done.error());
                    return lib;
                }
            }
        }
        // SQLite's side files go too, so that an old write-ahead log is not left beside the new
        // database. Missing files are no error.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix, ec);
    }
    auto store = open_store_at(file);
    if (!store) return fail(store.error());
    Library lib{std::move(*store), {}, {}, {}, 0};
    if (auto r = fill_library(lib, plan); !r) return fail(r.error());
    return lib;
}

bool prepare_window_library(const std::filesystem::path& file, const char* bench_name) {
    {
        // The block ends the store's life before the function returns, so the window opens the
        // file with this connection closed.
        auto prepared = prepare_library(file, {});
        if (!prepared) {
            std::fprintf(stderr, "%s: %s\n", bench_name, prepared.error().long_form().c_str());
            return false;
        }
        Settings settings = load_settings(prepared->store);
        settings.trash_days = 0;
        save_settings(prepared->store, settings);
    }
    // Replaces any value already in the environment. Only the folder is handed on, not the file
    // name.
    setenv("QUILLERY_DATA_DIR", file.parent_path().c_str(), 1);
    return true;
}

}  // namespace quillery::bench
