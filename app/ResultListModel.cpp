/*
 * Keeps a packed copy of a result list in step by replaying batches of changes, and hands its rows
 * to the views as text. Entries change only in apply, which brackets each change with the begin
 * and end calls that keep the views' indexes right. Beside the entries it tracks the row and size
 * of the longest, so longestText needs no search.
 */
#include "ResultListModel.h"

namespace orbitest {

ResultListModel::ResultListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ResultListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invalid root index has rows below it.
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_texts.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= m_texts.size()
        || role != Qt::DisplayRole)
        return {};
    const std::string_view text = m_texts.at(static_cast<std::size_t>(index.row()));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ResultListModel::longestText() const
{
    // Size 0 means an empty list or one holding only empty entries.
    if (m_longestSize == 0 || m_longest >= m_texts.size())
        return {};
    const std::string_view text = m_texts.at(m_longest);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::size_t ResultListModel::relocateLongest()
{
    // The longest entry itself went: the longest that is left takes its place.
    std::size_t row = 0;
    m_longestSize = 0;
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        // Strictly greater, so the first of equally long entries wins, as in apply.
        if (m_texts.at(i).size() > m_longestSize) {
            m_longestSize = m_texts.at(i).size();
            row = i;
        }
    }
    return row;
}

void ResultListModel::apply(const ListChanges& changes)
{
    // Counts through changes.appended across the whole batch: after an append of 2 and a removal,
    // the next append starts at text 2.
    std::size_t nextText = 0;
    bool selectLast = false;
    for (const ListChange& change : changes.changes) {
        switch (change.kind) {
        case ListChange::Kind::Append: {
            const int first = static_cast<int>(m_texts.size());
            // The last row is inclusive: 3 entries added to 5 are rows 5 to 7.
            beginInsertRows(QModelIndex(), first, first + static_cast<int>(change.value) - 1);
            for (std::size_t i = 0; i < change.value; ++i) {
                const std::string_view text = changes.appended[nextText];
                if (text.size() > m_longestSize) {
                    m_longestSize = text.size();
                    m_longest = m_texts.size();
                }
                m_texts.appendFrom(changes.appended, nextText++);
            }
            endInsertRows();
            break;
        }
        case ListChange::Kind::Remove:
            if (change.value < m_texts.size()) {
                const int row = static_cast<int>(change.value);
                beginRemoveRows(QModelIndex(), row, row);
                // Must come before relocateLongest, which scans what is left. With the longest at
                // row 4, removing row 2 moves it to 3, removing row 4 starts a search, and
                // removing row 6 changes nothing.
                m_texts.removeAt(change.value);
                endRemoveRows();
                // The longest entry stays measured; it only has to be found again.
                if (m_longestSize > 0 && change.value <= m_longest)
                    m_longest = change.value < m_longest ? m_longest - 1 : relocateLongest();
            }
            break;
        case ListChange::Kind::Clear:
            beginResetModel();
            m_texts.clear();
            m_longest = 0;
            m_longestSize = 0;
            endResetModel();
            // A clear cancels a selection asked for earlier in the batch; one asked for later
            // still counts.
            selectLast = false;
            break;
        case ListChange::Kind::SelectLast:
            selectLast = true;
            break;
        }
    }
    if (selectLast)
        emit lastRowSelected();
}

} // namespace orbitest
