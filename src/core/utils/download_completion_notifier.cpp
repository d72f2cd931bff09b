/*
 * Finds newly finished downloads by comparing each task list with m_known, the ids already seen as
 * completed. onTasksUpdated() drives it and hands each new id to announce(), which plays the sound
 * and then shows the notice. Setup through init() may come before or after the first list.
 */
#include "utils/download_completion_notifier.h"

#include "common/logging.h"
#include "platform/desktop_notice.h"

DownloadCompletionNotifier &DownloadCompletionNotifier::instance()
{
    static DownloadCompletionNotifier notifier;
    return notifier;
}

DownloadCompletionNotifier::DownloadCompletionNotifier(Desktop desktop)
    : m_desktop(std::move(desktop))
{
}

DownloadCompletionNotifier::Desktop DownloadCompletionNotifier::defaultDesktop()
{
    return {&desktop_notice::setUp, &desktop_notice::show, &desktop_notice::playAlertSound};
}

void DownloadCompletionNotifier::init()
{
    if (m_ready)
        return;
    // An empty setUp function counts as a failed setup, so m_ready stays false and show is not
    // reached.
    m_ready = m_desktop.setUp && m_desktop.setUp();
    if (!m_ready)
        qCInfo(lcDownload) << "Desktop notifications are not available";
}

void DownloadCompletionNotifier::onTasksUpdated(const QList<DownloadTask> &tasks)
{
    QList<DownloadTask> completed;
    QSet<QString> present;
    for (const DownloadTask &task : tasks) {
        present.insert(task.id);
        if (task.status == DownloadTaskStatus::Completed)
            completed.append(task);
    }
    // Even an empty first list primes, so a task completed in the second list is announced.
    if (!m_primed) {
        for (const DownloadTask &task : std::as_const(completed))
            m_known.insert(task.id);
        m_primed = true;
        return;
    }
    for (const DownloadTask &task : std::as_const(completed)) {
        if (m_known.contains(task.id))
            continue;
        // Recorded before announcing, so a sound or notice that fails is not repeated with the
        // next list.
        m_known.insert(task.id);
        announce(task);
    }
    // A task no longer listed may come back (deleted, downloaded again): announce it then.
    for (auto it = m_known.begin(); it != m_known.end();) {
        if (present.contains(*it))
            ++it;
        else
            it = m_known.erase(it);
    }
}

QString DownloadCompletionNotifier::noticeBody(const DownloadTask &task)
{
    const QString quality = task.quality.trimmed();
    if (quality.isEmpty())
        return QStringLiteral("«%1» با موفقیت دانلود شد").arg(task.title);
    // Both values go into one arg() call, which fills the markers in a single pass: a title
    // containing "%2" stays as it is.
    return QStringLiteral("«%1» (%2) با موفقیت دانلود شد").arg(task.title, quality);
}

void DownloadCompletionNotifier::announce(const DownloadTask &task)
{
    if (!m_desktop.playSound || !m_desktop.playSound())
        qCInfo(lcDownload) << "The alert sound could not be played";
    if (!m_ready)
        init();
    if (!m_ready)
        return;
    if (!m_desktop.show(noticeId(task), QStringLiteral("دانلود کامل شد"), noticeBody(task)))
        qCInfo(lcDownload) << "The completion notice could not be shown";
}
