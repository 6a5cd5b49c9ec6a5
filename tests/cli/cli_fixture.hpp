/*
 * Runs quillery as separate processes for command-line tests; run() only packs the input into
 * options, and run_with() adds the data folder to the environment.
 */
#pragma once
// A test whose quillery processes share one fresh data folder.

#include <gtest/gtest.h>

#include "cli/process.hpp"

namespace quillery::testing {

class CliTest : public ::testing::Test {
protected:
    ProcessResult run(const std::vector<std::string>& args, std::string input = {}) {
        RunOptions options;
        options.input = std::move(input);
        return run_with(args, std::move(options));
    }
    ProcessResult run_with(const std::vector<std::string>& args, RunOptions options) {
        // Added to this function's own copy, after any entries the caller set.
        options.env.emplace_back("QUILLERY_DATA_DIR", data_.path().string());
        return run_process(args, options);
    }
    const std::filesystem::path& data_dir() const { return data_.path(); }

private:
    TempDir data_;
};

}  // namespace quillery::testing
