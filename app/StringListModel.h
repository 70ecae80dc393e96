#pragma once

#include "engine/StringList.h"

#include <QAbstractListModel>

namespace orbitest {

// Shows one of the engine's lists (workListView, passedList, failedList) without copying it: the rows are
// the list's entries, read on demand, and every change the engine makes arrives through the
// list's observer as the matching model notification. Becomes the list's observer on
// construction and leaves it on destruction; the list must outlive the model.
//
// Entries are byte strings; they are shown as UTF-8, a byte sequence that is not valid UTF-8
// showing as U+FFFD.
//
// Appends and "select the last entry" are gathered and shown together when the event loop
// next runs (the walks append thousands of entries between two frames, and a view that is told
// of each one spends most of a scan on bookkeeping). flush() shows them at once; removals and
// clears are shown as they happen.
class StringListModel final : public QAbstractListModel, private ListObserver {
    Q_OBJECT

public:
    explicit StringListModel(StringList& list, QObject* parent = nullptr);
    ~StringListModel() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    [[nodiscard]] const StringList& list() const { return m_list; }

    // Shows the entries appended since the last flush and carries out a pending "select the
    // last entry". Harmless when nothing is pending.
    void flush();

signals:
    // The engine asked for its last entry to be selected and shown (on an empty list: for
    // the selection to be cleared).
    void lastRowSelected();

private:
    // The list has already changed when these arrive. The model keeps its own row count and
    // moves it between begin and end, so views asking during a change (selection and current
    // index bookkeeping) see the count the protocol promises them.
    void appended(std::size_t index) override;
    void removed(std::size_t index) override;
    void cleared() override;
    void lastSelected() override;

    void scheduleFlush();

    StringList& m_list;
    int m_rows = 0; // rows the views know of; entries past them are appended but not yet shown
    bool m_flushScheduled = false;
    bool m_selectLastPending = false;
    int m_removing = -1; // the row being removed, between beginRemoveRows and endRemoveRows
};

} // namespace orbitest
