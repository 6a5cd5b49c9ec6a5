#pragma once
// Internal to the template module: the number of template files one outermost
// rendering may read. expand_template starts a new budget when it is entered
// from outside any rendering and ends it when it leaves; the template tag
// spends it, and reads each named file once per budget.

namespace quillery::template_internal {

void start_file_budget();
// Lets go of the files read in the rendering that ends.
void end_file_budget();

}  // namespace quillery::template_internal
