/*
 * Replays a batch of list changes, in order, onto the model's own texts, wrapping each change to
 * the rows in the begin and end calls that attached views rely on. Row counts and display text are
 * answered from those same texts.
 */
#include "StringListModel.h"

namespace orbitest {

StringListModel::StringListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int StringListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_texts.size());
}

QVariant StringListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= m_texts.size()
        || role != Qt::DisplayRole)
        return {};
    const std::string_view text = m_texts.at(static_cast<std::size_t>(index.row()));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void StringListModel::apply(const ListChanges& changes)
{
    // Runs on across the whole batch: Appends of 2 and then 3 take texts 0 to 1 and 2 to 4 of
    // changes.appended.
    std::size_t nextText = 0;
    bool selectLast = false;
    for (const ListChange& change : changes.changes) {
        switch (change.kind) {
        case ListChange::Kind::Append: {
            const int first = static_cast<int>(m_texts.size());
            // The last row is inclusive: 3 texts added to 5 rows announce rows 5 to 7.
            beginInsertRows(QModelIndex(), first, first + static_cast<int>(change.value) - 1);
            for (std::size_t i = 0; i < change.value; ++i)
                m_texts.append(changes.appended[nextText++]);
            endInsertRows();
            break;
        }
        case ListChange::Kind::Remove:
            // The index counts rows as earlier changes left them; one past the end is skipped
            // without notifying views.
            if (change.value < m_texts.size()) {
                const int row = static_cast<int>(change.value);
                beginRemoveRows(QModelIndex(), row, row);
                m_texts.removeAt(change.value);
                endRemoveRows();
            }
            break;
        case ListChange::Kind::Clear:
            beginResetModel();
            m_texts.clear();
            endResetModel();
            // Drops a selection requested before the clear; a later request still counts.
            selectLast = false;
            break;
        case ListChange::Kind::SelectLast:
            selectLast = true;
            break;
        }
    }
    // Emitted at most once, after the whole batch, so receivers find the final rows.
    if (selectLast)
        emit lastRowSelected();
}

} // namespace orbitest
