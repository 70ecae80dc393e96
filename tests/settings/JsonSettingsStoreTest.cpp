#include "support/TempConfig.h"

#include "settings/SettingsError.h"
#include "settings/json/JsonSettingsStore.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace orbitest {
namespace {

using test::TempConfig;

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
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    setenv("HOME", config.root().c_str(), 1);
    EXPECT_EQ(settingsKeyDirectory(), (config.root() / ".config" / "Orbitest").string());
    setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(JsonSettingsStoreTest, KeyExistsOnlyForAReadableWritableRegularFile)
{
    JsonSettingsStore store;
    EXPECT_FALSE(store.keyExists());
    std::filesystem::create_directories(config.keyDirectory());
    EXPECT_FALSE(store.keyExists()) << "the folder alone holds no values";

    ASSERT_EQ(mkfifo(config.settingsFile().c_str(), 0600), 0);
    EXPECT_FALSE(store.keyExists()) << "a FIFO could hang the load";
    std::filesystem::remove(config.settingsFile());

    std::filesystem::create_directory(config.settingsFile());
    EXPECT_FALSE(store.keyExists());
    std::filesystem::remove(config.settingsFile());

    config.writeSettings("{}");
    EXPECT_TRUE(store.keyExists());
}

TEST_F(JsonSettingsStoreTest, ReadsAnswerFromTheFileAsOpened)
{
    config.writeSettings(R"({"min": 4, "drive": "E"})");
    JsonSettingsStore store;
    ASSERT_TRUE(store.openKey());
    config.writeSettings(R"({"min": 5})");
    EXPECT_EQ(store.readInteger("min"), 4);
    EXPECT_EQ(store.readString("drive"), "E");
    EXPECT_EQ(store.readString("absent"), "");
    store.closeKey();
    EXPECT_THROW((void)store.readInteger("min"), SettingsError) << "a closed key has no values";
}

TEST_F(JsonSettingsStoreTest, AKeyThatCannotBeOpenedHasNoValues)
{
    JsonSettingsStore store;
    EXPECT_FALSE(store.openKey());
    try {
        (void)store.readInteger("min");
        FAIL();
    } catch (const SettingsError& error) {
        EXPECT_STREQ(error.what(), "Failed to get data for 'min'");
    }
    EXPECT_EQ(store.readString("drive"), "");
}

TEST_F(JsonSettingsStoreTest, WritesCreateTheKeyAndKeepOtherMembers)
{
    JsonSettingsStore store;
    ASSERT_TRUE(store.createKey());
    store.writeInteger("min", 4);
    store.writeString("drive", "E");
    std::string contents = config.readSettings();
    QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(contents)).object();
    EXPECT_EQ(object.value("min").toInt(), 4);
    EXPECT_EQ(object.value("drive").toString(), "E");

    config.writeSettings(R"({"comment": "kept", "min": 1})");
    store.writeBool("mark", true);
    object = QJsonDocument::fromJson(QByteArray::fromStdString(config.readSettings())).object();
    EXPECT_EQ(object.value("comment").toString(), "kept");
    EXPECT_EQ(object.value("min").toInt(), 1);
    EXPECT_EQ(object.value("mark").toInt(), 1);
}

TEST_F(JsonSettingsStoreTest, AWriteReplacesAFileThatIsNotAnObject)
{
    config.writeSettings("garbage");
    JsonSettingsStore store;
    store.writeInteger("wait", 2147483647);
    ASSERT_TRUE(store.openKey());
    EXPECT_EQ(store.readInteger("wait"), 2147483647);
}

TEST_F(JsonSettingsStoreTest, AWriteThatCannotReplaceTheFileFailsNamingTheValue)
{
    std::filesystem::create_directories(config.settingsFile());
    JsonSettingsStore store;
    store.createKey();
    try {
        store.writeString("drive", "E");
        FAIL();
    } catch (const SettingsError& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'drive'");
    }
    EXPECT_TRUE(std::filesystem::is_directory(config.settingsFile()));
}

} // namespace
} // namespace orbitest
