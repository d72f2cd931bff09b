/*
 * Turns successive task lists into row changes a view can follow without losing its place.
 * update() compares ids first: departed rows go, new rows come in, and only then are rows with
 * changed content or selection signalled. A change of order among the kept tasks falls back to a
 * reset. data() reads the stored tasks and selection and formats the texts on request, so both
 * must be current before a signal goes out.
 */
#include "download_manager/download_tasks_model.h"

#include "common/download_texts.h"

namespace {

QStringList idsOf(const QList<DownloadTask> &tasks)
{
    QStringList ids;
    ids.reserve(tasks.size());
    for (const DownloadTask &t : tasks)
        ids.append(t.id);
    return ids;
}

} // namespace

bool DownloadTasksModel::sameOrder(const QList<DownloadTask> &tasks) const
{
    return idsOf(tasks) == idsOf(m_tasks);
}

void DownloadTasksModel::update(const QList<DownloadTask> &tasks, const QSet<QString> &selected)
{
    // The new selection is in place before the first row signal, since a view may call data() in
    // response; the old one is kept for the comparison at the end.
    const QSet<QString> wasSelected = std::exchange(m_selected, selected);
    if (!sameOrder(tasks)) {
        const QStringList newIds = idsOf(tasks);
        const QSet<QString> kept(newIds.cbegin(), newIds.cend());
        // Rows of tasks that are gone, from the bottom up.
        for (qsizetype row = m_tasks.size() - 1; row >= 0; --row) {
            // Working from the last row keeps the indexes still to be visited valid: of A B C D
            // without B and D, row 3 goes first, then row 1.
            if (kept.contains(m_tasks.at(row).id))
                continue;
            beginRemoveRows({}, int(row), int(row));
            m_tasks.removeAt(row);
            endRemoveRows();
        }
        // The engine only ever adds tasks, at their place; what stays keeps its order. Anything
        // else (never seen) is shown afresh.
        const QStringList oldIds = idsOf(m_tasks);
        QStringList keptInNewOrder;
        for (const QString &id : newIds) {
            if (oldIds.contains(id))
                keptInNewOrder.append(id);
        }
        // Insertions alone cannot reorder rows: A B C against a new B A C leaves B A C here, so
        // the model resets. An id already present that the new list repeats also ends here.
        if (keptInNewOrder != oldIds) {
            beginResetModel();
            m_tasks = tasks;
            endResetModel();
            return;
        }
        // The rows are now a subsequence of the new list, so a mismatch means a new task belongs
        // at that row: with A C against A B C, B goes in at row 1 and C then matches at row 2.
        // Both lists end equally long, which the indexing below relies on.
        for (qsizetype row = 0; row < tasks.size(); ++row) {
            if (row < m_tasks.size() && m_tasks.at(row).id == tasks.at(row).id)
                continue;
            beginInsertRows({}, int(row), int(row));
            m_tasks.insert(row, tasks.at(row));
            endInsertRows();
        }
    }
    for (qsizetype row = 0; row < tasks.size(); ++row) {
        const QString &id = tasks.at(row).id;
        // Selection is not part of the task, so a tile whose task is unchanged still needs a
        // signal when it is ticked or unticked.
        const bool selectionChanged = wasSelected.contains(id) != m_selected.contains(id);
        if (m_tasks.at(row) == tasks.at(row) && !selectionChanged)
            continue;
        m_tasks[row] = tasks.at(row);
        const QModelIndex at = index(int(row));
        Q_EMIT dataChanged(at, at);
    }
}

int DownloadTasksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tasks.size());
}

QVariant DownloadTasksModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tasks.size())
        return {};
    const DownloadTask &t = m_tasks.at(index.row());
    switch (role) {
    case IdRole:
        return t.id;
    case TitleRole:
        return download_texts::titleLine(t.title);
    case PosterRole:
        return t.posterUrl;
    case PostIdRole:
        return t.postId;
    case StatusRole:
        return int(t.status);
    case BarValueRole:
        return t.status == DownloadTaskStatus::Completed || t.status == DownloadTaskStatus::Error ? 1.0 : t.progress();
    case StatusLineRole:
        return download_texts::statusLine(t.status);
    case ProgressTextRole:
        return download_texts::progressText(t);
    case SpeedAndTimeRole:
        return download_texts::speedAndTime(t);
    case SelectedRole:
        return m_selected.contains(t.id);
    case FilePathRole:
        return t.filePath;
    case ShortStatusRole:
        return download_texts::shortStatus(t);
    case ActionTipRole:
        switch (t.status) {
        case DownloadTaskStatus::Queued:
        case DownloadTaskStatus::Active:
            return QStringLiteral("توقف دانلود");
        case DownloadTaskStatus::Paused:
            return QStringLiteral("ادامه دانلود");
        case DownloadTaskStatus::Completed:
            return QStringLiteral("پخش در پلیر برنامه");
        case DownloadTaskStatus::Error:
            // Shares the retry text below, which also serves a status outside the enum.
            break;
        }
        return QStringLiteral("تلاش مجدد");
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadTasksModel::roleNames() const
{
    return {{IdRole, "taskId"},           {TitleRole, "title"},       {PosterRole, "poster"},
            {PostIdRole, "postId"},       {StatusRole, "status"},     {BarValueRole, "barValue"},
            {StatusLineRole, "statusLine"}, {ProgressTextRole, "progressText"}, {SpeedAndTimeRole, "speedAndTime"},
            {SelectedRole, "selected"},   {FilePathRole, "filePath"},
            {ShortStatusRole, "shortStatus"}, {ActionTipRole, "actionTip"}};
}
