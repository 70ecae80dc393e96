// orbitest_bare_walk DIR full|full-medium|size: the plain-syscall yardstick as a process of its
// own, so whole-process timings of orbitest-cli compare like with like (start-up included).
// full-medium drops each file's cached pages before reading it, as orbitest's full scan does.
#include "BareWalk.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool medium = argc == 3 && std::strcmp(argv[2], "full-medium") == 0;
    if (argc != 3 || (std::strcmp(argv[2], "full") != 0 && std::strcmp(argv[2], "size") != 0 && !medium)) {
        std::fprintf(stderr, "usage: orbitest_bare_walk DIR full|full-medium|size\n");
        return 2;
    }
    const auto r = orbitest::bench::bareWalk(argv[1], std::strcmp(argv[2], "size") != 0, medium);
    std::printf("%lld files, %lld bytes\n", static_cast<long long>(r.files), static_cast<long long>(r.bytes));
    return 0;
}
