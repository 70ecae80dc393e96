// What discs and archives carry, end to end: BagIt bags made by bagit-python's reference bagit.py,
// hashdeep lists made by hashdeep, Brasero's lists; the verdicts of orbitest-cli verify against
// those of bagit.py --validate and hashdeep -a, and hash --format hashdeep read back by hashdeep.
#include "CliTestSupport.h"

#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace orbitest::test {
namespace {

// Runs a shell command line; its exit status, or -1.
int sh(const std::string& script)
{
    const int raw = std::system(script.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string quoted(const fs::path& path)
{
    std::string text = "'";
    for (const char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// bagit-python's bagit.py: ORBITEST_BAGIT_PY names it, else the one the build was told of.
std::string bagitPy()
{
    if (const char* given = std::getenv("ORBITEST_BAGIT_PY"); given && *given)
        return given;
    return ORBITEST_BAGIT_PY;
}

bool haveBagitPy()
{
    return fs::exists(bagitPy()) && sh("python3 -c '' 2>/dev/null") == 0;
}

bool haveHashdeep()
{
    return sh("command -v hashdeep >/dev/null 2>&1") == 0;
}

class CliArchiveLists : public CliTest {
protected:
    // The payload of every bag: awkward names bagit.py percent-encodes (a line feed, a carriage
    // return) and one with a '%' it writes as it is.
    void payload()
    {
        file(disc / "a.txt", "alpha");
        file(disc / "Sub" / "b.bin", std::string(5000, 'b'));
        file(disc / "new\nline", "line feed");
        file(disc / "cr\rhere", "carriage return");
        file(disc / "50% off", "percent");
        file(disc / "Sub" / "empty", "");
    }

    // Makes the disc folder a bag, as bagit.py does in place.
    void bag(const std::string& options = "--sha256 --md5")
    {
        payload();
        ASSERT_EQ(sh("python3 " + bagitPy() + " --quiet " + options + " " + quoted(disc)), 0);
    }

    int bagitValidate() const
    {
        return sh("python3 " + bagitPy() + " --quiet --validate " + quoted(disc) + " 2>/dev/null");
    }

    JsonValue verify(CliRun& run) const
    {
        run = cli(mapped({ "--drive", "X", "--json", "verify" }));
        return parseJson(run.out);
    }
};

struct BagCase {
    std::string name;
    std::function<void(const fs::path&)> change; // done to the bag once made
    std::string check; // a key of "content" or "bag" that must name entry
    std::string entry;
};

void PrintTo(const BagCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliBags : public CliArchiveLists, public ::testing::WithParamInterface<BagCase> { };

// A tag manifest made again over the bag's tag files as they are now, as bagit.py makes one.
void remakeTagManifests(const fs::path& bag)
{
    ASSERT_EQ(sh("cd " + quoted(bag)
                  + " && for a in md5 sha256; do for f in bagit.txt bag-info.txt manifest-*.txt; do printf '%s %s\\n' "
                    "\"$(${a}sum < \"$f\" | cut -d' ' -f1)\" \"$f\"; done > tagmanifest-$a.txt; done"),
        0);
}

TEST_P(CliBags, VerdictsAreBagitPythons)
{
    if (!haveBagitPy())
        GTEST_SKIP() << "bagit-python's bagit.py is not at " << bagitPy() << " (ORBITEST_BAGIT_PY names it)";
    const BagCase& c = GetParam();
    bag();
    if (c.change)
        c.change(disc);
    const bool bagitValid = bagitValidate() == 0;
    CliRun run;
    const JsonValue report = verify(run);
    EXPECT_EQ(run.status == 0, bagitValid) << run.out << run.err;
    EXPECT_EQ(report["bag"]["valid"].boolean(), bagitValid) << run.out;
    EXPECT_EQ(report["content"]["checksumList"].text(), "X:\\bagit.txt");
    if (!c.check.empty()) {
        const JsonValue& where = c.check == "notCovered" || c.check == "mismatched" || c.check == "missing"
            ? report["content"]
            : report["bag"];
        const std::vector<std::string> named = where[c.check].strings();
        EXPECT_TRUE(holds(named, c.entry)) << c.check << ": " << ::testing::PrintToString(named) << "\n" << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Bags, CliBags,
    ::testing::Values(BagCase { "ValidWithPercentEncodedNames", {}, {}, {} },
        BagCase { "ChangedPayloadFile", [](const fs::path& bag) { std::ofstream(bag / "data" / "a.txt") << "ALPHA"; },
            "mismatched", "X:\\data\\a.txt" },
        BagCase { "MissingPayloadFile", [](const fs::path& bag) { fs::remove(bag / "data" / "new\nline"); }, "missing",
            "X:\\data\\new\nline" },
        BagCase { "ExtraPayloadFile", [](const fs::path& bag) { std::ofstream(bag / "data" / "extra") << "x"; },
            "notCovered", "X:\\data\\extra" },
        BagCase { "BadTagManifest",
            [](const fs::path& bag) {
                ASSERT_EQ(sh("sed -i '1s/^./0/' " + quoted(bag / "tagmanifest-sha256.txt") + " && sed -i '1s/^0/1/' "
                              + quoted(bag / "tagmanifest-sha256.txt")),
                    0);
            },
            "", "" },
        BagCase { "WrongOxum",
            [](const fs::path& bag) {
                ASSERT_EQ(sh("sed -i 's/^Payload-Oxum: .*/Payload-Oxum: 1.1/' " + quoted(bag / "bag-info.txt")), 0);
                remakeTagManifests(bag);
            },
            "problems",
            "bag-info.txt: its Payload-Oxum says 1 file of 1 byte, the payload holds 6 files of 5036 bytes" },
        BagCase { "FetchTxtNeverFetched",
            [](const fs::path& bag) {
                fs::remove(bag / "data" / "Sub" / "b.bin");
                std::ofstream(bag / "fetch.txt") << "https://example.org/b.bin 5000 data/Sub/b.bin\n";
                ASSERT_EQ(sh("sed -i 's/^Payload-Oxum: .*/Payload-Oxum: 46.5/' " + quoted(bag / "bag-info.txt")), 0);
                remakeTagManifests(bag);
            },
            "notFetched", "X:\\data\\Sub\\b.bin" }),
    [](const auto& item) { return item.param.name; });

// The bag's own files are the bag's, not files the list leaves out; a bag in a folder of its own
// below the root is found and its names taken from there.
TEST_F(CliArchiveLists, ABagInAFolderBelowTheRoot)
{
    if (!haveBagitPy())
        GTEST_SKIP() << "bagit-python's bagit.py is not at " << bagitPy();
    payload();
    ASSERT_EQ(sh("python3 " + bagitPy() + " --quiet --sha512 " + quoted(disc)), 0);
    ASSERT_EQ(sh("mkdir " + quoted(m_base / "moved") + " && mv " + quoted(disc) + "/* " + quoted(m_base / "moved")
                  + " && mv " + quoted(m_base / "moved") + " " + quoted(disc / "Archive 1")),
        0);
    file(disc / "README", "not in the bag");
    CliRun run;
    const JsonValue report = verify(run);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(report["content"]["checksumList"].text(), "X:\\Archive 1\\bagit.txt");
    EXPECT_EQ(report["bag"]["root"].text(), "X:\\Archive 1\\");
    EXPECT_TRUE(report["bag"]["valid"].boolean());
    EXPECT_EQ(report["bag"]["manifests"].strings(), std::vector<std::string> { "manifest-sha512.txt" });
    EXPECT_EQ(report["content"]["notCovered"].strings(), std::vector<std::string> { "X:\\README" });
    EXPECT_TRUE(contains(report["summary"].text(), "The bag is valid."));
}

// hashdeep's audit: matched, changed, missing and new files over awkward names, as hashdeep -a
// counts them; our "changed" is one of its new files and one of its known files not found.
TEST_F(CliArchiveLists, HashdeepListsAuditAsHashdeepDoes)
{
    if (!haveHashdeep())
        GTEST_SKIP() << "hashdeep is not installed";
    for (const char* name : { "a.txt", "with space.txt", "com,ma.txt", "quo\"te", "-dash", "50% off", "\xc3\xbcn.txt" })
        file(disc / name, std::string("content of ") + name);
    file(disc / "Sub" / "b.bin", std::string(5000, 'b'));
    ASSERT_EQ(sh("cd " + quoted(disc) + " && hashdeep -l -r -c md5,sha256 . > ../list && mv ../list list.hashdeep"), 0);

    CliRun run;
    JsonValue report = verify(run);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(report["summary"].text(), "audit passed, all 8 files matched!")) << run.out;
    ASSERT_EQ(sh("cd " + quoted(disc) + " && hashdeep -l -r -a -k list.hashdeep . >/dev/null"), 1)
        << "hashdeep finds its own list new";

    std::ofstream(disc / "com,ma.txt") << "changed";
    fs::remove(disc / "-dash");
    file(disc / "Sub" / "new", "new");
    report = verify(run);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(report["summary"].text(),
        "audit failed: 6 files matched, 1 changed, 0 can't be read, 1 "
        "missing, 1 new!"))
        << run.out;
    EXPECT_EQ(report["content"]["mismatched"].strings(), std::vector<std::string> { "X:\\com,ma.txt" });
    EXPECT_EQ(report["content"]["missing"].strings(), std::vector<std::string> { "X:\\-dash" });
    EXPECT_EQ(report["content"]["notCovered"].strings(), std::vector<std::string> { "X:\\Sub\\new" });

    // hashdeep -a -vv over the same tree, its own list left aside: "No match" for new and changed
    // files, "Known file not used" for missing and changed ones.
    ASSERT_EQ(
        sh("cd " + quoted(disc) + " && mv list.hashdeep ../list && hashdeep -l -r -a -vv -k ../list . > ../audit"), 1);
    std::istringstream audit(contentOf(m_base / "audit"));
    std::set<std::string> noMatch;
    std::set<std::string> notUsed;
    std::string matched;
    for (std::string line; std::getline(audit, line);) {
        if (line.size() > 10 && line.substr(line.size() - 10) == ": No match")
            noMatch.insert(line.substr(0, line.size() - 10));
        if (line.size() > 21 && line.substr(line.size() - 21) == ": Known file not used")
            notUsed.insert(line.substr(0, line.size() - 21));
        if (line.find("Files matched: ") != std::string::npos)
            matched = line.substr(line.find(": ") + 2);
    }
    EXPECT_EQ(matched, "6");
    EXPECT_EQ(noMatch, (std::set<std::string> { "./com,ma.txt", "./Sub/new" }));
    EXPECT_EQ(notUsed, (std::set<std::string> { "./com,ma.txt", "./-dash" }));
}

// hash --format hashdeep writes what hashdeep -a -k accepts in the scan root, names with commas,
// spaces and quotes included.
TEST_F(CliArchiveLists, HashdeepAcceptsHashdeepListsOfHash)
{
    if (!haveHashdeep())
        GTEST_SKIP() << "hashdeep is not installed";
    for (const char* name : { "a.txt", "with space.txt", "com,ma.txt", "quo\"te", "50% off" })
        file(disc / name, std::string("content of ") + name);
    file(disc / "Sub" / "b.bin", std::string(5000, 'b'));
    file(disc / "Sub" / "empty", "");
    for (const char* algorithm : { "md5", "sha1", "sha256" }) {
        const fs::path list = m_base / (std::string(algorithm) + ".hashdeep");
        const CliRun run = cli(mapped(
            { "--drive", "X", "hash", "--format", "hashdeep", "--algorithm", algorithm, "--output", list.string() }));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(sh("cd " + quoted(disc) + " && hashdeep -l -r -a -k " + quoted(list) + " . >/dev/null"), 0)
            << contentOf(list);
    }
    const CliRun refused = cli(mapped({ "--drive", "X", "hash", "--format", "hashdeep", "--algorithm", "sha512" }));
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(contains(refused.err, "--format hashdeep takes --algorithm md5, sha1 or sha256")) << refused.err;
}

// Brasero leaves .checksum.md5, .checksum.sha1 or .checksum.sha256 in the disc's root, each in
// md5sum's form with names relative to the root.
TEST_F(CliArchiveLists, BraserosListsAreFoundAndChecked)
{
    file(disc / "a.txt", "alpha");
    file(disc / "Dir" / "b.txt", "bravo");
    for (const char* tool : { "md5sum", "sha1sum", "sha256sum" }) {
        const std::string name = std::string(".checksum.") + std::string(tool).substr(0, std::string(tool).size() - 3);
        ASSERT_EQ(sh("cd " + quoted(disc) + " && rm -f .checksum.* && " + tool + " a.txt Dir/b.txt > ../l && mv ../l "
                      + name),
            0);
        CliRun run;
        JsonValue report = verify(run);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(report["content"]["checksumList"].text(), "X:\\" + name);
        EXPECT_EQ(report["content"]["ok"].integer(), 2);
        std::ofstream(disc / "a.txt") << "ALPHA";
        report = verify(run);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(report["content"]["mismatched"].strings(), std::vector<std::string> { "X:\\a.txt" });
        std::ofstream(disc / "a.txt") << "alpha";
    }
}

// A file none of whose lines is a checksum line is no damage of the disc: it says which forms
// are read, counts nothing as damaged and fails the run (status 1) as a list without a line does.
TEST_F(CliArchiveLists, AFileOfNoFormReadIsTheListsFault)
{
    file(disc / "a.txt", "alpha");
    file(disc / "SHA256SUMS", "this is\nno checksum list\nat all\n");
    CliRun run;
    const JsonValue report = verify(run);
    EXPECT_EQ(run.status, 1);
    const std::string summary = report["summary"].text();
    EXPECT_TRUE(contains(summary, "it has no errors on directory or file structure")) << summary;
    EXPECT_TRUE(contains(summary, "it is not a checksum list of a form this program reads (sha256sum")) << summary;
    EXPECT_TRUE(contains(summary, "hashdeep lists, BagIt bags)!")) << summary;
    EXPECT_EQ(report["failed"].strings(),
        (std::vector<std::string> { ".-=== No matching directory or files ===-.", "X:\\SHA256SUMS" }));
}

} // namespace
} // namespace orbitest::test
