/*
 * Converts download records to the queue file's JSON and back, smooths the measured speed, and
 * turns addresses into file names that stay inside one folder. Reading runs from fromJson through
 * taskFromJson to the small typed readers, so one bad record is dropped without losing the rest of
 * the list. Naming runs from fileNameForUrl into cleanFileName, and uniquePath cleans its input
 * again before it tests each candidate. Nothing here writes to disk; uniquePath only looks at it.
 */
#include "data/local/download_task.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <cmath>

namespace {

// The position of a name equals the enum value, and both conversions below rely on that. A status
// added or moved in only one of the two places would make stored queue files read back with the
// wrong status.
const QStringList &statusNames()
{
    static const QStringList names{QStringLiteral("queued"), QStringLiteral("active"), QStringLiteral("paused"),
                                   QStringLiteral("completed"), QStringLiteral("error")};
    return names;
}

} // namespace

QString downloadStatusName(DownloadTaskStatus status)
{
    // value() gives an empty string for a number outside the list instead of asserting.
    return statusNames().value(int(status));
}

DownloadTaskStatus downloadStatusFromName(const QString &name)
{
    const qsizetype i = statusNames().indexOf(name);
    // The index is the status itself: "paused" sits at 2, which is Paused. A missing or empty
    // status text is not in the list and therefore queues the task again.
    return i < 0 ? DownloadTaskStatus::Queued : DownloadTaskStatus(i);
}

double DownloadTask::progress() const
{
    // Also keeps the division below away from zero.
    if (totalBytes < 1)
        return 0;
    // More bytes than announced must not push a progress bar past its end: 120 of 100 bytes gives
    // 1.0.
    return std::clamp(double(receivedBytes) / double(totalBytes), 0.0, 1.0);
}

int DownloadTask::progressPercent() const
{
    // Rounds to the nearest percent, so 996 of 1000 bytes already shows 100. Use the status, not
    // this number, to tell whether a download is complete.
    return int(std::lround(progress() * 100));
}

std::optional<qint64> DownloadTask::estimatedTimeRemaining() const
{
    // The speed test is written as a negation so that NaN is refused along with zero and negative
    // speeds.
    if (status != DownloadTaskStatus::Active || !(speedBytesPerSec > 0) || totalBytes <= 0)
        return std::nullopt;
    const qint64 left = totalBytes - receivedBytes;
    if (left <= 0)
        return 0;
    // Rounded up so that unfinished work never shows 0 seconds: 1001 bytes left at 500 bytes per
    // second gives 3.
    return qint64(std::ceil(double(left) / speedBytesPerSec));
}

DownloadTask DownloadTask::withStatus(DownloadTaskStatus s) const
{
    // The copy carries everything else over, including the speed and errorMessage of the previous
    // state.
    DownloadTask t = *this;
    t.status = s;
    return t;
}

DownloadTask DownloadTask::withProgress(qint64 received, qint64 total, double speed) const
{
    DownloadTask t = *this;
    // The counts are stored as given, without a range check; progress() does the clamping when
    // they are read.
    t.receivedBytes = received;
    t.totalBytes = total;
    t.speedBytesPerSec = speed;
    return t;
}

DownloadTask DownloadTask::withFilePath(const QString &path) const
{
    DownloadTask t = *this;
    t.filePath = path;
    return t;
}

// A pure step function: the caller keeps the returned sample and passes it to the next call. With
// a sample of 0 ms, 0 bytes and speed 1000, a call at 1000 ms with 2000 bytes measures 2000 and
// returns 1000 * 0.65 + 2000 * 0.35 = 1350.
DownloadSpeedSample nextDownloadSpeed(const std::optional<DownloadSpeedSample> &sample, qint64 received, qint64 now)
{
    constexpr qint64 kWindowMs = 400;
    constexpr double kKeep = 0.65;
    constexpr double kTake = 0.35;
    if (!sample)
        return {now, received, 0};
    const qint64 elapsed = now - sample->time;
    // The old sample goes back with its old time and bytes, so short intervals add up until the
    // window is full. Storing the new time here would keep frequent callers below 400 ms forever.
    // A clock that moved backwards also ends here, and the division below never sees zero.
    if (elapsed < kWindowMs)
        return *sample;
    const double instant = double(received - sample->bytes) / (double(elapsed) / 1000.0);
    // The first real measurement is taken whole; blending it with the initial 0 would show only 35
    // percent of the true speed.
    const double speed = sample->speed > 0 ? sample->speed * kKeep + instant * kTake : instant;
    // The byte count can fall when a download starts over, which makes the measured speed
    // negative.
    return {now, received, speed < 0 ? 0 : speed};
}

