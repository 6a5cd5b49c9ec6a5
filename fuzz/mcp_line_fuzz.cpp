// Lines as the MCP server reads them from an agent: every line that reaches
// the request handler (the line reader turns away what is not UTF-8) gets no
// reply or one reply line that reads back as JSON: an object with "jsonrpc"
// "2.0", or an array of such objects.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "mcp/server.hpp"
#include "records/json_parse.hpp"
#include "store/store.hpp"

using namespace quillery;

namespace {

std::shared_ptr<Store> library() {
    static std::shared_ptr<Store> store = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("quillery-mcp-fuzz-" + std::to_string(::getpid()));
        // The tools' audit lines go to the data folder: this one, never the user's.
        ::setenv("QUILLERY_DATA_DIR", dir.c_str(), 1);
        auto opened = open_store_at(dir / "drafts.sqlite");
        if (!opened) std::abort();
        return std::make_shared<Store>(std::move(*opened));
    }();
    return store;
}

bool is_reply(const nlohmann::json& value) {
    return value.is_object() && value.contains("id") && value.value("jsonrpc", "") == "2.0" &&
           (value.contains("result") != value.contains("error"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    if (!is_valid_utf8(line) || line.find('\n') != std::string_view::npos) return 0;
    const auto reply = handle_mcp_line(library(), line);
    if (!reply) return 0;
    const auto parsed = parse_json(*reply);
    if (!parsed) std::abort();
    if (parsed->is_array()) {
        if (parsed->empty()) std::abort();
        for (const auto& element : *parsed) {
            if (!is_reply(element)) std::abort();
        }
    } else if (!is_reply(*parsed)) {
        std::abort();
    }
    return 0;
}
