#pragma once
// The compact text of a JSON value (write_json_value, records/json_write.hpp)
// written straight from its text, without its value tree: as values, a text
// of millions of short elements costs many times its size.
//
//     JsonCursor cursor(text);
//     std::string out;
//     if (auto written = write_json_compact(out, cursor); !written) ...

#include <string>

#include "records/json_text.hpp"

namespace quillery {

// Appends what write_json_value writes for the value at the cursor (object
// keys in byte order, the last of a repeated key counting, numbers read as
// the cursor reads them) and leaves the cursor after the value. The text
// stays the cursor's; each object's member names are held while it is
// written, and a member's value is stepped over once for each object that
// encloses it (at most MAX_JSON_DEPTH times).
ReadResult<void> write_json_compact(std::string& out, JsonCursor& cursor);

}  // namespace quillery
