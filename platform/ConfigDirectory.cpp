/*
 * Builds the config paths from the environment and the password database, passing an empty string
 * up through each step so that a missing home does not turn into a path such as "/.config".
 */
#include "ConfigDirectory.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace orbitest {

namespace {

std::string homeDirectory()
{
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

} // namespace

std::string userConfigDirectory()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return config;
    const std::string home = homeDirectory();
    return home.empty() ? std::string() : home + "/.config";
}

std::string orbitestConfigDirectory()
{
    const std::string config = userConfigDirectory();
    return config.empty() ? std::string() : config + "/Orbitest";
}

} // namespace orbitest
