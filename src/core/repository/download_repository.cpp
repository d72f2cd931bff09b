#include "repository/download_repository.h"

#include "common/logging.h"
#include "data/local/shared_preference_helper.h"
#include "platform/file_manager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

namespace {

constexpr qint64 kChunkBytes = 512 * 1024;

// "bytes a-b/N" or "bytes */N": the first byte (-1 for "*") and the full size (-1 when "*").
struct ContentRange
{
    qint64 first = -1;
    qint64 size = -1;
};

std::optional<ContentRange> parseContentRange(const QByteArray &header)
{
    static const QRegularExpression re(QStringLiteral("^bytes\\s+(?:(\\d+)-(\\d+)|\\*)/(\\d+|\\*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(header.trimmed()));
    if (!m.hasMatch())
        return std::nullopt;
    ContentRange r;
    if (!m.captured(1).isEmpty())
        r.first = m.captured(1).toLongLong();
    if (m.captured(3) != QLatin1String("*"))
        r.size = m.captured(3).toLongLong();
    return r;
}

} // namespace

// One attempt to fetch a task's file. The token tells a run from a later one of the same task:
// a run that is winding down never changes what a newer run or a pause decided.
struct DownloadRepository::Run
{
    quint64 token = 0;
    QString id;
    QString path;
    QUrl url;
    QPointer<QNetworkReply> reply;
    QFile file;
    QTimer connectTimer;
    qint64 existing = 0;   // bytes of the file kept from before (the range asked for starts here)
    qint64 written = 0;    // bytes written in this run since the file was opened
    qint64 total = 0;      // the full size when known, else 0
    bool headersDone = false;
    bool alreadyComplete = false; // a 416 for a file that is whole
    bool cancelled = false;       // pause, deletion or shutdown
    bool deleteFileAtEnd = false;
    int restarts = 0;
    QByteArray buffer;
};

DownloadRepository::DownloadRepository(SharedPreferenceHelper *prefs, QObject *parent)
    : DownloadRepository(prefs, Options{}, parent)
{
}

DownloadRepository::DownloadRepository(SharedPreferenceHelper *prefs, Options options, QObject *parent)
    : QObject(parent), m_prefs(prefs), m_options(std::move(options)), m_network(new QNetworkAccessManager(this))
{
    if (!m_options.reveal)
        m_options.reveal = &file_manager::revealFile;
    // Redirects are followed, never from https to http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_clock.start();
}

DownloadRepository::~DownloadRepository()
{
    const auto runs = m_runs;
    for (const auto &run : runs) {
        run->cancelled = true;
        if (run->reply) {
            run->reply->disconnect(this);
            run->reply->abort();
        }
        if (run->file.isOpen()) {
            run->file.close();
            const qsizetype i = indexOf(run->id);
            if (i >= 0)
                m_tasks[i].receivedBytes = QFileInfo(run->path).size();
        }
    }
    m_runs.clear();
    if (m_initialised)
        writeQueue();
}

// ---------------------------------------------------------------------------------------------
// The queue

QCoro::Task<> DownloadRepository::init()
{
    ensureInit();
    co_return;
}

void DownloadRepository::ensureInit()
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_queueFile = m_options.queueFilePath;
    if (m_queueFile.isEmpty())
        m_queueFile = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("download_queue.json"));
    m_directory = resolveDirectory(m_prefs ? m_prefs->getDownloadDirectory() : QString());
    m_maxConcurrent = m_prefs ? m_prefs->getMaxConcurrentDownloads() : 2;
    removeUnfinishedQueueWrites();
    loadQueue();
    for (DownloadTask &t : m_tasks) {
        if (t.status == DownloadTaskStatus::Active || t.status == DownloadTaskStatus::Queued)
            t.status = DownloadTaskStatus::Paused;
        t.speedBytesPerSec = 0;
    }
    writeQueue();
    publish();
}

