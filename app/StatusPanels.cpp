/*
 * Builds a row of sunken labels once, then recomputes their geometry from the widget's current
 * size at every resize, with the last label absorbing whatever width the fixed ones leave.
 */
#include "StatusPanels.h"

#include <QLabel>

namespace orbitest {

namespace {

constexpr int PanelWidths[] = { 150, 220 };
constexpr Qt::Alignment PanelAlignments[] = { Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter };

} // namespace

StatusPanels::StatusPanels(QWidget* parent)
    : QWidget(parent)
{
    for (int i = 0; i < PanelCount; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(PanelAlignments[i]);
        label->setIndent(2);
        m_panels[static_cast<std::size_t>(i)] = label;
    }
}

void StatusPanels::setPanelText(int panel, const QString& text)
{
    // at() throws std::out_of_range for a bad index; a negative one turns into a huge unsigned
    // value and is caught too.
    m_panels.at(static_cast<std::size_t>(panel))->setText(text);
}

QString StatusPanels::panelText(int panel) const
{
    return m_panels.at(static_cast<std::size_t>(panel))->text();
}

void StatusPanels::resizeEvent(QResizeEvent*)
{
    layoutPanels();
}

void StatusPanels::layoutPanels()
{
    // Panels sit 2 pixels apart below a 2-pixel top margin, as the classic status bar draws them.
    int left = 0;
    const int top = 2;
    const int h = height() - top;
    for (int i = 0; i < PanelCount; ++i) {
        // PanelWidths has no entry for the last panel, hence the index test. At a width of 500 the
        // panels start at 0, 150 and 370 and are 148, 218 and 130 wide; at 300 the last would get
        // -70, which the max turns into 0.
        const int w = i < PanelCount - 1 ? PanelWidths[i] : width() - left;
        m_panels[static_cast<std::size_t>(i)]->setGeometry(left, top, std::max(0, w - (i < PanelCount - 1 ? 2 : 0)), h);
        left += w;
    }
}

} // namespace orbitest
