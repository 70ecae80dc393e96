#pragma once

// How the window's tests reach a window's or dialog's controls: by object name, as a user finds
// them by sight, instead of through public members.

#include <QObject>
#include <QString>

#include <memory>

namespace orbitest::test {

// The control called name (its object name) of the window or dialog root. A control that is not
// there ends the test program with the name, so a renamed control cannot pass unnoticed.
template <typename Control> Control* control(const QObject* root, const char* name)
{
    auto* found = root->findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s of type %s", name, Control::staticMetaObject.className());
    return found;
}

template <typename Control, typename Owner> Control* control(const std::unique_ptr<Owner>& root, const char* name)
{
    return control<Control>(root.get(), name);
}

} // namespace orbitest::test
