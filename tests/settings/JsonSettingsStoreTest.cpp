/*
 * Exercises the JSON settings store against real files in a temporary configuration directory. A
 * test puts a file, folder, link, device or FIFO at the settings path, lets a store open, read or
 * write it, and then compares the outcome with the raw file text or with the node itself. Reads
 * answer from what the last open took in, while a write goes to the file by itself and needs no
 * open before it. A value that cannot be had or kept is reported as a SettingsError naming it,
 * except for strings, which read as empty.
 */
#include "support/AsNobody.h"
#include "support/TempConfig.h"

#include "platform/ConfigDirectory.h"
#include "settings/SettingsError.h"
#include "settings/json/JsonSettingsStore.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace orbitest {
namespace {

using test::TempConfig;

// GoogleTest builds a new fixture object for every test, so each one starts with its own
// TempConfig.
class JsonSettingsStoreTest : public testing::Test {
protected:
    TempConfig config;
};

TEST_F(JsonSettingsStoreTest, KeyIsTheOrbitestFolderInTheConfigDirectory)
{
    EXPECT_EQ(userConfigDirectory(), config.root().string());
    EXPECT_EQ(JsonSettingsStore().filePath(), config.settingsFile().string());
}

TEST_F(JsonSettingsStoreTest, RelativeConfigHomeFallsBackToTheHomeDirectory)
{
    // Copied into a string before setenv below, which may invalidate the pointer getenv returned.
    // The test for null is needed because a std::string cannot be built from a null pointer.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    setenv("HOME", config.root().c_str(), 1);
    EXPECT_EQ(orbitestConfigDirectory(), (config.root() / ".config" / "Orbitest").string());
    setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(JsonSettingsStoreTest, KeyExistsOnlyForAReadableRegularFile)
{
    // One store is asked again after each change on disk, so fileExists has to look at the path on
    // every call and not remember an earlier answer.
    JsonSettingsStore store;
    EXPECT_FALSE(store.fileExists());
    std::filesystem::create_directories(config.keyDirectory());
    EXPECT_FALSE(store.fileExists()) << "the folder alone holds no values";

    // Needs the folder made above. Each node is removed again before the next one takes the same
    // name.
    ASSERT_EQ(mkfifo(config.settingsFile().c_str(), 0600), 0);
    EXPECT_FALSE(store.fileExists()) << "a FIFO could hang the load";
    std::filesystem::remove(config.settingsFile());

    std::filesystem::create_directory(config.settingsFile());
    EXPECT_FALSE(store.fileExists());
    std::filesystem::remove(config.settingsFile());

    config.writeSettings("{}");
    EXPECT_TRUE(store.fileExists());
}

// Readable is enough to load: settings the user may not change (a store made read-only, or
// one kept by an administrator) still hold, and only a write fails, naming its value.
TEST_F(JsonSettingsStoreTest, AStoreThatCanOnlyBeReadLoadsAndAWriteFails)
{
    namespace fs = std::filesystem;
    // Written first, because the modes set below take away the right to write.
    config.writeSettings(R"({"min": 4, "wait": 2, "drive": "E", "mark": 1})");
    // Others need to read and pass through the root (0755) to reach the folder (0555) and the file
    // (0444) when the store runs as another user.
    fs::permissions(config.root(),
        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
            | fs::perms::others_exec);
    fs::permissions(config.settingsFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(config.keyDirectory(),
        fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec
            | fs::perms::others_read | fs::perms::others_exec);
    const std::string key = config.keyDirectory().string();
    // Permission bits do not hold root back, so the store is used as an unprivileged user. The
    // outcomes come back as numbers, 1 for as expected, and are asserted afterwards in the test
    // body.
    const test::NobodyRun run = test::runAsNobody([key] {
        JsonSettingsStore store(key);
        // A braced list is evaluated from left to right, so fileExists is asked before the open.
        // The open also has to come before the reads on the next line, which answer from it.
        std::vector<long> results { store.fileExists(), store.openForReading() };
        results.push_back(store.readString("drive") == "E" && store.readInteger("mark") == 1);
        try {
            store.writeString("drive", "F");
            results.push_back(0);
        } catch (const SettingsError& error) {
            results.push_back(std::string(error.what()) == "Failed to set data for 'drive'");
        }
        return results;
    });
    // Also where the folder would let the file be replaced: a file its user may not write is not
    // written behind their back.
    fs::permissions(config.keyDirectory(), fs::perms::all);
    // Renaming a new file over an old one needs write permission on the folder only. With the
    // folder open to all and the file still 0444, only a store that heeds the file's own mode
    // refuses here.
    const test::NobodyRun replace = test::runAsNobody([key] {
        JsonSettingsStore store(key);
        try {
            store.writeString("drive", "F");
        } catch (const SettingsError&) {
            return std::vector<long> { 1 };
        }
        return std::vector<long> { 0 };
    });
    // Put back before the skip and the ASSERT below, since either one leaves the test at once.
    fs::permissions(config.keyDirectory(), fs::perms::owner_all);
    if (!run.skipReason.empty())
        GTEST_SKIP() << run.skipReason;
    ASSERT_EQ(run.failure, "");
    EXPECT_EQ(run.results, (std::vector<long> { 1, 1, 1, 1 })) << "fileExists, openForReading, read, write fails";
    EXPECT_EQ(replace.results, (std::vector<long> { 1 })) << replace.failure;
    // Neither of the two refused writes changed the drive from E to F.
    EXPECT_NE(config.readSettings().find("\"drive\": \"E\""), std::string::npos);
}

TEST_F(JsonSettingsStoreTest, ReadsAnswerFromTheFileAsOpened)
{
    config.writeSettings(R"({"min": 4, "drive": "E"})");
    JsonSettingsStore store;
    ASSERT_TRUE(store.openForReading());
    // The file on disk now has min 5 and no drive, yet the open store still answers 4 and E. A
    // store that read the file at each call would fail both checks.
    config.writeSettings(R"({"min": 5})");
    EXPECT_EQ(store.readInteger("min"), 4);
    EXPECT_EQ(store.readString("drive"), "E");
    EXPECT_EQ(store.readString("absent"), "");
    store.close();
    EXPECT_THROW((void)store.readInteger("min"), SettingsError) << "a closed key has no values";
}

TEST_F(JsonSettingsStoreTest, AKeyThatCannotBeOpenedHasNoValues)
{
    JsonSettingsStore store;
    EXPECT_FALSE(store.openForReading());
    // FAIL returns from the test instead of throwing, so the catch below sees only what the read
    // throws.
    try {
        (void)store.readInteger("min");
        FAIL();
    } catch (const SettingsError& error) {
        EXPECT_STREQ(error.what(), "Failed to get data for 'min'");
    }
    // A missing string is an empty one, whereas a missing integer throws, as there is no number to
    // stand for "none".
    EXPECT_EQ(store.readString("drive"), "");
}

TEST_F(JsonSettingsStoreTest, WritesCreateTheKeyAndKeepOtherMembers)
{
    JsonSettingsStore store;
    ASSERT_TRUE(store.openForWriting());
    // The folder does not exist yet, so this first write has to create it. The second write must
    // then keep min beside drive.
    store.writeInteger("min", 4);
    store.writeString("drive", "E");
    std::string contents = config.readSettings();
    QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(contents)).object();
    EXPECT_EQ(object.value("min").toInt(), 4);
    EXPECT_EQ(object.value("drive").toString(), "E");

    // Changed behind the store's back. The next write has to start from the file as it is now:
    // built on what the store wrote before, min would be 4 and the comment would be gone.
    config.writeSettings(R"({"comment": "kept", "min": 1})");
    store.writeBool("mark", true);
    object = QJsonDocument::fromJson(QByteArray::fromStdString(config.readSettings())).object();
    EXPECT_EQ(object.value("comment").toString(), "kept");
    EXPECT_EQ(object.value("min").toInt(), 1);
    // Booleans are stored as the number 1 or 0. A JSON true would make toInt return 0.
    EXPECT_EQ(object.value("mark").toInt(), 1);
}

TEST_F(JsonSettingsStoreTest, AWriteReplacesAFileThatIsNotAnObject)
{
    config.writeSettings("garbage");
    JsonSettingsStore store;
    // The largest 32-bit signed integer has to come back exactly. There is no openForWriting call
    // before this write.
    store.writeInteger("wait", 2147483647);
    ASSERT_TRUE(store.openForReading());
    EXPECT_EQ(store.readInteger("wait"), 2147483647);
}

TEST_F(JsonSettingsStoreTest, AWriteThatCannotReplaceTheFileFailsNamingTheValue)
{
    // Makes a directory with the settings file's own name, which a file cannot be renamed over.
    std::filesystem::create_directories(config.settingsFile());
    JsonSettingsStore store;
    store.openForWriting();
    try {
        store.writeString("drive", "E");
        FAIL();
    } catch (const SettingsError& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'drive'");
    }
    EXPECT_TRUE(std::filesystem::is_directory(config.settingsFile()));
}

// What stands at settings.json when it is not a settings file; the lstat of it, to tell that it
// was left alone.
struct OddSettingsFile {
    // Serves both as the suffix of the test's name and as the text printed for a failing case.
    std::string name;
    // Puts it in place in config; false when the system does not let the test (no root).
    std::function<bool(const TempConfig&)> make;
    bool writes = false; // a link to a settings file: the write goes to the file linked to
};

// GoogleTest finds this by argument lookup and prints the name instead of the bytes of the struct.
void PrintTo(const OddSettingsFile& c, std::ostream* os)
{
    *os << c.name;
}

// Looks at the link itself and not at its target, so a link replaced by a regular file shows up as
// a change.
struct stat lstatOf(const std::filesystem::path& path)
{
    struct stat st { };
    ::lstat(path.c_str(), &st);
    return st;
}

class OddSettingsFiles : public JsonSettingsStoreTest, public ::testing::WithParamInterface<OddSettingsFile> { };

// Anything but a regular file of at most 1 MiB is never read, neither by the load nor by a
// write, and a write leaves it as it is.
TEST_P(OddSettingsFiles, AreLeftAloneAndAWriteFails)
{
    std::filesystem::create_directories(config.keyDirectory());
    if (!GetParam().make(config))
        GTEST_SKIP() << "device nodes need root";
    const struct stat before = lstatOf(config.settingsFile());
    JsonSettingsStore store;
    // The link to a settings file is the one kind where both the write and the load must succeed.
    if (GetParam().writes) {
        store.writeString("drive", "E");
        EXPECT_TRUE(store.openForReading());
        EXPECT_EQ(store.readString("drive"), "E");
    } else {
        EXPECT_FALSE(store.openForReading());
        try {
            store.writeString("drive", "E");
            ADD_FAILURE() << "the write went through";
        } catch (const SettingsError& error) {
            EXPECT_STREQ(error.what(), "Failed to set data for 'drive'");
        }
    }
    const struct stat after = lstatOf(config.settingsFile());
    // A file renamed into place would bring its own inode number. For a link, the size is the
    // length of the target's path, so it stays the same although the file linked to grows.
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
}

// A node that reads like /dev/null, made in the test's own folder.
bool makeNullDevice(const std::filesystem::path& path)
{
    return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddSettingsFiles,
    ::testing::Values(
        OddSettingsFile { "ADevice", [](const TempConfig& c) { return makeNullDevice(c.settingsFile()); } },
        OddSettingsFile { "ALinkToADevice",
            [](const TempConfig& c) {
                // The target need not exist when the link is made; the next line creates it.
                std::filesystem::create_symlink(c.root() / "null", c.settingsFile());
                return makeNullDevice(c.root() / "null");
            } },
        OddSettingsFile { "AFileOverOneMiB",
            [](const TempConfig& c) {
                // 1048576 spaces and two braces make 1048578 bytes, two over the limit. Leading
                // spaces are valid JSON, so the size alone is the reason to refuse the file.
                c.writeSettings(std::string(std::size_t { 1 } << 20, ' ') + "{}");
                return true;
            } },
        OddSettingsFile { "ALinkToAFileOverOneMiB",
            [](const TempConfig& c) {
                // The link itself is only a few bytes long, so the store has to measure the file
                // behind it.
                std::ofstream(c.root() / "large.json") << std::string(std::size_t { 1 } << 20, ' ') << "{}";
                std::filesystem::create_symlink(c.root() / "large.json", c.settingsFile());
                return true;
            } },
        OddSettingsFile { "ALinkToASettingsFile",
            [](const TempConfig& c) {
                std::ofstream(c.root() / "kept.json") << R"({"min": 3})";
                std::filesystem::create_symlink(c.root() / "kept.json", c.settingsFile());
                return true;
            },
            true }),
    [](const auto& item) { return item.param.name; });

// A FIFO in its place would hang a write that opened it for reading.
TEST_F(JsonSettingsStoreTest, AWriteNeverWaitsOnAFifo)
{
    std::filesystem::create_directories(config.keyDirectory());
    const std::string fifo = config.settingsFile().string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Should the store open it, a writer arrives and closes at once, so the test ends either way.
    std::thread writer([fifo] {
        // Blocks until someone opens the FIFO for reading.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    });
    JsonSettingsStore store;
    // An expectation that goes on after a failure: leaving the test here would destroy a thread
    // not yet joined, which ends the whole program.
    EXPECT_THROW(store.writeString("drive", "E"), SettingsError);
    // A non-blocking open for reading succeeds without a writer. It must come before the join,
    // which would otherwise wait forever for the writer's open, and it stays open until the writer
    // is done.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK); // lets the writer go
    writer.join();
    ::close(reader);
    EXPECT_TRUE(std::filesystem::is_fifo(config.settingsFile()));
}

} // namespace
} // namespace orbitest
