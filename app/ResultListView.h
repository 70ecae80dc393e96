#pragma once

#include <QListView>

namespace orbitest {

class ResultListModel;

// A result list: one of the engine's lists shown through a ResultListModel, one entry
// selectable at a time, rows of one height.
//
// Tooltip: the list carries a hint text and a switch that lets it show, the way the program's
// two lists have always worked: resting the pointer anywhere on the list shows the hint when
// the switch is on, whatever row lies under the pointer.
//
// userSelectionChanged is emitted for selection changes the user makes with the left mouse
// button or the keyboard, for a left click or a key press on the row already selected and as the
// focus comes to a list with a selected row (not by a popup closing); the other buttons
// never select. What the program does (selecting the last entry as the engine appends, clearing,
// removing) never raises it, so the tooltip keeps the entry the user chose last.
class ResultListView : public QListView {
    Q_OBJECT

public:
    explicit ResultListView(QWidget* parent = nullptr);

    // The model must outlive the view or be replaced first.
    void setListModel(ResultListModel* model);

    // Every row this many pixels high, whatever the font.
    void setRowHeight(int pixels);

    [[nodiscard]] const QString& hint() const { return m_hint; }
    void setHint(const QString& hint) { m_hint = hint; }
    [[nodiscard]] bool showHint() const { return m_showHint; }
    void setShowHint(bool show) { m_showHint = show; }

    // The selected entry's row, or -1.
    [[nodiscard]] int selectedRow() const;
    // The selected entry's text; empty when none is selected.
    [[nodiscard]] QString selectedText() const;

    // Selects the last row and scrolls it into view (an empty list: clears the selection),
    // without raising userSelectionChanged.
    void selectLastRow();
    // Clears the selection without raising userSelectionChanged.
    void clearSelectionQuietly();

signals:
    void userSelectionChanged();
    void userDoubleClicked();

protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Runs a base event handler with selection changes counted as the user's.
    template <typename Handler> void asUserInput(Handler&& handler);
    void selectionChangedByModel();

    QString m_hint;
    bool m_showHint = false;
    int m_userInput = 0;
};

} // namespace orbitest
