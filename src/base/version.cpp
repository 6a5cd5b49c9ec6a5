#include "base/version.hpp"

// QUILLERY_VERSION is defined for this file alone (src/base/CMakeLists.txt),
// so a new version rebuilds one file.
#ifndef QUILLERY_VERSION
#error "QUILLERY_VERSION must come from the build"
#endif

namespace quillery {

std::string_view app_version() { return QUILLERY_VERSION; }

}  // namespace quillery