// ---------------------------------------------------------------------------------------------

namespace download_queue {

// The text has no offset, so taskFromJson reads it back as local time. Five milliseconds are
// written as ".005000".
QString isoText(const QDateTime &time)
{
    // Milliseconds are what QDateTime keeps; the three further digits of the microseconds are 0.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000");
}

// The keys here must match those in taskFromJson. The speed is left out because it means nothing
// after a restart.
QJsonObject taskToJson(const DownloadTask &t)
{
    QJsonObject o{
        {QStringLiteral("id"), t.id},
        {QStringLiteral("url"), t.url},
        {QStringLiteral("title"), t.title},
        {QStringLiteral("postId"), t.postId},
        {QStringLiteral("posterUrl"), t.posterUrl},
        {QStringLiteral("quality"), t.quality},
        {QStringLiteral("sizeLabel"), t.sizeLabel},
        {QStringLiteral("filePath"), t.filePath},
        {QStringLiteral("status"), downloadStatusName(t.status)},
        {QStringLiteral("receivedBytes"), t.receivedBytes},
        {QStringLiteral("totalBytes"), t.totalBytes},
        {QStringLiteral("createdAt"), isoText(t.createdAt)},
        {QStringLiteral("etag"), t.etag},
        {QStringLiteral("lastModified"), t.lastModified},
        {QStringLiteral("fileStarted"), t.fileStarted},
    };
    // Written only when present; readText turns the missing key back into an empty message.
    if (!t.errorMessage.isEmpty())
        o.insert(QStringLiteral("errorMessage"), t.errorMessage);
    return o;
}

QByteArray toJson(const QList<DownloadTask> &tasks)
{
    QJsonArray list;
    for (const DownloadTask &t : tasks)
        list.append(taskToJson(t));
    return QJsonDocument(list).toJson(QJsonDocument::Indented);
}

namespace {

// Text or null (empty); a missing key reads as empty. False for a value of another kind.
bool readText(const QJsonObject &o, const QString &key, QString &out)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        out.clear();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

// An integral number or null (0). False for a value of another kind.
bool readCount(const QJsonObject &o, const QString &key, qint64 &out)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        out = 0;
        return true;
    }
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // Refuses fractions such as 1.5 and keeps the value below 2^53, where a double still holds
    // each integer exactly. The bound also keeps the cast to qint64 within range.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return false;
    out = qint64(d);
    return true;
}

// More lenient than readCount: a post id that makes no sense becomes 0, "not given", and does not
// reject the record. 12.9 gives 12, the text " 42 " gives 42, and "4a" gives 0.
qint64 readPostId(const QJsonValue &v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) && std::fabs(d) < 9.0e15 ? qint64(std::trunc(d)) : 0;
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

} // namespace

