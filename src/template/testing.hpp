#pragma once
// Test hooks of the template module.

#include <cstddef>

namespace quillery {

// How many template files the calling thread's last (or current) outermost
// rendering read from disk.
std::size_t test_template_file_reads();

}  // namespace quillery
