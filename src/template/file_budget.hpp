#pragma once
// Internal to the template module: the number of template files one outermost
// rendering may read. expand_template starts a new budget when it is entered
// from outside any rendering; the template tag spends it.

namespace quillery::template_internal {

void start_file_budget();

}  // namespace quillery::template_internal