void DownloadRepository::removeUnfinishedQueueWrites()
{
    // A write that a crash or a kill interrupted leaves its temporary file beside the queue
    // ("download_queue.json.Ab12Cd"); the queue itself is the old one, whole. Only this object
    // writes the queue, so every such file is a leftover. Backups (".bad-...") stay.
    const QFileInfo queue(m_queueFile);
    const QRegularExpression named(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(queue.fileName())));
    const QDir folder = queue.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (named.match(name).hasMatch() && !QFile::remove(folder.filePath(name)))
            qCWarning(lcDownload) << "A left-over temporary queue file cannot be removed:" << name;
    }
}

void DownloadRepository::loadQueue()
{
    QFile file(m_queueFile);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDownload) << "The download queue cannot be read:" << file.errorString();
        return;
    }
    const QByteArray json = file.readAll();
    file.close();
    const download_queue::ReadResult read = download_queue::fromJson(json);
    m_tasks = read.tasks;
    for (const DownloadTask &t : std::as_const(m_tasks))
        m_lastId = qMax(m_lastId, t.id.toLongLong());
    if (read.unreadable || read.skippedRecords > 0) {
        // Kept aside, so nothing the user had is lost with the rewrite that follows.
        const QString backup = m_queueFile + QStringLiteral(".bad-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
        QFile::copy(m_queueFile, backup);
        qCWarning(lcDownload).noquote() << (read.unreadable ? QStringLiteral("The download queue was unreadable")
                                                            : QStringLiteral("%1 records of the download queue were unreadable").arg(read.skippedRecords))
                                        << "- the file was kept as" << QFileInfo(backup).fileName();
    }
}

void DownloadRepository::writeQueue()
{
    if (m_queueFile.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_queueFile).absolutePath());
    // A temporary file beside the queue, renamed over it once complete: a crash leaves the old
    // file or the new one, never a mixture. All writes happen on this object's thread, in turn.
    QSaveFile file(m_queueFile);
    const QByteArray json = download_queue::toJson(m_tasks);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
        qCWarning(lcDownload) << "The download queue could not be written:" << file.errorString();
}

void DownloadRepository::publish()
{
    emit tasksChanged(m_tasks);
}

std::optional<DownloadTask> DownloadRepository::task(const QString &id) const
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return std::nullopt;
    return m_tasks.at(i);
}

qsizetype DownloadRepository::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_tasks.size(); ++i)
        if (m_tasks.at(i).id == id)
            return i;
    return -1;
}

void DownloadRepository::store(const DownloadTask &task)
{
    const qsizetype i = indexOf(task.id);
    if (i < 0)
        return;
    m_tasks[i] = task;
    m_lastPublished.insert(task.id, m_clock.elapsed());
    publish();
    writeQueue();
}

QString DownloadRepository::newTaskId()
{
    // Microseconds since the epoch, one more than the last id when the clock has not moved on.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
    m_lastId = qMax(now, m_lastId + 1);
    return QString::number(m_lastId);
}

// ---------------------------------------------------------------------------------------------
// The downloads folder

QString DownloadRepository::defaultDirectory() const
{
    if (!m_options.defaultDirectory.isEmpty())
        return QDir(m_options.defaultDirectory).absolutePath();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            home = qEnvironmentVariable("USERPROFILE");
        if (home.isEmpty())
            home = QStringLiteral(".");
        documents = QDir(home).filePath(QStringLiteral("Documents"));
    }
    return QDir(QDir(documents).filePath(QStringLiteral("velmora"))).absolutePath();
}

