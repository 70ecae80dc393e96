#include "StringListModel.h"

namespace orbitest {

StringListModel::StringListModel(StringList& list, QObject* parent)
    : QAbstractListModel(parent)
    , m_list(list)
    , m_rows(static_cast<int>(list.count()))
{
    m_list.setObserver(this);
}

StringListModel::~StringListModel()
{
    m_list.setObserver(nullptr);
}

int StringListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_rows;
}

QVariant StringListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows || role != Qt::DisplayRole)
        return {};
    // While a removal is announced, rows keep the numbers they had before it: the removed row
    // (whose text is already gone) reads empty, the rows after it are one further down the list.
    int row = index.row();
    if (m_removing >= 0 && row >= m_removing) {
        if (row == m_removing)
            return QString();
        --row;
    }
    if (static_cast<std::size_t>(row) >= m_list.count())
        return {};
    return QString::fromStdString(m_list.at(static_cast<std::size_t>(row)));
}

void StringListModel::appended(std::size_t)
{
    scheduleFlush();
}

void StringListModel::flush()
{
    m_flushScheduled = false;
    const int count = static_cast<int>(m_list.count());
    if (count > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, count - 1);
        m_rows = count;
        endInsertRows();
    }
    if (m_selectLastPending) {
        m_selectLastPending = false;
        emit lastRowSelected();
    }
}

void StringListModel::scheduleFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, &StringListModel::flush, Qt::QueuedConnection);
}

void StringListModel::removed(std::size_t index)
{
    // A row the views have not been told of yet simply never shows.
    const int row = static_cast<int>(index);
    if (row < 0 || row >= m_rows)
        return;
    m_removing = row;
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    m_removing = -1;
    endRemoveRows();
}

void StringListModel::cleared()
{
    beginResetModel();
    m_rows = static_cast<int>(m_list.count());
    m_selectLastPending = false;
    endResetModel();
}

void StringListModel::lastSelected()
{
    m_selectLastPending = true;
    scheduleFlush();
}

} // namespace orbitest
