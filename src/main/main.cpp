#include "cli/entry.hpp"
#include "ui/window_role.hpp"

int main(int argc, char** argv) { return quillery::dispatch_args(argc, argv, quillery::run_window); }
