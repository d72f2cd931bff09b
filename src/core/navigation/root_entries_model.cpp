/*
 * Serves the router's stack to a view as flat rows. The rows change only in sync, which turns a
 * new stack into removals and insertions at the top end.
 */
#include "root_entries_model.h"

int RootEntriesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RootEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case EntryKeyRole:
        return row.key;
    case IsFrameRole:
        return row.isFrame;
    case PathRole:
        return row.path;
    default:
        return {};
    }
}

QHash<int, QByteArray> RootEntriesModel::roleNames() const
{
    return {{EntryKeyRole, "entryKey"}, {IsFrameRole, "isFrame"}, {PathRole, "path"}};
}

void RootEntriesModel::sync(const QList<Row> &rows)
{
    // From A, B, C to A, D one row is shared: rows 1 to 2 go, D comes in at 1, and the count drops
    // from 3 to 2. A changed row is removed and inserted again, not updated in place.
    qsizetype common = 0;
    while (common < m_rows.size() && common < rows.size() && m_rows.at(common) == rows.at(common))
        ++common;
    const qsizetype before = m_rows.size();
    if (common < m_rows.size()) {
        beginRemoveRows({}, static_cast<int>(common), static_cast<int>(m_rows.size() - 1));
        m_rows.resize(common);
        endRemoveRows();
    }
    if (common < rows.size()) {
        beginInsertRows({}, static_cast<int>(common), static_cast<int>(rows.size() - 1));
        m_rows.append(rows.mid(common));
        endInsertRows();
    }
    // Swapping equally many rows leaves the count as it was.
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}
