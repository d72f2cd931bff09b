/*
 * Keeps the download screen's state in step with the download engine and turns user actions into
 * engine calls, navigation requests or messages. load() initializes the engine, subscribes to its
 * task changes and publishes the first list; later changes come in through tasksUpdated(). State
 * changes here copy the current state, edit the copy and pass it to emitWithItems(), which also
 * refreshes the two list models. Pausing, resuming and deleting don't edit the task list here; the
 * new list comes back through the engine's signal.
 */
#include "download_manager/download_manager_bloc.h"

#include "data/remote/model/videos/post.h"
#include "player/player_args.h"
#include "repository/download_repository.h"
#include "utils/download_completion_notifier.h"

#include <QFileInfo>
#include <algorithm>
#include <QJsonObject>

DownloadManagerBloc::DownloadManagerBloc(DownloadRepository *engine, DownloadCompletionNotifier *notifier, QObject *parent)
    : Bloc(DownloadManagerState{}, parent)
    , m_engine(engine)
    , m_notifier(notifier)
{
    // Once the bloc closes, engine signals must stop reaching it, even if the object itself lives
    // on for a while.
    connect(this, &BlocBase::closedChanged, this, [this] { disconnect(m_subscription); });
}

void DownloadManagerBloc::emitWithItems(DownloadManagerState next)
{
    if (isClosed())
        return;
    // Both models are refreshed before the state goes out, so a listener reacting to the new state
    // finds matching rows. The recent list takes the four newest of all tasks, whatever the
    // filter, and carries no selection. These reads must come before next is moved.
    m_items.update(next.filteredTasks(), next.selectedIds);
    m_recent.update(newest(next.tasks, 4), {});
    emitState(std::move(next));
}

QCoro::Task<> DownloadManagerBloc::load(bool notify)
{
    // The bloc may be gone when the coroutine resumes, so the guard is tested after the wait and
    // before any member is touched.
    auto guard = alive();
    co_await m_engine->init();
    if (!guard)
        co_return;
    // load() can run more than once, from started() and from enqueued(). Without dropping the old
    // connection, each engine change would be handled twice.
    disconnect(m_subscription);
    m_subscription = connect(m_engine, &DownloadRepository::tasksChanged, this,
                             [this](const QList<DownloadTask> &tasks) { tasksUpdated(tasks); });
    DownloadManagerState next = state();
    next.tasks = m_engine->tasks();
    next.initialized = true;
    // A copy for the notifier, since next is moved away on the following line.
    const QList<DownloadTask> tasks = next.tasks;
    emitWithItems(std::move(next));
    if (notify && m_notifier)
        m_notifier->onTasksUpdated(tasks);
}

QCoro::Task<> DownloadManagerBloc::started()
{
    co_await load(true);
}

void DownloadManagerBloc::tasksUpdated(const QList<DownloadTask> &tasks)
{
    if (isClosed())
        return;
    DownloadManagerState next = state();
    next.tasks = tasks;
    QSet<QString> present;
    for (const DownloadTask &t : tasks)
        present.insert(t.id);
    // Drops selected ids whose task no longer exists: with {a, b} selected and tasks b and c left,
    // {b} remains. Selection mode stays on even when nothing is left selected.
    next.selectedIds.intersect(present);
    emitWithItems(std::move(next));
    if (m_notifier)
        m_notifier->onTasksUpdated(tasks);
}

// The strings are taken by value so that the coroutine owns them while suspended; references could
// outlive the caller's strings.
QCoro::Task<DownloadTask> DownloadManagerBloc::enqueued(QString url, QString title, qint64 postId, QString posterUrl,
                                                        QString quality, QString sizeLabel)
{
    auto guard = alive();
    // An enqueue may come before the screen has loaded, so the engine is initialized and
    // subscribed to first. Passing false skips the notifier for that initial list.
    if (!state().initialized) {
        co_await load(false);
        if (!guard)
            co_return DownloadTask{};
    }
    const DownloadTask task = co_await m_engine->enqueue(url, title, postId, posterUrl, quality, sizeLabel);
    // The engine has already answered by now, so the caller still gets the task; only the state
    // update is skipped.
    if (!guard)
        co_return task;
    DownloadManagerState next = state();
    ++next.enqueueTick;
    emitWithItems(std::move(next));
    co_return task;
}

void DownloadManagerBloc::enqueue(const QString &url, const QString &title, qint64 postId, const QString &posterUrl,
                                  const QString &quality, const QString &sizeLabel)
{
    // The returned coroutine task is dropped on purpose: the work goes on without a waiter, and
    // the resulting task isn't reported to the caller.
    enqueued(url, title, postId, posterUrl, quality, sizeLabel);
}

void DownloadManagerBloc::pause(const QString &id)
{
    m_engine->pause(id);
}

void DownloadManagerBloc::resume(const QString &id)
{
    m_engine->resume(id);
}

void DownloadManagerBloc::deleteTask(const QString &id)
{
    m_engine->deleteTask(id);
}

void DownloadManagerBloc::setFilter(int filter)
{
    // The filter arrives as a plain int, so it is checked before the cast. The check relies on All
    // being the first enumerator and Error the last.
    if (filter < int(DownloadFilter::All) || filter > int(DownloadFilter::Error))
        return;
    DownloadManagerState next = state();
    next.filter = DownloadFilter(filter);
    emitWithItems(std::move(next));
}