QString DownloadRepository::resolveDirectory(const QString &preference)
{
    const QString chosen = preference.trimmed();
    const QString fallback = defaultDirectory();
    if (!chosen.isEmpty()) {
        const QString path = QDir::cleanPath(QDir(chosen).absolutePath());
        if (QDir().mkpath(path) && QFileInfo(path).isDir()) {
            m_directoryProblem.clear();
            return path;
        }
        qCWarning(lcDownload) << "The chosen downloads folder cannot be created; the default folder is used";
        m_directoryProblem = chosen;
        QDir().mkpath(fallback);
        emit downloadsDirectoryUnavailable(chosen, fallback);
        return fallback;
    }
    m_directoryProblem.clear();
    if (!QDir().mkpath(fallback))
        qCWarning(lcDownload) << "The default downloads folder cannot be created";
    return fallback;
}

QCoro::Task<QString> DownloadRepository::getDownloadsDirectoryPath()
{
    ensureInit();
    // A copy: QCoro moves what co_return names, and this member must stay.
    QString directory = m_directory;
    co_return directory;
}

QCoro::Task<> DownloadRepository::setDownloadsDirectory(QString directory)
{
    ensureInit();
    const QString trimmed = directory.trimmed();
    if (m_prefs)
        m_prefs->setDownloadDirectory(trimmed);
    m_directory = resolveDirectory(trimmed);
    co_return;
}

QCoro::Task<> DownloadRepository::setMaxConcurrentDownloads(int n)
{
    ensureInit();
    m_maxConcurrent = SharedPreferenceHelper::clampConcurrentDownloads(n);
    if (m_prefs)
        m_prefs->setMaxConcurrentDownloads(m_maxConcurrent);
    schedulePump();
    co_return;
}

QString DownloadRepository::assignPath(const DownloadTask &task) const
{
    // Unique among the tasks' files and the files already on the disk: a task never resumes
    // into, overwrites or deletes a file it did not start.
    const auto taken = [this, &task](const QString &path) {
        for (const DownloadTask &t : m_tasks)
            if (t.id != task.id && t.filePath.compare(path, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    return download_files::uniquePath(m_directory, download_files::fileNameForUrl(task.url), taken);
}

// ---------------------------------------------------------------------------------------------
// Operations

QCoro::Task<DownloadTask> DownloadRepository::enqueue(QString url, QString title, qint64 postId, QString posterUrl,
                                                      QString quality, QString sizeLabel)
{
    ensureInit();
    for (const DownloadTask &existing : std::as_const(m_tasks)) {
        if (existing.url != url)
            continue;
        DownloadTask t = existing;
        if (postId >= 1 && t.postId <= 0) {
            t.postId = postId;
            if (!posterUrl.isEmpty())
                t.posterUrl = posterUrl;
            store(t);
        }
        if (t.status == DownloadTaskStatus::Completed || t.status == DownloadTaskStatus::Active
            || t.status == DownloadTaskStatus::Queued)
            co_return t;
        t.status = DownloadTaskStatus::Queued;
        t.errorMessage.clear();
        store(t);
        schedulePump();
        co_return t;
    }
    DownloadTask t;
    t.id = newTaskId();
    t.url = url;
    t.title = title;
    t.postId = postId;
    t.posterUrl = posterUrl;
    t.quality = quality;
    t.sizeLabel = sizeLabel;
    t.status = DownloadTaskStatus::Queued;
    t.createdAt = QDateTime::currentDateTime();
    t.filePath = assignPath(t);
    m_tasks.prepend(t);
    publish();
    writeQueue();
    schedulePump();
    co_return t;
}

QCoro::Task<> DownloadRepository::pause(QString id)
{
    cancelRun(id);
    m_speed.remove(id);
    const qsizetype i = indexOf(id);
    if (i >= 0 && (m_tasks[i].status == DownloadTaskStatus::Active || m_tasks[i].status == DownloadTaskStatus::Queued)) {
        DownloadTask t = m_tasks[i].withStatus(DownloadTaskStatus::Paused);
        t.speedBytesPerSec = 0;
        store(t);
    }
    schedulePump();
    co_return;
}

QCoro::Task<> DownloadRepository::resume(QString id)
{
    const qsizetype i = indexOf(id);
    if (i >= 0 && (m_tasks[i].status == DownloadTaskStatus::Paused || m_tasks[i].status == DownloadTaskStatus::Error)) {
        DownloadTask t = m_tasks[i].withStatus(DownloadTaskStatus::Queued);
        t.errorMessage.clear();
        store(t);
        schedulePump();
    }
    co_return;
}

QCoro::Task<> DownloadRepository::deleteTask(QString id)
{
    const qsizetype i = indexOf(id);
    QString path;
    if (i >= 0) {
        // Only a file the task itself started is its to delete.
        if (m_tasks[i].fileStarted)
            path = m_tasks[i].filePath;
        m_tasks.removeAt(i);
        publish();
        writeQueue();
    }
    if (const auto run = m_runs.value(id)) {
        // The run still holds the file: it deletes it once it has closed it.
        run->deleteFileAtEnd = true;
        cancelRun(id);
    } else if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QFile::remove(path);
    }
    m_lastPublished.remove(id);
    m_speed.remove(id);
    schedulePump();
    co_return;
}

QCoro::Task<> DownloadRepository::deleteMany(QStringList ids)
{
    for (const QString &id : std::as_const(ids))
        co_await deleteTask(id);
}

QCoro::Task<bool> DownloadRepository::revealInFileManager(QString path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        co_return false;
    co_return m_options.reveal(QFileInfo(path).absoluteFilePath());
}

void DownloadRepository::cancelRun(const QString &id)
{
    const auto run = m_runs.value(id);
    if (!run || run->cancelled)
        return;
    run->cancelled = true;
    if (run->reply)
        run->reply->abort(); // its finished signal ends the run
}

// ---------------------------------------------------------------------------------------------
// The pump and the runs

void DownloadRepository::schedulePump()
{
    // From the event loop, once for everything that happened before it: a loop that adds several
    // tasks lets the newest start first, and no run begins inside the handler of another's signal.
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_pumpScheduled = false;
        pump();
    });
}

