#pragma once

#include <string>

namespace quillery {

// A fresh random version-4 UUID, hyphenated, upper case, 36 characters.
// Aborts the process when the system's random source fails.
std::string new_uuid();

}  // namespace quillery