void DownloadManagerBloc::toggleSelectionMode()
{
    DownloadManagerState next = state();
    if (next.selectionMode)
        next.selectedIds.clear();
    next.selectionMode = !next.selectionMode;
    emitWithItems(std::move(next));
}

void DownloadManagerBloc::clearSelection()
{
    DownloadManagerState next = state();
    next.selectedIds.clear();
    next.selectionMode = false;
    emitWithItems(std::move(next));
}

void DownloadManagerBloc::toggleItem(const QString &id)
{
    DownloadManagerState next = state();
    // remove() returns false when the id wasn't selected, which is the case where it has to be
    // added.
    if (!next.selectedIds.remove(id))
        next.selectedIds.insert(id);
    // Toggling an item also enters selection mode, and unselecting the last item doesn't leave it.
    next.selectionMode = true;
    emitWithItems(std::move(next));
}

QCoro::Task<> DownloadManagerBloc::selectAllAndDelete()
{
    auto guard = alive();
    QStringList ids;
    // Goes over all tasks, not just those the current filter shows. The ids are collected before
    // the wait, so a task added meanwhile isn't deleted.
    for (const DownloadTask &t : state().tasks)
        ids.append(t.id);
    co_await m_engine->deleteMany(ids);
    if (!guard)
        co_return;
    clearSelection();
}

QCoro::Task<> DownloadManagerBloc::deleteSelected()
{
    auto guard = alive();
    // In list order, as the user sees them.
    QStringList ids;
    for (const DownloadTask &t : state().tasks) {
        if (state().selectedIds.contains(t.id))
            ids.append(t.id);
    }
    co_await m_engine->deleteMany(ids);
    if (!guard)
        co_return;
    clearSelection();
}

std::optional<DownloadTask> DownloadManagerBloc::taskOf(const QString &id) const
{
    for (const DownloadTask &t : state().tasks) {
        if (t.id == id)
            return t;
    }
    return std::nullopt;
}

void DownloadManagerBloc::openCompleted(const QString &id)
{
    const auto task = taskOf(id);
    if (task && !task->filePath.isEmpty())
        m_engine->revealInFileManager(task->filePath);
}

void DownloadManagerBloc::play(const QString &id)
{
    const auto task = taskOf(id);
    if (!task || task->status != DownloadTaskStatus::Completed || task->filePath.isEmpty())
        return;
    // The file may have been moved or deleted outside the app since the download finished, so the
    // disk is checked before the player opens.
    if (!QFileInfo(task->filePath).isFile()) {
        Q_EMIT message(QStringLiteral("فایل دانلود شده پیدا نشد"));
        return;
    }
    Q_EMIT pushRequested(QStringLiteral("/player"),
                         QVariant::fromValue(PlayerArgs::localFile(task->filePath, task->posterUrl, task->title)));
}

void DownloadManagerBloc::primaryAction(const QString &id)
{
    const auto task = taskOf(id);
    if (!task)
        return;
    switch (task->status) {
    case DownloadTaskStatus::Queued:
    case DownloadTaskStatus::Active:
        pause(id);
        break;
    case DownloadTaskStatus::Paused:
    case DownloadTaskStatus::Error:
        resume(id);
        break;
    case DownloadTaskStatus::Completed:
        play(id);
        break;
    }
}

void DownloadManagerBloc::openTitle(const QString &id)
{
    const auto task = taskOf(id);
    // Ids below 1 have no post to open, and in selection mode a title must not navigate away.
    if (!task || task->postId < 1 || state().selectionMode)
        return;
    // Builds a partial post from what the task knows: id, title and thumbnail.
    const Post card = Post::fromJson(QJsonObject{{QStringLiteral("id"), task->postId},
                                                 {QStringLiteral("title"), task->title},
                                                 {QStringLiteral("thumbnail"), task->posterUrl}});
    Q_EMIT pushRequested(QStringLiteral("/post-details"), QVariant::fromValue(card));
}

// Counts only completed tasks, among all or just the selected ones: five selected with two
// completed asks about 2 files. With none completed the text is empty.
QString DownloadManagerBloc::bulkDeleteQuestion(bool all) const
{
    int finished = 0;
    for (const DownloadTask &t : state().tasks) {
        if ((all || state().selectedIds.contains(t.id)) && t.status == DownloadTaskStatus::Completed)
            ++finished;
    }
    if (finished == 0)
        return {};
    return QStringLiteral("%1 فایل دانلودشده هم از دستگاه پاک می‌شود. حذف شود؟").arg(finished);
}

QList<DownloadTask> DownloadManagerBloc::newest(QList<DownloadTask> tasks, int count)
{
    // Sorts its own copy, newest first; the stable sort keeps tasks with equal creation times in
    // list order. With fewer than count tasks, mid() returns them all.
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const DownloadTask &a, const DownloadTask &b) { return a.createdAt > b.createdAt; });
    return tasks.mid(0, count);
}

QStringList DownloadManagerBloc::filterLabels()
{
    return {QStringLiteral("همه"), QStringLiteral("فعال"), QStringLiteral("تکمیل"), QStringLiteral("متوقف"), QStringLiteral("خطا")};
}
