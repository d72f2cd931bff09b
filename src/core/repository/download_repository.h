#pragma once

// The download queue: video files fetched in the background, several at a time, with pause,
// resume across restarts (byte ranges guarded by If-Range), deletion, and a queue file that
// survives the application being closed. One long-lived object (registered once in the service
// registry); everything runs on the thread that owns it (the interface's event loop).
//
// For its users (the download manager, the chooser, the completion notice):
// - tasks() is the current list, newest first; tasksChanged carries a new copy of it after every
//   change (progress at most every publishInterval per task).
// - enqueue() gives the task that stands for an address, new or existing; pause(), resume()
//   (also "retry"), deleteTask() and deleteMany() act on task ids.
// - downloadsDirectoryUnavailable tells that a chosen folder could not be created and the default
//   folder is used instead (directoryProblem() keeps the last such folder for a screen opened later).
// Nothing here throws; a failed run leaves its task in DownloadTaskStatus::Error with a message,
// resumable with resume().

#include "data/local/download_task.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class SharedPreferenceHelper;

class DownloadRepository : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // Empty: "download_queue.json" in the user's application-data folder.
        QString queueFilePath;
        // Empty: "velmora" in the user's documents folder.
        QString defaultDirectory;
        int connectTimeoutMs = 60 * 1000;       // until the answer's headers arrive
        qint64 receiveTimeoutMs = 6 * 3600 * 1000LL; // longest time without a byte of the body
        int publishIntervalMs = 200;            // progress publications per task at most this often
        qint64 readBufferBytes = 1024 * 1024;   // the most of a body held in memory at once
        // Shows a file in the file manager; default: platform/file_manager.h.
        std::function<bool(const QString &)> reveal;
    };

    explicit DownloadRepository(SharedPreferenceHelper *prefs, QObject *parent = nullptr);
    DownloadRepository(SharedPreferenceHelper *prefs, Options options, QObject *parent = nullptr);
    // Stops the running downloads where they stand and writes the queue: they are paused at the
    // next start with the bytes they have.
    ~DownloadRepository() override;

    // Loads the queue once: queued and active tasks become paused, nothing starts by itself.
    QCoro::Task<> init();

    QList<DownloadTask> tasks() const { return m_tasks; }
    std::optional<DownloadTask> task(const QString &id) const;

    QCoro::Task<DownloadTask> enqueue(QString url, QString title, qint64 postId, QString posterUrl, QString quality,
                                      QString sizeLabel);
    QCoro::Task<> pause(QString id);
    QCoro::Task<> resume(QString id);
    // Removes the task and its file (the file once the task's run has let go of it).
    QCoro::Task<> deleteTask(QString id);
    QCoro::Task<> deleteMany(QStringList ids);
    // Shows the file in the system's file manager; false when the path is empty, no file is
    // there or the system could not show it.
    QCoro::Task<bool> revealInFileManager(QString path);

    QCoro::Task<QString> getDownloadsDirectoryPath();
    // Empty selects the default folder. Tasks that have a file keep it.
    QCoro::Task<> setDownloadsDirectory(QString directory);
    // Clamped to 1..20 and stored; takes effect at once (a lower number stops nothing running).
    QCoro::Task<> setMaxConcurrentDownloads(int n);
    int maxConcurrentDownloads() const { return m_maxConcurrent; }

    QString queueFilePath() const { return m_queueFile; }
    // The folder that could not be created in the last choice of the downloads folder; empty
    // when the chosen folder is in use.
    QString directoryProblem() const { return m_directoryProblem; }

signals:
    void tasksChanged(const QList<DownloadTask> &tasks);
    void downloadsDirectoryUnavailable(const QString &requested, const QString &used);

private:
    struct Run;

    void ensureInit();
    void removeUnfinishedQueueWrites();
    void loadQueue();
    void writeQueue();
    void publish();
    QString resolveDirectory(const QString &preference);
    QString defaultDirectory() const;
    QString newTaskId();
    QString assignPath(const DownloadTask &task) const;
    qsizetype indexOf(const QString &id) const;
    // Replaces the task with the same id (nothing when it is gone), publishes and writes.
    void store(const DownloadTask &task);

    void schedulePump();
    void pump();
    void startRun(const QString &id);
    void sendRequest(Run *run);
    bool acceptHeaders(Run *run);
    void readBody(Run *run);
    void onReplyFinished(Run *run, QNetworkReply *reply);
    // Closes the run: the task becomes status (unless the run was cancelled: a pause or deletion
    // has set the task already), then the file is closed, the run forgotten, the pump started
    // and the queue written.
    void endRun(Run *run, DownloadTaskStatus status, const QString &message = {});
    void cancelRun(const QString &id);
    double updateSpeed(const QString &id, qint64 received, qint64 now);

    SharedPreferenceHelper *m_prefs;
    Options m_options;
    QNetworkAccessManager *m_network;
    QList<DownloadTask> m_tasks;
    QHash<QString, std::shared_ptr<Run>> m_runs;
    QHash<QString, qint64> m_lastPublished;
    QHash<QString, DownloadSpeedSample> m_speed;
    QString m_directory;
    QString m_directoryProblem;
    QString m_queueFile;
    int m_maxConcurrent = 2;
    bool m_initialised = false;
    bool m_pumpScheduled = false;
    quint64 m_nextToken = 0;
    qint64 m_lastId = 0;
    QElapsedTimer m_clock;
};
