#pragma once

// Tells the user, with the alert sound and a desktop notification, when a download finishes
// while the application runs. The first task list it sees only primes it: downloads finished
// before this run are never announced. A task deleted and downloaded again is announced again.
// The sound and the notification fail on their own, each without the other.

#include "data/local/download_task.h"

#include <QSet>
#include <functional>

class DownloadCompletionNotifier
{
public:
    // The desktop's services; the default ones are platform/desktop_notice.h.
    struct Desktop
    {
        std::function<bool()> setUp;
        std::function<bool(const QString &id, const QString &title, const QString &body)> show;
        std::function<bool()> playSound;
    };

    // The process-wide notifier.
    static DownloadCompletionNotifier &instance();

    explicit DownloadCompletionNotifier(Desktop desktop = defaultDesktop());

    // Sets up notifications once; a failure leaves them off (a later announcement retries).
    void init();
    // Every task list of the run, the first one included.
    void onTasksUpdated(const QList<DownloadTask> &tasks);

    bool primed() const { return m_primed; }
    bool notificationsReady() const { return m_ready; }

    // "«title» (quality) با موفقیت دانلود شد", without the brackets when there is no quality.
    static QString noticeBody(const DownloadTask &task);
    static QString noticeId(const DownloadTask &task) { return QStringLiteral("download-done-") + task.id; }
    static Desktop defaultDesktop();

private:
    void announce(const DownloadTask &task);

    Desktop m_desktop;
    bool m_ready = false;
    bool m_primed = false;
    QSet<QString> m_known;
};
