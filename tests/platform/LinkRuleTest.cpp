// Links, FIFOs and devices on a disc: nothing is ever opened outside the drive. One table of
// entries on a real temporary tree, opened through every way the file system has: with and
// without the listing's knowledge of the entry, by the kernel (openat2) and by the walk used where
// openat2 is missing.
#include "TreeTest.h"

#include "platform/DriveRoot.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

namespace orbitest::test {
namespace {

// What an open of the entry must give: an OpenedAs kind, or nothing (nullptr).
enum class Found { File, LinkNotFollowed, LinkToDirectory, NotOpened, Nothing };

const char* foundName(Found found)
{
    switch (found) {
    case Found::File:
        return "File";
    case Found::LinkNotFollowed:
        return "LinkNotFollowed";
    case Found::LinkToDirectory:
        return "LinkToDirectory";
    case Found::NotOpened:
        return "NotOpened";
    case Found::Nothing:
        return "Nothing";
    }
    return "?";
}

Found foundOf(const std::unique_ptr<OpenFile>& file)
{
    if (!file)
        return Found::Nothing;
    switch (file->openedAs()) {
    case OpenedAs::File:
        return Found::File;
    case OpenedAs::LinkNotFollowed:
        return Found::LinkNotFollowed;
    case OpenedAs::LinkToDirectory:
        return Found::LinkToDirectory;
    case OpenedAs::NotOpened:
        return Found::NotOpened;
    }
    return Found::Nothing;
}

const std::string FileBytes = patternBytes(3000, 1);
const std::string InnerBytes = "inner file on the disc";
const std::string SecretBytes = "a secret outside the disc";

struct LinkCase {
    const char* title;
    const char* entry; // below X:\, Windows form
    Found found;
    const std::string* content = nullptr; // what a File reads
    bool listable = true; // its directory can be listed
};

// How the entry is opened.
enum class Way {
    Kernel, // openat2, the path alone
    KernelListed, // openat2, right after the listing delivered the entry
    Walk, // the walk, the path alone
    WalkListed, // the walk, right after the listing delivered the entry
};

const char* wayName(Way way)
{
    switch (way) {
    case Way::Kernel:
        return "Kernel";
    case Way::KernelListed:
        return "KernelListed";
    case Way::Walk:
        return "Walk";
    case Way::WalkListed:
        return "WalkListed";
    }
    return "?";
}

// Every case of the table on one tree: X: is tree/disc, beside it tree/outside holds what no
// open may reach.
class LinkRuleTest : public TreeTest, public ::testing::WithParamInterface<std::tuple<LinkCase, Way>> {
protected:
    void SetUp() override
    {
        tree.file("outside/secret.txt", SecretBytes);
        tree.file("disc/file.txt", FileBytes).file("disc/sub/inner.txt", InnerBytes);
        // Off the drive: absolute targets, ".." above the root, /proc's magic links.
        tree.link("disc/toSecretAbsolute", tree.path("outside/secret.txt"));
        tree.link("disc/toSecretRelative", "../outside/secret.txt");
        tree.link("disc/toPasswd", "/etc/passwd");
        tree.link("disc/toEnviron", "/proc/self/environ");
        tree.link("disc/toZero", "/dev/zero");
        tree.link("disc/up", "..");
        tree.link("disc/sub/twoUp", "../../outside/secret.txt");
        tree.link("disc/toOutsideDirectory", "../outside");
        tree.link("disc/sub/toOwnRoot", tree.path("disc/file.txt")); // on the drive, but absolute
        // On the drive.
        tree.link("disc/sub/toFileAbove", "../file.txt");
        tree.link("disc/chain1", "chain2").link("disc/chain2", "sub/chain3").link("disc/sub/chain3", "../file.txt");
        tree.link("disc/toSub", "sub").link("disc/debian", ".");
        tree.link("disc/sub/downAndUp", "../sub/./inner.txt");
        // Broken.
        tree.link("disc/dangling", "nowhere");
        tree.link("disc/loop1", "loop2").link("disc/loop2", "loop1");
        // Not to be opened.
        ASSERT_EQ(::mkfifo(tree.path("disc/fifo").c_str(), 0644), 0);
        tree.link("disc/toFifo", "fifo");
        makeSocket(tree.path("disc/socket"));
        // A device node needs CAP_MKNOD; without it the case is skipped.
        m_haveDevice = ::mknod(tree.path("disc/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        m_kernel = DriveRoot::kernelResolution();
    }
    void TearDown() override { DriveRoot::setKernelResolution(m_kernel); }

    static void makeSocket(const std::string& path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
        ::close(fd);
    }

    bool m_haveDevice = false;
    bool m_kernel = true;
};

std::string readAll(OpenFile& file)
{
    std::string content;
    char block[2048];
    std::int64_t count = 0;
    while ((count = file.read(block, sizeof block)) > 0)
        content.append(block, static_cast<std::size_t>(count));
    EXPECT_EQ(count, 0);
    return content;
}

// Lists the directory of entry until the listing delivers entry's name; false when it never does.
bool listUntil(FileSystem& fs, ListedEntry& rec, const std::string& entry)
{
    const std::size_t cut = entry.rfind('\\');
    const std::string name = entry.substr(cut + 1);
    int code = fs.listFirst(entry.substr(0, cut + 1) + "*.*", rec);
    while (code == 0 && rec.name != name)
        code = fs.listNext(rec);
    return code == 0;
}

TEST_P(LinkRuleTest, OpensOnlyWhatIsOnTheDrive)
{
    const auto& [c, way] = GetParam();
    if (std::string_view(c.entry) == "null" && !m_haveDevice) {
        GTEST_SKIP() << "no device node: mknod needs CAP_MKNOD";
    }
    DriveRoot::setKernelResolution(way == Way::Kernel || way == Way::KernelListed);
    auto fs = fileSystem("disc");
    const std::string entry = std::string("X:\\") + c.entry;
    ListedEntry rec;
    if (way == Way::KernelListed || way == Way::WalkListed) {
        ASSERT_EQ(listUntil(fs, rec, entry), c.listable) << entry;
    }

    auto file = fs.openRead(entry);
    ASSERT_EQ(foundName(foundOf(file)), std::string(foundName(c.found)));
    if (!file)
        return;
    if (c.found == Found::File) {
        EXPECT_EQ(file->size(), static_cast<std::int64_t>(c.content->size()));
        EXPECT_EQ(readAll(*file), *c.content);
    } else {
        // Nothing was opened: nothing to read, nothing to close.
        EXPECT_EQ(file->size(), 0);
        char block[16];
        EXPECT_EQ(file->read(block, sizeof block), -1);
    }
    EXPECT_TRUE(file->close());
    fs.listClose(rec);
}

INSTANTIATE_TEST_SUITE_P(Entries, LinkRuleTest,
    ::testing::Combine(
        ::testing::Values(LinkCase { "PlainFile", "file.txt", Found::File, &FileBytes },
            LinkCase { "FileInSubdirectory", "sub\\inner.txt", Found::File, &InnerBytes },
            LinkCase { "AbsoluteLinkOutside", "toSecretAbsolute", Found::LinkNotFollowed },
            LinkCase { "RelativeLinkOutside", "toSecretRelative", Found::LinkNotFollowed },
            LinkCase { "LinkToEtcPasswd", "toPasswd", Found::LinkNotFollowed },
            LinkCase { "LinkToProcEnviron", "toEnviron", Found::LinkNotFollowed },
            LinkCase { "LinkToDevZero", "toZero", Found::LinkNotFollowed },
            LinkCase { "LinkToParentOfRoot", "up", Found::LinkNotFollowed },
            LinkCase { "TwoUpFromSubdirectory", "sub\\twoUp", Found::LinkNotFollowed },
            LinkCase { "ThroughLinkToOutsideDirectory", "toOutsideDirectory\\secret.txt", Found::LinkNotFollowed,
                nullptr, false },
            LinkCase { "AbsoluteLinkToOwnDrive", "sub\\toOwnRoot", Found::LinkNotFollowed },
            LinkCase { "LinkToFileAbove", "sub\\toFileAbove", Found::File, &FileBytes },
            LinkCase { "ChainOfLinksOnTheDrive", "chain1", Found::File, &FileBytes },
            LinkCase { "DownAndUpAgain", "sub\\downAndUp", Found::File, &InnerBytes },
            LinkCase { "ThroughLinkToDirectoryOnTheDrive", "toSub\\inner.txt", Found::File, &InnerBytes },
            LinkCase { "LinkToDirectory", "toSub", Found::LinkToDirectory },
            LinkCase { "DebianLinkToItsOwnDirectory", "debian", Found::LinkToDirectory },
            LinkCase { "DanglingLink", "dangling", Found::Nothing },
            LinkCase { "LoopOfLinks", "loop1", Found::Nothing }, LinkCase { "Fifo", "fifo", Found::NotOpened },
            LinkCase { "LinkToFifo", "toFifo", Found::NotOpened }, LinkCase { "Socket", "socket", Found::NotOpened },
            LinkCase { "CharacterDevice", "null", Found::NotOpened }),
        ::testing::Values(Way::Kernel, Way::KernelListed, Way::Walk, Way::WalkListed)),
    [](const auto& item) {
        return std::string(std::get<0>(item.param).title) + "_" + wayName(std::get<1>(item.param));
    });

TEST_F(LinkRuleTest, DirectoryIsNoFile)
{
    auto fs = fileSystem("disc");
    EXPECT_EQ(fs.openRead("X:\\sub"), nullptr);
}

// A directory reached through a link that leaves the drive is not listed either: its files would
// be opened relative to it.
TEST_F(LinkRuleTest, DirectoryThroughLinkOutsideIsNotListed)
{
    for (const bool kernel : { true, false }) {
        SCOPED_TRACE(kernel ? "kernel" : "walk");
        DriveRoot::setKernelResolution(kernel);
        auto fs = fileSystem("disc");
        EXPECT_EQ(listAll(fs, "X:\\toOutsideDirectory\\*.*").endCode, WinError::PathNotFound);
        EXPECT_EQ(listAll(fs, "X:\\up\\*.*").endCode, WinError::PathNotFound);
        EXPECT_EQ(listAll(fs, "X:\\toSub\\*.*").endCode, WinError::NoMoreFiles) << "a link on the drive is listed";
    }
}

// On the drive that is the whole file system ("/", drive C:) every absolute target is on the
// drive: there links resolve as they do without the rule, except through /proc's magic links.
TEST_F(LinkRuleTest, OnTheWholeFileSystemAbsoluteTargetsAreOnTheDrive)
{
    tree.link("disc/absolute", tree.path("disc/file.txt"));
    for (const bool kernel : { true, false }) {
        SCOPED_TRACE(kernel ? "kernel" : "walk");
        DriveRoot::setKernelResolution(kernel);
        DriveSources sources;
        sources.codeMappings.push_back({ 'Y', "/" });
        LinuxFileSystem fs(DriveTable::build(std::move(sources)));
        const std::string below = tree.path("disc").substr(1);
        std::string windows = "Y:\\";
        for (const char ch : below)
            windows += ch == '/' ? '\\' : ch;

        auto file = fs.openRead(windows + "\\absolute");
        ASSERT_EQ(foundName(foundOf(file)), std::string("File"));
        EXPECT_EQ(readAll(*file), FileBytes);
        EXPECT_EQ(foundName(foundOf(fs.openRead(windows + "\\up"))), std::string("LinkToDirectory"));
        EXPECT_EQ(foundName(foundOf(fs.openRead(windows + "\\toPasswd"))), std::string("File"));
        if (kernel) { // the walk takes what a magic link says as a path to its target
            EXPECT_EQ(foundName(foundOf(fs.openRead("Y:\\proc\\self\\fd\\0"))), std::string("LinkNotFollowed"));
        }
    }
}

} // namespace
} // namespace orbitest::test
