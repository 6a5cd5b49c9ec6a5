// The command line and the MCP server start without the window's toolkit,
// the network and crypto libraries or ICU: those are loaded when first used. The
// dynamic loader lists what a start maps (LD_TRACE_LOADED_OBJECTS) without
// running the program.

#include <gtest/gtest.h>

#include <string>

#include "support/process.hpp"

namespace {

TEST(StartupLibraries, AStartMapsNeitherTheWindowNorTheNetworkLibrariesNorIcu) {
    const auto r = quillery::testing::run_process({"--version"}, {.env = {{"LD_TRACE_LOADED_OBJECTS", "1"}}});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.out.find("libsqlite3"), std::string::npos) << "not the loader's list:\n" << r.out;
    for (const char* library : {"libglfw", "libGL", "libX11", "libimgui", "libfreetype", "libcurl", "libssl",
                                "libcrypto", "libicu"}) {
        EXPECT_EQ(r.out.find(library), std::string::npos) << library << " is mapped at start:\n" << r.out;
    }
}

}  // namespace
