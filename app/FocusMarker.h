#pragma once

#include <QColor>
#include <QWidget>

namespace orbitest {

// A ring drawn around the control that has the keyboard focus, in the black margin about it: the
// directory tree and the result lists show the focus only by a thin dark frame of their own,
// which cannot be seen on the window's black, the buttons and the drive box by a dotted line of
// one pixel. The ring takes no input and covers nothing of the control itself.
class FocusMarker final : public QWidget {
public:
    // Width of the ring, and its distance from the control.
    static constexpr int Width = 2;
    static constexpr int Gap = 1;

    explicit FocusMarker(QWidget* parent);

    // Rings target (a child of the same parent); nullptr hides the ring.
    void follow(QWidget* target);
    [[nodiscard]] QWidget* target() const { return m_target; }
    [[nodiscard]] static QColor color() { return Qt::white; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_target = nullptr;
};

} // namespace orbitest
