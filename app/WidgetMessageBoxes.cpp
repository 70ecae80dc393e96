#include "WidgetMessageBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace orbitest {

namespace {

// What a title bar takes besides its title: the window's icon, three buttons and margins.
constexpr int TitleBarRoom = 180;

QMessageBox::StandardButton runBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
    const std::string& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // The summaries separate their lines with CR LF; a label wants LF alone. Plain text always:
    // a file name may look like markup.
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(icon, title, shown, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // A box sizes itself to its text; a short one ("I/O error 5.") would cut its own title
    // beside the window manager's buttons. A strut across the bottom keeps it wide enough.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int titleWidth
            = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) + TitleBarRoom;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
            grid->columnCount());
    }
    box.setDefaultButton(defaultButton);
    if (buttons.testFlag(QMessageBox::No))
        box.setEscapeButton(QMessageBox::No);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void WidgetMessageBoxes::plain(const std::string& text)
{
    runBox(m_parent, QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool WidgetMessageBoxes::confirm(const std::string& text)
{
    return runBox(m_parent, QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::Yes)
        == QMessageBox::Yes;
}

void WidgetMessageBoxes::information(const std::string& text)
{
    runBox(m_parent, QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void WidgetMessageBoxes::errorReport(const std::string& text)
{
    runBox(m_parent, QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxRelay::plain(const std::string& text)
{
    if (!m_cancelAll)
        m_target->plain(text);
}

bool MessageBoxRelay::confirm(const std::string& text)
{
    return !m_cancelAll && m_target->confirm(text);
}

void MessageBoxRelay::information(const std::string& text)
{
    if (!m_cancelAll)
        m_target->information(text);
}

void MessageBoxRelay::errorReport(const std::string& text)
{
    if (!m_cancelAll)
        m_target->errorReport(text);
}

} // namespace orbitest