std::optional<DownloadTask> taskFromJson(const QJsonValue &record, const QDateTime &now)
{
    if (!record.isObject())
        return std::nullopt;
    const QJsonObject o = record.toObject();
    // Filled field by field; each failure returns nullopt, so a half-read task never reaches the
    // caller.
    DownloadTask t;
    QString status;
    if (!readText(o, QStringLiteral("id"), t.id) || !readText(o, QStringLiteral("url"), t.url)
        || !readText(o, QStringLiteral("title"), t.title) || !readText(o, QStringLiteral("posterUrl"), t.posterUrl)
        || !readText(o, QStringLiteral("quality"), t.quality) || !readText(o, QStringLiteral("sizeLabel"), t.sizeLabel)
        || !readText(o, QStringLiteral("filePath"), t.filePath) || !readText(o, QStringLiteral("status"), status)
        || !readText(o, QStringLiteral("etag"), t.etag) || !readText(o, QStringLiteral("lastModified"), t.lastModified)
        || !readText(o, QStringLiteral("errorMessage"), t.errorMessage))
        return std::nullopt;
    if (!readCount(o, QStringLiteral("receivedBytes"), t.receivedBytes) || !readCount(o, QStringLiteral("totalBytes"), t.totalBytes))
        return std::nullopt;
    // The readers turn missing and null into empty text, so this one test covers missing, null and
    // empty alike.
    if (t.id.isEmpty() || t.url.isEmpty())
        return std::nullopt;
    t.postId = readPostId(o.value(QStringLiteral("postId")));
    t.status = downloadStatusFromName(status);

    const QJsonValue created = o.value(QStringLiteral("createdAt"));
    if (!created.isString() && !created.isNull() && !created.isUndefined())
        return std::nullopt;
    // A wrong kind of value rejects the record above, but absent or unparsable text only loses the
    // date: it gives an invalid time, which is replaced by now.
    t.createdAt = QDateTime::fromString(created.toString(), Qt::ISODateWithMs);
    if (!t.createdAt.isValid())
        t.createdAt = now;

    // Must come after filePath has been read, because a record without this key derives the answer
    // from it.
    const QJsonValue started = o.value(QStringLiteral("fileStarted"));
    if (started.isBool())
        t.fileStarted = started.toBool();
    else if (started.isUndefined() || started.isNull())
        t.fileStarted = !t.filePath.isEmpty();
    else
        return std::nullopt;
    // A negative totalBytes is left as it is, since 0 or less already means unknown there.
    if (t.receivedBytes < 0)
        t.receivedBytes = 0;
    return t;
}

ReadResult fromJson(const QByteArray &json, const QDateTime &now)
{
    ReadResult result;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Tells a broken file from an empty queue: "[]" gives no tasks with unreadable still false.
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        result.unreadable = true;
        return result;
    }
    QSet<QString> ids;
    QSet<QString> urls;
    for (const QJsonValue &record : doc.array()) {
        std::optional<DownloadTask> task = taskFromJson(record, now);
        // The first record of an id or address wins. Only accepted records enter the two sets, so
        // a skipped one blocks nothing: after (1, x), the record (2, x) is skipped, yet a
        // following (2, y) is kept.
        if (!task || ids.contains(task->id) || urls.contains(task->url)) {
            ++result.skippedRecords;
            continue;
        }
        ids.insert(task->id);
        urls.insert(task->url);
        result.tasks.append(*task);
    }
    return result;
}

} // namespace download_queue

// ---------------------------------------------------------------------------------------------

namespace download_files {

namespace {

const QString &fallbackName()
{
    static const QString name = QStringLiteral("download");
    return name;
}

// The pattern is anchored at both ends, so "COM1" matches while "COM10" and "console" do not. Only
// the part before the first dot counts: "com1.tar.gz" is tested as "com1".
bool isReservedDeviceName(const QString &name)
{
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9¹²³]|LPT[0-9¹²³]|CONIN\\$|CONOUT\\$)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Windows refuses the device names with any extension too ("nul.txt").
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed();
    return reserved.match(stem).hasMatch();
}

// At most maxBytes UTF-8 bytes of text, never splitting a surrogate pair.
QString fitBytes(const QString &text, int maxBytes)
{
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both halves of a pair are measured and added together, since half a pair has no valid
        // UTF-8 form. With room for 5 bytes, "ab" followed by a 4-byte emoji gives "ab".
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString piece = pair ? text.mid(i, 2) : text.mid(i, 1);
        const int size = int(piece.toUtf8().size());
        // Stops at the first piece that does not fit, so the result is always a prefix of the
        // text.
        if (bytes + size > maxBytes)
            break;
        out += piece;
        bytes += size;
        if (pair)
            ++i;
    }
    return out;
}