void DownloadRepository::pump()
{
    ensureInit();
    int active = 0;
    for (const DownloadTask &t : std::as_const(m_tasks))
        if (t.status == DownloadTaskStatus::Active)
            ++active;
    int free = m_maxConcurrent - active;
    if (free < 1)
        return;
    QStringList start;
    for (const DownloadTask &t : std::as_const(m_tasks)) {
        if (free < 1)
            break;
        // A task whose previous run is still winding down waits for it: one run per task.
        if (t.status == DownloadTaskStatus::Queued && !m_runs.contains(t.id)) {
            start << t.id;
            --free;
        }
    }
    for (const QString &id : std::as_const(start))
        startRun(id);
}

void DownloadRepository::startRun(const QString &id)
{
    const qsizetype i = indexOf(id);
    if (i < 0 || m_tasks[i].status != DownloadTaskStatus::Queued || m_runs.contains(id))
        return;
    DownloadTask t = m_tasks[i];
    auto run = std::make_shared<Run>();
    run->token = ++m_nextToken;
    run->id = id;
    run->url = QUrl(t.url);
    m_runs.insert(id, run);

    // A file that the task did not start (someone else's, or one left behind) is never resumed
    // or overwritten: the task moves to a free name.
    if (t.filePath.isEmpty() || (!t.fileStarted && QFileInfo::exists(t.filePath))) {
        t.filePath = assignPath(t);
        t.receivedBytes = 0;
    }
    run->path = t.filePath;
    run->existing = t.fileStarted && QFileInfo(run->path).isFile() ? QFileInfo(run->path).size() : 0;
    t.status = DownloadTaskStatus::Active;
    t.errorMessage.clear();
    store(t);

    const QString scheme = run->url.scheme().toLower();
    if (run->path.isEmpty()) {
        endRun(run.get(), DownloadTaskStatus::Error, QStringLiteral("No file name is free in the downloads folder"));
        return;
    }
    if (!run->url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        endRun(run.get(), DownloadTaskStatus::Error, QStringLiteral("Not a web address"));
        return;
    }
    sendRequest(run.get());
}

