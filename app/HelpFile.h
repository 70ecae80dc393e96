#pragma once

#include <QString>

namespace orbitest {

// The program's help file: the contents page of its HTML manual.
//
// Installed, the manual lies beside the program at <bin>/../share/orbitest/manual/index.html;
// run from the build tree, the program finds it in the source tree it was built from. The first
// of these that exists wins; when neither does, the installed place is named, so the error the
// user sees says where the manual was looked for.
[[nodiscard]] QString findHelpFile(const QString& applicationDirectory);

// The help file set at start-up (empty until then).
void setHelpFile(const QString& path);
[[nodiscard]] const QString& helpFile();

} // namespace orbitest
