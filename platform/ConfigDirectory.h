#pragma once

#include <string>

namespace orbitest {

// The user's config directory: $XDG_CONFIG_HOME when it is set to an absolute path (a relative
// one is ignored, as the XDG base directory rules say), else ~/.config (the home directory from
// $HOME, else from the password database). Empty when no home directory can be found.
[[nodiscard]] std::string userConfigDirectory();

// Orbitest's folder in it, userConfigDirectory() + "/Orbitest": the settings and the drives file
// live there. Empty when userConfigDirectory() is.
[[nodiscard]] std::string orbitestConfigDirectory();

} // namespace orbitest