void DownloadRepository::sendRequest(Run *run)
{
    QNetworkRequest request(run->url);
    // The bytes as stored: a compressed answer would make ranges and lengths meaningless.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(int(qMin<qint64>(m_options.receiveTimeoutMs, std::numeric_limits<int>::max())));
    const qsizetype i = indexOf(run->id);
    if (run->existing > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(run->existing) + '-');
        const DownloadTask &t = m_tasks.at(i);
        const QString validator = !t.etag.isEmpty() ? t.etag : t.lastModified;
        if (!validator.isEmpty())
            request.setRawHeader("If-Range", validator.toLatin1());
    }
    run->headersDone = false;
    run->alreadyComplete = false;
    QNetworkReply *reply = m_network->get(request);
    reply->setReadBufferSize(m_options.readBufferBytes);
    run->reply = reply;
    const quint64 token = run->token;
    const QString id = run->id;
    // Looks the run up again at each signal: it may have ended, and a newer one taken its place.
    const auto current = [this, id, token]() -> Run * {
        const auto r = m_runs.value(id);
        return r && r->token == token ? r.get() : nullptr;
    };
    run->connectTimer.setSingleShot(true);
    run->connectTimer.disconnect();
    connect(&run->connectTimer, &QTimer::timeout, this, [current, reply] {
        if (Run *r = current(); r && r->reply == reply)
            reply->abort();
    });
    run->connectTimer.start(m_options.connectTimeoutMs);
    connect(reply, &QNetworkReply::metaDataChanged, this, [current, reply] {
        if (Run *r = current(); r && r->reply == reply)
            r->connectTimer.stop();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, current, reply] {
        Run *r = current();
        if (!r || r->reply != reply)
            return;
        r->connectTimer.stop();
        if (!r->headersDone && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300) {
            reply->readAll(); // an error page; its status is judged when the answer has finished
            return;
        }
        if (!r->headersDone && !acceptHeaders(r))
            return;
        readBody(r);
    });
    connect(reply, &QNetworkReply::finished, this, [this, current, reply] {
        reply->deleteLater();
        Run *r = current();
        if (!r || r->reply != reply)
            return;
        onReplyFinished(r, reply);
    });
}

