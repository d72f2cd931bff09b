#pragma once

// The one state holder through which the interface reads and changes the download queue. It
// lives for the whole run: it mirrors the engine's list, keeps the manager screen's filter and
// multi-selection, and hands every list it receives to the completion notice (so a download that
// finishes while the manager is closed is still announced).

#include "common/bloc.h"
#include "download_manager/download_manager_state.h"
#include "download_manager/download_tasks_model.h"

#include <QCoroTask>
#include <QMetaObject>
#include <optional>

class DownloadRepository;
class DownloadCompletionNotifier;

class DownloadManagerBloc : public Bloc<DownloadManagerState>
{
    Q_OBJECT
    Q_PROPERTY(DownloadManagerState state READ state NOTIFY stateChanged)
    // The filtered tasks as tiles.
    Q_PROPERTY(QAbstractItemModel *items READ items CONSTANT)
    // The title page's tray: the four most recently created downloads of the whole list.
    Q_PROPERTY(QAbstractItemModel *recent READ recent CONSTANT)

public:
    // The notifier may be null (nothing announced).
    DownloadManagerBloc(DownloadRepository *engine, DownloadCompletionNotifier *notifier, QObject *parent = nullptr);

    QAbstractItemModel *items() { return &m_items; }
    const DownloadTasksModel &itemsModel() const { return m_items; }
    QAbstractItemModel *recent() { return &m_recent; }
    const DownloadTasksModel &recentModel() const { return m_recent; }
    // The newest `count` tasks by creation, newest first.
    static QList<DownloadTask> newest(QList<DownloadTask> tasks, int count);
    DownloadRepository *engine() const { return m_engine; }

    // The events. The awaitable ones end when the engine has done its part.
    QCoro::Task<> started();
    void tasksUpdated(const QList<DownloadTask> &tasks);
    QCoro::Task<DownloadTask> enqueued(QString url, QString title, qint64 postId, QString posterUrl, QString quality,
                                       QString sizeLabel);
    QCoro::Task<> selectAllAndDelete();
    QCoro::Task<> deleteSelected();

    Q_INVOKABLE void start() { started(); }
    Q_INVOKABLE void enqueue(const QString &url, const QString &title, qint64 postId, const QString &posterUrl,
                             const QString &quality, const QString &sizeLabel);
    Q_INVOKABLE void pause(const QString &id);
    Q_INVOKABLE void resume(const QString &id);
    Q_INVOKABLE void retry(const QString &id) { resume(id); }
    Q_INVOKABLE void deleteTask(const QString &id);
    Q_INVOKABLE void setFilter(int filter);
    Q_INVOKABLE void toggleSelectionMode();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void toggleItem(const QString &id);
    Q_INVOKABLE void deleteAll() { selectAllAndDelete(); }
    Q_INVOKABLE void deleteChosen() { deleteSelected(); }
    Q_INVOKABLE void openCompleted(const QString &id);
    // A finished download in the application's player; a file no longer on disk says so.
    Q_INVOKABLE void play(const QString &id);
    // The tray's one action: pause a queued or running task, resume a paused one, play a finished
    // one, retry a failed one.
    Q_INVOKABLE void primaryAction(const QString &id);
    // The poster of a task with a title id: that title's page.
    Q_INVOKABLE void openTitle(const QString &id);

    // Bulk deletion removes finished files from the disk: before it, the view asks when this is
    // not empty ("" when nothing finished is among them). all: every task, else the selection.
    Q_INVOKABLE QString bulkDeleteQuestion(bool all) const;

    // The statistics cards and filter pills, in their order ("فعال" … "همه" / "همه" … "خطا").
    Q_INVOKABLE static QStringList filterLabels();

Q_SIGNALS:
    void pushRequested(const QString &path, const QVariant &argument);
    void message(const QString &text);

private:
    std::optional<DownloadTask> taskOf(const QString &id) const;
    QCoro::Task<> load(bool notify);
    void emitWithItems(DownloadManagerState next);

    DownloadRepository *m_engine;
    DownloadCompletionNotifier *m_notifier;
    DownloadTasksModel m_items;
    DownloadTasksModel m_recent;
    QMetaObject::Connection m_subscription;
};
