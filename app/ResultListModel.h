#pragma once

#include "engine/PackedTexts.h"
#include "session/ScanUpdate.h"

#include <QAbstractListModel>

namespace orbitest {

// One of the two shown result lists: the window's own copy of the engine's pass or fail list,
// kept up to date from the changes the command's worker publishes, so the window never reads a
// list the worker is writing. The copy shares the entries' bytes with the engine's list
// (PackedTexts): what it adds of its own is a slot of 8 bytes an entry.
//
// Entries are byte strings; they are shown as UTF-8, a byte sequence that is not valid UTF-8
// showing as U+FFFD.
class ResultListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ResultListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Makes the changes, in order: a run of appends arrives in the views as one insertion, a
    // removal and a clear as they are. A "select the last entry" is passed on once, after all.
    void apply(const ListChanges& changes);

    [[nodiscard]] std::size_t count() const { return m_texts.size(); }
    [[nodiscard]] std::string_view at(std::size_t row) const { return m_texts.at(row); }
    // The longest entry of the list (by its bytes): what the views measure for how wide a row must
    // scroll.
    [[nodiscard]] QString longestText() const;

signals:
    // The engine asked for its last entry to be selected and shown (on an empty list: for
    // the selection to be cleared).
    void lastRowSelected();

private:
    // The row of the longest entry left, after the longest one was removed.
    std::size_t relocateLongest();

    PackedTexts m_texts;
    std::size_t m_longest = 0; // the row of the longest entry, while m_longestSize > 0
    std::size_t m_longestSize = 0;
};

} // namespace orbitest
