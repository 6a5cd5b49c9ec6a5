#include <dlfcn.h>
#include <filesystem>
#include <system_error>

#include "cli/entry.hpp"
#include "main/window_entry.hpp"

namespace {

// Loads the window's module from the executable's own folder and runs the
// window role. The module stays loaded until the process exits.
quillery::Result<void> start_window() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return quillery::fail("cannot open the window: cannot find the program's folder: " + ec.message());
    const auto module = (self.parent_path() / QUILLERY_WINDOW_MODULE).string();
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return quillery::fail(std::string("cannot open the window: ") + dlerror());
    auto* run = reinterpret_cast<decltype(&quillery_window_run)>(dlsym(handle, QUILLERY_WINDOW_ENTRY));
    if (run == nullptr) return quillery::fail(std::string("cannot open the window: ") + dlerror());
    quillery::Result<void> result;
    run(&result);
    return result;
}

}  // namespace

int main(int argc, char** argv) { return quillery::dispatch_args(argc, argv, start_window); }
