#include "ResultListView.h"

#include "ResultListModel.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace orbitest {

namespace {

class FixedRowDelegate final : public QStyledItemDelegate {
public:
    FixedRowDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_height(height)
    {
    }

    // Rows are of one size, which the view asks of its first row alone; as wide as the longest
    // entry, so the list scrolls sideways to the end of every path.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_height);
        if (const auto* model = qobject_cast<const ResultListModel*>(index.model())) {
            const int longest = option.fontMetrics.horizontalAdvance(model->longestText()) + TextMargins;
            size.setWidth(std::max(size.width(), longest));
        }
        return size;
    }

private:
    // The item's margins about its text, as the style draws them, with room to spare.
    static constexpr int TextMargins = 12;
    int m_height;
};

} // namespace

ResultListView::ResultListView(QWidget* parent)
    : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
}

void ResultListView::setListModel(ResultListModel* model)
{
    setModel(model);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ResultListView::selectionChangedByModel);
    connect(model, &ResultListModel::lastRowSelected, this, &ResultListView::selectLastRow);
}

void ResultListView::setRowHeight(int pixels)
{
    QAbstractItemDelegate* old = itemDelegate();
    setItemDelegate(new FixedRowDelegate(pixels, this));
    if (old && old->parent() == this)
        old->deleteLater();
}

int ResultListView::selectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString ResultListView::selectedText() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : model()->index(row, 0).data().toString();
}

void ResultListView::selectLastRow()
{
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0) {
        clearSelectionQuietly();
        return;
    }
    const QModelIndex last = model()->index(rows - 1, 0);
    selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
    scrollTo(last);
}

void ResultListView::clearSelectionQuietly()
{
    if (selectionModel())
        selectionModel()->clear();
}

void ResultListView::selectionChangedByModel()
{
    if (m_userInput > 0)
        emit userSelectionChanged();
}

template <typename Handler> void ResultListView::asUserInput(Handler&& handler)
{
    ++m_userInput;
    handler();
    --m_userInput;
}

bool ResultListView::viewportEvent(QEvent* event)
{
    // The hint belongs to the list, not to the row under the pointer.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (m_showHint && !m_hint.isEmpty())
            QToolTip::showText(help->globalPos(), m_hint, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

void ResultListView::mousePressEvent(QMouseEvent* event)
{
    // Only the left button selects. A right-click opens the list's counters and leaves the
    // selection, and so the tooltip, as the user chose it.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const int before = selectedRow();
    asUserInput([&] { QListView::mousePressEvent(event); });
    // A click on the row that was selected already (the program selects the last entry as it
    // appends) changes nothing, but the user has chosen that row all the same.
    if (before >= 0 && selectedRow() == before && indexAt(event->position().toPoint()).row() == before)
        emit userSelectionChanged();
}

void ResultListView::mouseMoveEvent(QMouseEvent* event)
{
    asUserInput([&] { QListView::mouseMoveEvent(event); });
}

void ResultListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    asUserInput([&] { QListView::mouseReleaseEvent(event); });
}

void ResultListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    asUserInput([&] { QListView::mouseDoubleClickEvent(event); });
    emit userDoubleClicked();
}

void ResultListView::keyPressEvent(QKeyEvent* event)
{
    const int before = selectedRow();
    asUserInput([&] { QListView::keyPressEvent(event); });
    // A key that leaves the selection where it was (Home on the first row) has still chosen it.
    if (before >= 0 && selectedRow() == before)
        emit userSelectionChanged();
}

void ResultListView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // Tabbing into the list chooses the entry selected in it, as a click on it would.
    if (selectedRow() >= 0 && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit userSelectionChanged();
}

} // namespace orbitest