// Checks the answer and opens the file. False when the run ended or asked again.
bool DownloadRepository::acceptHeaders(Run *run)
{
    QNetworkReply *reply = run->reply;
    run->headersDone = true;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qsizetype i = indexOf(run->id);
    if (i < 0) {
        endRun(run, DownloadTaskStatus::Paused);
        return false;
    }
    DownloadTask t = m_tasks.at(i);

    // Asks for the whole file again (the part on the disk does not belong to what the server has).
    const auto startOver = [this, run, reply](const char *why) {
        qCInfo(lcDownload) << "Starting the download over:" << why;
        run->existing = 0;
        if (++run->restarts > 2) {
            endRun(run, DownloadTaskStatus::Error, QStringLiteral("The server does not answer a fresh request properly"));
            return;
        }
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
        sendRequest(run);
    };

    if (status == 416 && run->existing > 0) {
        // The range starts at or after the end: the file is whole when its size is the server's.
        const auto range = parseContentRange(reply->rawHeader("Content-Range"));
        const qint64 size = range && range->size >= 0 ? range->size : t.totalBytes;
        if (size > 0 && size == run->existing) {
            run->alreadyComplete = true;
            run->total = size;
            return false; // finished completes it
        }
        startOver("the range was refused and the file is not the server's size");
        return false;
    }
    if (status != 200 && status != 206) {
        endRun(run, DownloadTaskStatus::Error, QStringLiteral("Unexpected status %1").arg(status));
        return false;
    }
    const QByteArray lengthHeader = reply->rawHeader("Content-Length");
    if (lengthHeader.contains(',')) {
        endRun(run, DownloadTaskStatus::Error, QStringLiteral("More than one Content-Length"));
        return false;
    }
    bool lengthOk = false;
    const qint64 length = lengthHeader.trimmed().toLongLong(&lengthOk);
    if (status == 200 && run->existing > 0)
        run->existing = 0; // the range was ignored (or If-Range failed): the whole file comes
    if (status == 206) {
        const auto range = parseContentRange(reply->rawHeader("Content-Range"));
        if (!range || range->first != run->existing) {
            startOver("the partial answer does not start at the byte asked for");
            return false;
        }
        run->total = range->size > 0 ? range->size : (lengthOk && length > 0 ? length + run->existing : t.totalBytes);
    } else {
        run->total = lengthOk && length > 0 ? length : t.totalBytes;
    }

    // What identifies these bytes for the next resume.
    const QByteArray etag = reply->rawHeader("ETag").trimmed();
    t.etag = etag.startsWith("W/") ? QString() : QString::fromLatin1(etag);
    t.lastModified = QString::fromLatin1(reply->rawHeader("Last-Modified").trimmed());

    // The queue says the file is the task's before the file is touched, so that after a crash
    // at any moment the file at the path is known to be this task's.
    run->written = 0;
    t.fileStarted = true;
    t.receivedBytes = run->existing;
    if (run->total > 0)
        t.totalBytes = run->total;
    store(t);

    QDir().mkpath(QFileInfo(run->path).absolutePath());
    run->file.setFileName(run->path);
    // Unbuffered: each chunk goes to the file in one write, without another copy on the way.
    const QIODevice::OpenMode mode = QIODevice::Unbuffered
        | (run->existing > 0 ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate));
    if (!run->file.open(mode)) {
        endRun(run, DownloadTaskStatus::Error, QStringLiteral("The file cannot be written: %1").arg(run->file.errorString()));
        return false;
    }
    m_speed.insert(run->id, DownloadSpeedSample{m_clock.elapsed(), run->existing, 0});
    return true;
}

void DownloadRepository::readBody(Run *run)
{
    QNetworkReply *reply = run->reply;
    if (run->cancelled) {
        if (reply->isRunning())
            reply->abort();
        return;
    }
    if (!run->file.isOpen()) {
        reply->readAll(); // the body of an answer that is not the file (a 416's text)
        return;
    }
    if (run->buffer.size() < kChunkBytes)
        run->buffer.resize(kChunkBytes);
    bool wrote = false;
    while (reply->bytesAvailable() > 0) {
        const qint64 n = reply->read(run->buffer.data(), kChunkBytes);
        if (n <= 0)
            break;
        if (run->file.write(run->buffer.constData(), n) != n) {
            endRun(run, DownloadTaskStatus::Error, QStringLiteral("The file cannot be written: %1").arg(run->file.errorString()));
            return;
        }
        run->written += n;
        wrote = true;
    }
    if (!wrote)
        return;
    const qsizetype i = indexOf(run->id);
    if (i < 0) {
        cancelRun(run->id);
        return;
    }
    const qint64 received = run->existing + run->written;
    const qint64 now = m_clock.elapsed();
    const double speed = updateSpeed(run->id, received, now);
    DownloadTask &t = m_tasks[i];
    t.status = DownloadTaskStatus::Active;
    t.receivedBytes = received;
    if (run->total >= 1)
        t.totalBytes = run->total;
    t.speedBytesPerSec = speed;
    t.filePath = run->path;
    const auto last = m_lastPublished.constFind(run->id);
    if (last == m_lastPublished.constEnd() || now - *last >= m_options.publishIntervalMs) {
        m_lastPublished.insert(run->id, now);
        publish();
    }
}

