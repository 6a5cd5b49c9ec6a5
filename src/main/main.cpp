#include "cli/entry.hpp"

int main(int argc, char** argv) { return quillery::dispatch_args(argc, argv); }
