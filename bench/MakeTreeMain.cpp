// orbitest_make_tree DIR TOP SUB FILES MEAN: writes (or keeps) a generated tree of
// TOP + TOP*SUB directories below DIR with FILES files of MEAN bytes on average in each.
#include "BenchTree.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: orbitest_make_tree DIR TOP SUB FILES MEAN\n");
        return 2;
    }
    orbitest::bench::TreeShape shape;
    shape.topDirectories = std::atoi(argv[2]);
    shape.subDirectories = std::atoi(argv[3]);
    shape.filesPerDirectory = std::atoi(argv[4]);
    shape.meanFileSize = std::atoll(argv[5]);
    const auto bytes = orbitest::bench::ensureTree(argv[1], shape);
    std::printf("%s: %lld bytes\n", argv[1], static_cast<long long>(bytes));
    return 0;
}
