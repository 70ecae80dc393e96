#pragma once

#include <QWidget>

#include <array>

class QLabel;

namespace orbitest {

// The status bar: three sunken panels side by side, 150 pixels centred, 220 pixels left-aligned,
// and the rest of the bar centred (the last always reaches the right edge). No size grip.
class StatusPanels : public QWidget {
    Q_OBJECT

public:
    static constexpr int PanelCount = 3;

    explicit StatusPanels(QWidget* parent = nullptr);

    void setPanelText(int panel, const QString& text);
    [[nodiscard]] QString panelText(int panel) const;
    [[nodiscard]] QLabel* panel(int index) const { return m_panels.at(static_cast<std::size_t>(index)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPanels();

    std::array<QLabel*, PanelCount> m_panels {};
};

} // namespace orbitest
