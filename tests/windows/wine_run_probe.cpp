// A Windows program for testing the Wine runner: prints its arguments, one a line, then ends
// with the status its first argument names, or by abort() for "abort".
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) std::printf("%s\n", argv[i]);
    std::fflush(stdout);
    if (argc < 2) return 0;
    if (std::strcmp(argv[1], "abort") == 0) std::abort();
    return std::atoi(argv[1]);
}