void DownloadRepository::onReplyFinished(Run *run, QNetworkReply *reply)
{
    run->connectTimer.stop();
    const QNetworkReply::NetworkError error = reply->error();
    if (run->cancelled) {
        endRun(run, DownloadTaskStatus::Paused);
        return;
    }
    if (error == QNetworkReply::NoError && !run->headersDone && !acceptHeaders(run) && !run->alreadyComplete)
        return; // ended or asked again
    if (run->alreadyComplete) {
        endRun(run, DownloadTaskStatus::Completed);
        return;
    }
    if (error != QNetworkReply::NoError) {
        if (!run->headersDone) {
            // An error status (4xx, 5xx) arrives as an error with its headers.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 416 && run->existing > 0) {
                if (!acceptHeaders(run) && run->alreadyComplete)
                    endRun(run, DownloadTaskStatus::Completed);
                return;
            }
            if (status >= 300) {
                endRun(run, DownloadTaskStatus::Error, QStringLiteral("Unexpected status %1").arg(status));
                return;
            }
        }
        readBody(run);
        if (m_runs.value(run->id).get() != run)
            return;
        const QString message = error == QNetworkReply::OperationCanceledError ? QStringLiteral("No answer in time")
                                                                             : reply->errorString();
        endRun(run, DownloadTaskStatus::Error, message);
        return;
    }
    readBody(run);
    if (m_runs.value(run->id).get() != run)
        return;
    run->file.flush();
    const qint64 length = QFileInfo(run->path).size();
    // A body that ends before its announced size is cut short, not complete.
    if (run->total > 0 && length != run->total) {
        endRun(run, DownloadTaskStatus::Error,
               QStringLiteral("The file ended after %1 of %2 bytes").arg(length).arg(run->total));
        return;
    }
    endRun(run, DownloadTaskStatus::Completed);
}

void DownloadRepository::endRun(Run *run, DownloadTaskStatus status, const QString &message)
{
    const auto keep = m_runs.value(run->id); // alive until the end of this function
    run->connectTimer.stop();
    if (run->reply) {
        run->reply->disconnect(this);
        if (run->reply->isRunning())
            run->reply->abort();
        run->reply->deleteLater();
    }
    if (run->file.isOpen()) {
        run->file.flush();
        run->file.close();
    }
    const qint64 length = QFileInfo(run->path).isFile() ? QFileInfo(run->path).size() : 0;
    if (run->deleteFileAtEnd && !run->path.isEmpty())
        QFile::remove(run->path);

    const qsizetype i = indexOf(run->id);
    if (i >= 0) {
        DownloadTask t = m_tasks.at(i);
        t.speedBytesPerSec = 0;
        if (!run->path.isEmpty())
            t.filePath = run->path;
        if (t.fileStarted)
            t.receivedBytes = length;
        if (run->cancelled) {
            // The pause that cancelled the run has set the status; a resume since then has
            // queued the task again, which stays so and starts once this run is gone.
            if (t.status == DownloadTaskStatus::Active)
                t.status = DownloadTaskStatus::Paused;
        } else {
            t.status = status;
            t.errorMessage = status == DownloadTaskStatus::Error ? message : QString();
            if (status == DownloadTaskStatus::Completed)
                t.totalBytes = length >= 1 ? length : run->total;
            if (status == DownloadTaskStatus::Error)
                qCInfo(lcDownload) << "A download failed:" << message;
        }
        m_tasks[i] = t;
        m_lastPublished.insert(t.id, m_clock.elapsed());
    }
    m_runs.remove(run->id);
    m_speed.remove(run->id);
    publish();
    writeQueue();
    schedulePump();
}

double DownloadRepository::updateSpeed(const QString &id, qint64 received, qint64 now)
{
    const auto it = m_speed.constFind(id);
    std::optional<DownloadSpeedSample> sample;
    if (it != m_speed.constEnd())
        sample = *it;
    const DownloadSpeedSample next = nextDownloadSpeed(sample, received, now);
    m_speed.insert(id, next);
    return next.speed;
}
