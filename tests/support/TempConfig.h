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
// test reads or writes the settings or drives file of the user running the tests.
class TempConfig {
public:
    TempConfig()
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_oldValue = old;
        setenv("XDG_CONFIG_HOME", m_folder.path().c_str(), 1);
    }
    ~TempConfig()
    {
        if (m_oldValue)
            setenv("XDG_CONFIG_HOME", m_oldValue->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    TempConfig(const TempConfig&) = delete;
    TempConfig& operator=(const TempConfig&) = delete;

    [[nodiscard]] std::filesystem::path root() const { return m_folder.root(); }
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
    TempTree m_folder;
    std::optional<std::string> m_oldValue;
};

} // namespace orbitest::test
