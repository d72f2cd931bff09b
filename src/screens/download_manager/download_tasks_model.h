#pragma once

// The download manager's list: the filtered tasks as the tiles show them. A new list changes only
// what changed: rows of removed tasks go, rows of new tasks come in at their place and changed
// rows are signalled as such, so the progress published several times a second never resets the
// view (its scroll position, its hovered tile).

#include "data/local/download_task.h"

#include <QAbstractListModel>
#include <QSet>

class DownloadTasksModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        PosterRole,        // "" when the task has none
        PostIdRole,
        StatusRole,        // DownloadTaskStatus as an int
        BarValueRole,      // 1 for completed and failed tasks, else the progress
        StatusLineRole,
        ProgressTextRole,
        SpeedAndTimeRole,  // "" hides the row
        SelectedRole,
        FilePathRole,
        ShortStatusRole,   // the tray's: "42%" while running, "توقف", "تکمیل", "خطا"
        ActionTipRole,     // the tray's one action: "توقف دانلود", "ادامه دانلود", "پخش در پلیر برنامه", "تلاش مجدد"
    };

    explicit DownloadTasksModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void update(const QList<DownloadTask> &tasks, const QSet<QString> &selected);
    const QList<DownloadTask> &tasks() const { return m_tasks; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bool sameOrder(const QList<DownloadTask> &tasks) const;

    QList<DownloadTask> m_tasks;
    QSet<QString> m_selected;
};
