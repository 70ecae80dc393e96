// The table of trees, run through every walk on every back end.

#include "Backend.h"
#include "engine/ScanEngine.h"
#include "support/ScriptedView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orbitest::test {
namespace {

// Runs each tree of the table through four walks, once on an in-memory back end and once on a real
// one, and compares what the engine leaves in ScanState with what the case expects. allParams
// crosses back ends, trees and walks, and the test body handles one such combination with its own
// back end, state and engine. The tree is built first, then the walk runs, then the lists, the
// byte total and the gauge are compared. walkName feeds both the log text and the generated test
// names.
enum class Kind { Memory, Real };

struct Param {
    Kind kind;
    TreeCase c;
    Walk walk;
};

std::string walkName(Walk w)
{
    switch (w) {
    case Walk::Directories:
        return "Directories";
    case Walk::Size:
        return "Size";
    case Walk::Full:
        return "Full";
    case Walk::Listing:
        return "Listing";
    }
    return {};
}

// Names the case in test logs instead of dumping its bytes.
void PrintTo(const Param& p, std::ostream* out)
{
    *out << (p.kind == Kind::Memory ? "memory " : "real ") << p.c.name << ' ' << walkName(p.walk);
}

class WalkTable : public ::testing::TestWithParam<Param> { };

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST_P(WalkTable, LeavesTheListsOfTheTable)
{
    const Param& p = GetParam();
    std::unique_ptr<Backend> backend;
    if (p.kind == Kind::Memory)
        backend = std::make_unique<MemoryBackend>();
    else
        backend = makeRealBackend();
    backend->build(p.c.tree);

    FakeClock clock;
    ScanState state;
    ScriptedView view;
    state.setView(&view);
    RecordingBoxes boxes;
    ScanEngine engine(state, backend->fs(), clock, boxes);
    state.scanRoot = "X:\\";
    state.settings = { 3, 2, "X", p.c.markZeroLength };

    Lists expected;
    std::vector<std::string> workList;
    switch (p.walk) {
    case Walk::Directories:
        engine.scanDirectoryStructure();
        expected = p.c.directories;
        break;
    case Walk::Size:
    case Walk::Full:
        // The file pass works through the directories that the directory walk left in the work
        // list, so that walk has to come first on the same state.
        engine.scanDirectoryStructure();
        engine.scanFiles(p.walk == Walk::Full);
        expected = p.walk == Walk::Full ? p.c.full : p.c.size;
        break;
    case Walk::Listing:
        engine.listCompareTree("X:\\");
        // A listing walk is judged by its work list alone; the other expected lists stay empty and
        // are not compared below.
        expected.workList = p.c.listing;
        break;
    }
    const auto check
        = [&](const std::vector<std::string>& actual, const std::vector<std::string>& wanted, const char* list) {
              // Where the back end does not keep the order of entries, both sides are sorted.
              // Duplicates survive the sort, so a, a, b still differs from a, b and an entry
              // listed twice is caught.
              if (backend->keepsOrder())
                  EXPECT_EQ(actual, wanted) << list;
              else
                  EXPECT_EQ(sorted(actual), sorted(wanted)) << list;
          };
    check(state.workList.items(), expected.workList, "workList");
    if (p.walk != Walk::Listing) {
        check(state.passed.items(), expected.passed, "passed");
        check(state.failed.items(), expected.failed, "failed");
        EXPECT_EQ(state.totalBytes, expected.totalBytes);
    }
    EXPECT_EQ(state.gauge.progress(), 0);
    EXPECT_EQ(state.gauge.color(), GaugeColor::Yellow);
}

std::vector<Param> allParams()
{
    std::vector<Param> out;
    // Each tree case gives 2 x 4 = 8 parameters.
    for (Kind kind : { Kind::Memory, Kind::Real })
        for (const auto& c : treeCases())
            for (Walk w : { Walk::Directories, Walk::Size, Walk::Full, Walk::Listing })
                out.push_back({ kind, c, w });
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Trees, WalkTable, ::testing::ValuesIn(allParams()), [](const ::testing::TestParamInfo<Param>& item) {
        // GoogleTest needs these names to be unique and made of letters, digits and underscores,
        // so the name of a tree case must keep to that too.
        return std::string(item.param.kind == Kind::Memory ? "Memory_" : "Real_") + item.param.c.name + "_"
            + walkName(item.param.walk);
    });

} // namespace
} // namespace orbitest::test
