#pragma once

#include "TempTree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace orbitest::test {

// A fresh $XDG_CONFIG_HOME for one test, removed with everything in it afterwards; the
// variable's earlier value is put back. Child processes started meanwhile inherit it, so no
// test reads or writes the settings or drives file of the user running the tests. $XDG_DATA_HOME
// goes with it (a folder "data" in it), so that no test records a run in the user's catalogue.
class TempConfig {
public:
    TempConfig()
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_oldValue = old;
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            m_oldData = old;
        setenv("XDG_CONFIG_HOME", m_folder.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (root() / "data").c_str(), 1);
    }
    ~TempConfig()
    {
        restore("XDG_CONFIG_HOME", m_oldValue);
        restore("XDG_DATA_HOME", m_oldData);
    }
    TempConfig(const TempConfig&) = delete;
    TempConfig& operator=(const TempConfig&) = delete;

    [[nodiscard]] std::filesystem::path root() const { return m_folder.root(); }
    // Where the catalogue of the runs a test makes lies.
    [[nodiscard]] std::filesystem::path catalogueFile() const { return root() / "data/Orbitest/catalogue.sqlite"; }
    [[nodiscard]] std::filesystem::path keyDirectory() const { return root() / "Orbitest"; }
    [[nodiscard]] std::filesystem::path settingsFile() const { return keyDirectory() / "settings.json"; }

    // Writes the settings file with exactly these bytes.
    void writeSettings(const std::string& contents) const
    {
        std::filesystem::create_directories(keyDirectory());
        std::ofstream(settingsFile(), std::ios::binary) << contents;
    }

    // Stores the four settings as the settings dialog would.
    void storeSettings(int turns, int wait, const std::string& drive, int mark) const
    {
        writeSettings("{\"min\": " + std::to_string(turns) + ", \"wait\": " + std::to_string(wait) + ", \"drive\": \""
            + drive + "\", \"mark\": " + std::to_string(mark) + "}");
    }

    // The settings file's bytes; empty when it cannot be read.
    [[nodiscard]] std::string readSettings() const
    {
        std::ifstream in(settingsFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    static void restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    TempTree m_folder;
    std::optional<std::string> m_oldValue;
    std::optional<std::string> m_oldData;
};

} // namespace orbitest::test
