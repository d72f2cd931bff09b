#pragma once

// One download of the queue (DownloadTask), its status, the queue file's JSON form and the rules
// that turn a download address into a safe, unique file name in the downloads folder.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace download_status {
Q_NAMESPACE
// In this order; the queue file stores the lower-case name.
enum class DownloadTaskStatus { Queued, Active, Paused, Completed, Error };
Q_ENUM_NS(DownloadTaskStatus)
} // namespace download_status
using download_status::DownloadTaskStatus;

QString downloadStatusName(DownloadTaskStatus status);
// Any other name reads as Queued.
DownloadTaskStatus downloadStatusFromName(const QString &name);

// Immutable record of one download; change it through the with... copies.
class DownloadTask
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(qint64 postId MEMBER postId CONSTANT)
    Q_PROPERTY(QString posterUrl MEMBER posterUrl CONSTANT)
    Q_PROPERTY(QString quality MEMBER quality CONSTANT)
    Q_PROPERTY(QString sizeLabel MEMBER sizeLabel CONSTANT)
    Q_PROPERTY(QString filePath MEMBER filePath CONSTANT)
    Q_PROPERTY(download_status::DownloadTaskStatus status MEMBER status CONSTANT)
    Q_PROPERTY(qint64 receivedBytes MEMBER receivedBytes CONSTANT)
    Q_PROPERTY(qint64 totalBytes MEMBER totalBytes CONSTANT)
    Q_PROPERTY(double speedBytesPerSec MEMBER speedBytesPerSec CONSTANT)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt CONSTANT)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage CONSTANT)
    Q_PROPERTY(double progress READ progress CONSTANT)
    Q_PROPERTY(int progressPercent READ progressPercent CONSTANT)

public:
    QString id;          // creation time in microseconds since the epoch, unique and increasing
    QString url;
    QString title;
    qint64 postId = 0;   // 0 or less: not given
    QString posterUrl;
    QString quality;
    QString sizeLabel;
    QString filePath;    // absolute; empty until assigned
    DownloadTaskStatus status = DownloadTaskStatus::Queued;
    qint64 receivedBytes = 0;
    qint64 totalBytes = 0; // 0 or less: not known yet
    double speedBytesPerSec = 0; // smoothed; never stored
    QDateTime createdAt;
    // The validator of the bytes in the file: the server's strong ETag, else its Last-Modified.
    // A resume sends it as If-Range, so a changed file starts over instead of being spliced.
    QString etag;
    QString lastModified;
    // True once a run of this task has created the file at filePath: only then is an existing
    // file there resumed. Queue files written before this key was kept read as true for a task
    // with a file path (what those versions did).
    bool fileStarted = false;
    QString errorMessage; // why the last run failed; empty otherwise

    // receivedBytes / totalBytes in 0..1; 0 while the total is unknown.
    double progress() const;
    int progressPercent() const;
    // Seconds left: only for an active task with a speed and a known total; 0 when nothing remains.
    std::optional<qint64> estimatedTimeRemaining() const;

    DownloadTask withStatus(DownloadTaskStatus s) const;
    DownloadTask withProgress(qint64 received, qint64 total, double speed) const;
    DownloadTask withFilePath(const QString &path) const;

    bool operator==(const DownloadTask &) const = default;
};

// The smoothed speed of a running download: a sample (time in ms, bytes so far, speed in bytes
// per second) and the next one for the bytes received by now. No sample: the speed starts at 0.
// A sample younger than 400 ms keeps its speed; later, the speed since the sample is blended in
// (0.65 of the old speed, 0.35 of the new, or the new alone when the old one is 0), never below 0.
struct DownloadSpeedSample
{
    qint64 time = 0;
    qint64 bytes = 0;
    double speed = 0;
    bool operator==(const DownloadSpeedSample &) const = default;
};
DownloadSpeedSample nextDownloadSpeed(const std::optional<DownloadSpeedSample> &sample, qint64 received, qint64 now);

namespace download_queue {

// The queue file's JSON text of a list (one object per task, list order).
QByteArray toJson(const QList<DownloadTask> &tasks);
QJsonObject taskToJson(const DownloadTask &task);
// A record of the file as a task; nullopt when the record is not an object, a value has a kind
// the key does not accept, or the id or address is missing.
std::optional<DownloadTask> taskFromJson(const QJsonValue &record, const QDateTime &now);

struct ReadResult
{
    QList<DownloadTask> tasks;
    int skippedRecords = 0; // bad records left out (also repeated ids or addresses)
    bool unreadable = false; // not JSON or not a list: nothing could be read
};
ReadResult fromJson(const QByteArray &json, const QDateTime &now = QDateTime::currentDateTime());

// The local time as the queue file writes it: ISO 8601 with microseconds, no offset.
QString isoText(const QDateTime &time);

} // namespace download_queue

namespace download_files {

// The file name a download address suggests: its last path segment, percent-decoded, reduced to
// the part after the last "/" or "\\", then cleaned (cleanFileName).
QString fileNameForUrl(const QString &url);

// A name that every supported system accepts inside the downloads folder: characters that
// Windows refuses and control characters become "_", leading blanks and trailing dots and blanks
// go, reserved device names (CON, NUL, COM1, ...) get a "_" in front, names longer than
// kMaxNameBytes UTF-8 bytes are shortened keeping their extension; "download" when nothing stays.
QString cleanFileName(const QString &name);
constexpr int kMaxNameBytes = 200;

// The first of "name.ext", "name (1).ext", "name (2).ext", ... in folder that isTaken refuses
// and no file or folder occupies. Empty when the result would fall outside the folder.
QString uniquePath(const QString &folder, const QString &fileName, const std::function<bool(const QString &)> &isTaken);

// True when path names an entry directly inside folder (after cleaning both).
bool isDirectlyInside(const QString &folder, const QString &path);

} // namespace download_files

Q_DECLARE_METATYPE(DownloadTask)
