// JSON import of outside documents into an in-memory-like library in a
// temporary folder: any bytes either import or become one error text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "io/import.hpp"
#include "store/store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::optional<quillery::Store> store = [] {
        char tmpl[] = "/tmp/quillery-fuzz-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        auto opened = quillery::open_store_at(std::filesystem::path(dir) / "drafts.sqlite");
        if (!opened) std::abort();
        return std::optional<quillery::Store>(std::move(*opened));
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    quillery::SyncReport report;
    if (!store->exec("BEGIN")) std::abort();
    quillery::import_json_text(*store, text, "fuzz", report);
    (void)store->exec("ROLLBACK");
    return 0;
}