// Trailing dots and blanks may alternate, so one loop removes both: "a. ." becomes "a". At the
// front only blanks go, which keeps the dot of ".config".
QString trimEnds(QString name)
{
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.back().isSpace()))
        name.chop(1);
    while (!name.isEmpty() && name.front().isSpace())
        name.remove(0, 1);
    return name;
}

} // namespace

QString cleanFileName(const QString &input)
{
    QString name = input;
    // Takes the later of the two separators; both searches give -1 when there is none, and the
    // name then stays whole.
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : std::as_const(name)) {
        const bool forbidden = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("<>:\"/\\|?*").contains(c);
        clean += forbidden ? QLatin1Char('_') : c;
    }
    // A name made only of dots and blanks, such as " .. ", is trimmed to nothing here and gets the
    // fallback name.
    clean = trimEnds(clean);
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return fallbackName();
    if (isReservedDeviceName(clean))
        clean.prepend(QLatin1Char('_'));
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each are already
    // too long.
    if (clean.toUtf8().size() > kMaxNameBytes) {
        const qsizetype dot = clean.lastIndexOf(QLatin1Char('.'));
        // The last dot starts an extension only when it is not the first character and the tail,
        // dot included, has at most 16 characters. For 250 letters plus ".mp4" the extension takes
        // 4 bytes, the stem is cut to 196, and the result has exactly 200.
        QString extension = dot > 0 && clean.size() - dot <= 16 ? clean.mid(dot) : QString();
        const QString stem = extension.isEmpty() ? clean : clean.left(dot);
        clean = trimEnds(fitBytes(stem, kMaxNameBytes - int(extension.toUtf8().size()))) + extension;
        // Trimming the shortened stem can leave nothing of it, for example when it was all dots.
        if (trimEnds(clean).isEmpty() || clean == extension)
            clean = fallbackName() + extension;
    }
    return clean;
}

QString fileNameForUrl(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty())
        return fallbackName();
    // The path is split while still encoded, so "%2F" does not count as a separator yet. Once
    // decoded it does: "a%2Fb.mp4" becomes "a/b.mp4", and cleanFileName keeps "b.mp4". The query
    // is not part of path() and never reaches the name.
    const QString encodedPath = url.path(QUrl::FullyEncoded);
    const QString segment = encodedPath.section(QLatin1Char('/'), -1);
    // An address that ends in "/" has an empty last segment.
    if (segment.isEmpty() || segment == QLatin1String("."))
        return fallbackName();
    QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
    if (decoded.contains(QChar::ReplacementCharacter) && !segment.contains(QChar::ReplacementCharacter))
        decoded = segment; // not UTF-8 once decoded: the segment as it was
    return cleanFileName(decoded);
}

bool isDirectlyInside(const QString &folder, const QString &path)
{
    const QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    // A relative path is resolved against the folder and an absolute one is kept; cleaning then
    // folds "..". With folder "/d", "../x" becomes "/x" and "sub/x" has the parent "/d/sub", so
    // both are refused. Paths are compared as text.
    const QString full = QDir::cleanPath(QDir(folder).absoluteFilePath(path));
    return QFileInfo(full).absolutePath() == dir && full != dir;
}

QString uniquePath(const QString &folder, const QString &fileName, const std::function<bool(const QString &)> &isTaken)
{
    const QString name = cleanFileName(fileName);
    // The number goes before the last extension, so "film.mp4" is followed by "film (1).mp4". A
    // leading dot starts no extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QDir dir(folder);
    // Bounded so that a predicate that refuses everything cannot loop forever; the caller must
    // handle the empty result.
    for (int n = 0; n < 100000; ++n) {
        const QString candidate = n == 0 ? name : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
        const QString path = QDir::cleanPath(dir.absoluteFilePath(candidate));
        if (!isDirectlyInside(folder, path))
            return {};
        // isTaken covers paths that are promised but have no file yet, and the disk check covers
        // everything else. Nothing is created or reserved here: a second call returns the same
        // path until one of the two knows about it.
        if (!isTaken(path) && !QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace download_files
