#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace orbitest::test {

// A fresh $XDG_CONFIG_HOME for one test, removed with everything in it afterwards; the
// variable's earlier value is put back.
class TempConfig {
public:
    TempConfig()
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_oldValue = old;
        std::string pattern = (std::filesystem::temp_directory_path() / "orbitest-settings-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
    }
    ~TempConfig()
    {
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
        if (m_oldValue)
            setenv("XDG_CONFIG_HOME", m_oldValue->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    TempConfig(const TempConfig&) = delete;
    TempConfig& operator=(const TempConfig&) = delete;

    [[nodiscard]] std::filesystem::path root() const { return m_root; }
    [[nodiscard]] std::filesystem::path keyDirectory() const { return m_root / "Orbitest"; }
    [[nodiscard]] std::filesystem::path settingsFile() const { return keyDirectory() / "settings.json"; }

    // Writes the settings file with exactly these bytes.
    void writeSettings(const std::string& contents) const
    {
        std::filesystem::create_directories(keyDirectory());
        std::ofstream(settingsFile(), std::ios::binary) << contents;
    }

    // The settings file's bytes; empty when it cannot be read.
    [[nodiscard]] std::string readSettings() const
    {
        std::ifstream in(settingsFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_oldValue;
};

} // namespace orbitest::test
