#pragma once
// A fresh library plus small file helpers for the io tests.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "store/library_fixture.hpp"

namespace quillery::testing {

class IoLibrary : public Library {
protected:
    static void write(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string slurp(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
};

}  // namespace quillery::testing
