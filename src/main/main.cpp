#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "-V") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        std::puts("quillery 1.0.0");
        return 0;
    }
    std::fputs("quillery: not available yet\n", stderr);
    return 1;
}
