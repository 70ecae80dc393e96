// The walks' steps in the order they happen: every call on the file system and every change and
// selection of a list, checked against a table. An entry handled out of order, a list change
// moved, or a "select the last entry" left out, changes the trace. How often the walks yield is
// theirs to choose; what is checked of it is that the window gets a yield before every entry a
// listing delivers and before every block read, so it stays alive on a long listing or file.
//
// Trace words, with "X:\" left out of paths and '\' written as '/':
//   list(P)    ListFirst on directory P  next(N)    ListNext delivered N
//   next=C     ListNext answered C (18: the end)
//   exists(P)  the existence check of P  open(P)    an open  read=N  a block of N bytes
//   +L(E)      E appended to list L      -L(i)      entry i removed from list L
//   sel(L)     the last entry of L selected
// L is work, passed or failed. Clearing the lists at the walk's start is not traced.
#include "EngineFixture.h"

#include <sstream>

namespace orbitest::test {
namespace {

using Trace = std::vector<std::string>;

const std::string Yield = "Y";

std::string shortened(std::string text)
{
    for (std::size_t at; (at = text.find("X:\\")) != std::string::npos;)
        text.erase(at, 3);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

Trace words(const std::string& text)
{
    std::istringstream in(text);
    Trace out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

class TracedFile final : public OpenFile {
public:
    TracedFile(std::unique_ptr<OpenFile> file, Trace& trace)
        : m_file(std::move(file))
        , m_trace(trace)
    {
    }
    OpenedAs openedAs() const override { return m_file->openedAs(); }
    std::optional<std::int64_t> size() override { return m_file->size(); }
    bool dropCachedPages() override { return m_file->dropCachedPages(); }
    std::int64_t read(char* buffer, std::size_t length) override
    {
        const std::int64_t count = m_file->read(buffer, length);
        m_trace.push_back("read=" + std::to_string(count));
        return count;
    }
    bool close() override { return m_file->close(); }

private:
    std::unique_ptr<OpenFile> m_file;
    Trace& m_trace;
};

// Records what the walks ask of the in-memory file system.
class TracedFileSystem final : public FileSystem {
public:
    TracedFileSystem(FileSystem& fs, Trace& trace)
        : m_fs(fs)
        , m_trace(trace)
    {
    }
    int listFirst(const std::string& pattern, ListedEntry& rec) override
    {
        m_trace.push_back("list(" + shortened(pattern.substr(0, pattern.size() - 3)) + ")");
        return m_fs.listFirst(pattern, rec);
    }
    int listNext(ListedEntry& rec) override
    {
        const int result = m_fs.listNext(rec);
        m_trace.push_back(result == 0 ? "next(" + rec.name + ")" : "next=" + std::to_string(result));
        return result;
    }
    void listClose(ListedEntry& rec) override { m_fs.listClose(rec); }
    bool isDirectory(const std::string& path) override
    {
        m_trace.push_back("exists(" + shortened(path) + ")");
        return m_fs.isDirectory(path);
    }
    std::unique_ptr<OpenFile> openRead(const std::string& path) override
    {
        m_trace.push_back("open(" + shortened(path) + ")");
        auto file = m_fs.openRead(path);
        return file ? std::make_unique<TracedFile>(std::move(file), m_trace) : nullptr;
    }

private:
    FileSystem& m_fs;
    Trace& m_trace;
};

class TracedList final : public ListObserver {
public:
    TracedList(const char* name, const StringList& list, Trace& trace)
        : m_name(name)
        , m_list(list)
        , m_trace(trace)
    {
    }
    void appended(std::size_t index) override
    {
        m_trace.push_back("+" + m_name + "(" + shortened(std::string(m_list[index])) + ")");
    }
    void removed(std::size_t index) override { m_trace.push_back("-" + m_name + "(" + std::to_string(index) + ")"); }
    void cleared() override { }
    void lastSelected() override { m_trace.push_back("sel(" + m_name + ")"); }

private:
    std::string m_name;
    const StringList& m_list;
    Trace& m_trace;
};

enum class Pass { Directories, Size, Full };

void PrintTo(Pass pass, std::ostream* out)
{
    *out << (pass == Pass::Directories ? "directory walk" : pass == Pass::Size ? "size pass" : "full pass");
}

struct TraceCase {
    const char* title;
    void (*build)(MemoryFileSystem&);
    Pass pass; // Size and Full trace the file pass only, after an untraced directory walk
    std::string trace;
    const char* stopAt = nullptr; // STOP pressed while the entry of this name is in hand; null: never
    std::int32_t turns = 3;
};

void PrintTo(const TraceCase& c, std::ostream* out)
{
    *out << c.title;
}

class WalkTrace : public EngineFixture, public ::testing::WithParamInterface<TraceCase> {
protected:
    WalkTrace()
        : traced(fs, trace)
        , tracedEngine(state, traced, clock, boxes)
        , work("work", state.workList, trace)
        , passed("passed", state.passed, trace)
        , failed("failed", state.failed, trace)
    {
        view.onYield = [this](int) { trace.push_back(Yield); };
    }

    void observeLists()
    {
        state.workList.setObserver(&work);
        state.passed.setObserver(&passed);
        state.failed.setObserver(&failed);
    }

    Trace trace;
    TracedFileSystem traced;
    ScanEngine tracedEngine;
    TracedList work, passed, failed;
};

// The trace without its yields.
Trace withoutYields(const Trace& trace)
{
    Trace out;
    for (const std::string& word : trace)
        if (word != Yield)
            out.push_back(word);
    return out;
}

// The words of trace that deliver a listed entry or a block and came with no yield since the
// listing, entry or block before them.
Trace deliveredWithoutAYield(const Trace& trace)
{
    Trace late;
    bool yielded = true;
    for (const std::string& word : trace) {
        const bool delivers = word.starts_with("next") || word.starts_with("read=");
        if (word == Yield)
            yielded = true;
        else if (delivers && !yielded)
            late.push_back(word);
        if (delivers || word.starts_with("list("))
            yielded = false;
    }
    return late;
}

TEST_P(WalkTrace, FollowsTheTable)
{
    const TraceCase& c = GetParam();
    c.build(fs);
    state.settings.turns = c.turns;
    if (c.pass != Pass::Directories) {
        tracedEngine.scanDirectoryStructure();
        state.setActivity("Doing FULL scan ...");
    }
    observeLists();
    trace.clear();
    if (c.stopAt != nullptr)
        view.onYield = [this, &c](int) {
            trace.push_back(Yield);
            if (state.currentEntry.name == c.stopAt)
                state.stopRequested = true;
        };
    if (c.pass == Pass::Directories)
        tracedEngine.scanDirectoryStructure();
    else
        tracedEngine.scanFiles(c.pass == Pass::Full);
    EXPECT_EQ(withoutYields(trace), words(c.trace));
    EXPECT_EQ(deliveredWithoutAYield(trace), Trace {});
}

void rootWithDirectoryAndFile(MemoryFileSystem& fs)
{
    fs.addDir("X:\\A\\");
    fs.addFile("X:\\f", 3000);
    fs.addDir("X:\\B\\");
}

void vanishingAndUnlistable(MemoryFileSystem& fs)
{
    fs.addDir("X:\\A\\");
    fs.addDir("X:\\A\\V\\").faults.vanish = true;
    fs.addDir("X:\\A\\W\\").faults.vanish = true;
    fs.addDir("X:\\B\\").faults.listFirstError = 5;
}

void filesOfEveryFate(MemoryFileSystem& fs)
{
    fs.addFile("X:\\good", 10);
    fs.addFile("X:\\empty", 0);
    fs.addFile("X:\\bad", 10).faults.openFailsFrom = 1;
    fs.addDir("X:\\D\\");
}

void readErrorMidway(MemoryFileSystem& fs)
{
    fs.addFile("X:\\bad", 5000).faults.readErrorAt = 2048;
}

INSTANTIATE_TEST_SUITE_P(Walks, WalkTrace,
    ::testing::Values(
        // The root's first entry is accepted without the existence check; each later directory
        // is checked; a file is skipped. Then each directory found is listed in turn.
        TraceCase { "DirectoryWalk", rootWithDirectoryAndFile, Pass::Directories,
            "+work() list() exists(A) +passed(A/) +work(A/)"
            "  next(f)"
            "  next(B) exists(B) +passed(B/) +work(B/)"
            "  next=18"
            " list(A/) next(..) next=18"
            " list(B/) next(..) next=18" },
        // The third failed existence check (Turns 0) marks A, which fails when its listing ends:
        // it goes to the fail list and leaves the pass and work lists. A directory whose listing
        // cannot start fails the same way.
        TraceCase { "FailedChecksAndFailures", vanishingAndUnlistable, Pass::Directories,
            "+work() list() exists(A) +passed(A/) +work(A/)"
            "  next(B) exists(B) +passed(B/) +work(B/)"
            "  next=18"
            " list(A/) next(..)"
            "  next(V) exists(A/V)"
            "  next(W) exists(A/W)"
            "  next=18 +failed(A/) -passed(0) -work(1)"
            " list(B/) +failed(B/) -passed(0) -work(1)",
            nullptr, 0 },
        // STOP while the root's entry B is in hand: B is still handled, then the walk closes the
        // root and ends, listing no directory it found.
        TraceCase { "StopWhileAnEntryIsInHand", rootWithDirectoryAndFile, Pass::Directories,
            "+work() list() exists(A) +passed(A/) +work(A/)"
            "  next(f)"
            "  next(B) exists(B) +passed(B/) +work(B/)",
            "B" },
        // A file that passes its size step selects the last passed entry; after every file the
        // last failed entry is selected, whatever became of the file.
        TraceCase { "SizePass", filesOfEveryFate, Pass::Size,
            " list() open(good) +passed(good) sel(passed) sel(failed)"
            "  next(empty) open(empty) +passed(empty) sel(passed) sel(failed)"
            "  next(bad) open(bad) +failed(bad) sel(failed)"
            "  next(D)"
            "  next=18"
            " list(D/) next(..) next=18" },
        // The full read: the size step selects the entry before the file, the file is read to
        // its end and then appended and selected; an empty file is never read.
        TraceCase { "FullPass", filesOfEveryFate, Pass::Full,
            " list() open(good) sel(passed) read=10 read=0 +passed(good) sel(passed)"
            " sel(failed)"
            "  next(empty) open(empty) +passed(empty) sel(passed) sel(failed)"
            "  next(bad) open(bad) +failed(bad) sel(failed)"
            "  next(D)"
            "  next=18"
            " list(D/) next(..) next=18" },
        // A failing block read ends the file's read and fails it.
        TraceCase { "FullPassReadError", readErrorMidway, Pass::Full,
            " list() open(bad) sel(passed) read=2048 read=-1 +failed(bad) sel(failed)"
            "  next=18" }),
    [](const auto& item) { return std::string(item.param.title); });

// The gauge counts the work list as it stands after a failure: when the last directory fails
// and leaves the list, the gauge still reads 100 after it.
class GaugeAfterFailure : public EngineFixture, public ::testing::WithParamInterface<Pass> { };

TEST_P(GaugeAfterFailure, ReadsOneHundredWhenTheLastDirectoryLeaves)
{
    fs.addDir("X:\\A\\");
    fs.addDir("X:\\B\\");
    if (GetParam() == Pass::Directories) {
        fs.at("X:\\B\\").faults.listFirstError = 1117;
        engine.scanDirectoryStructure();
    } else {
        engine.scanDirectoryStructure();
        fs.at("X:\\B\\").faults.listFirstError = 1117;
        view.clearProgress();
        engine.scanFiles(GetParam() == Pass::Full);
    }
    EXPECT_EQ(list(state.workList), (Strings { "X:\\", "X:\\A\\" }));
    // 1 of 3, 2 of 3, then B gone: 2 of 2; 0 at the end.
    EXPECT_EQ(view.progress(), (std::vector<int> { 33, 67, 100, 0 }));
}

INSTANTIATE_TEST_SUITE_P(Walks, GaugeAfterFailure, ::testing::Values(Pass::Directories, Pass::Size),
    [](const auto& item) { return item.param == Pass::Directories ? std::string("Directories") : "FilePass"; });

} // namespace
} // namespace orbitest::test
