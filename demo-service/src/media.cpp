#include "media.h"

#include "crypto.h"
#include "demo_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

constexpr int kClipSeconds = 4;

struct ClipFormat
{
    const char *code;
    int width;
    int height;
    const char *codec;
};
const ClipFormat kClips[] = {
    {"1080p-x265", 1920, 1080, "libx265"}, {"1080p-x264", 1920, 1080, "libx264"}, {"720p-x264", 1280, 720, "libx264"},
    {"720p-x265", 1280, 720, "libx265"},   {"480p-x264", 854, 480, "libx264"},
};

const char kSrtFa[] = "1\n00:00:00,200 --> 00:00:01,800\nسلام، به ولمورا خوش آمدید.\n\n"
                      "2\n00:00:02,000 --> 00:00:03,800\nاین یک کلیپ نمایشی است.\n";
const char kSrtEn[] = "1\n00:00:00,200 --> 00:00:01,800\nHello, welcome to Velmora.\n\n"
                      "2\n00:00:02,000 --> 00:00:03,800\nThis is a demo clip.\n";

QByteArray httpDate(const QDateTime &time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Parses a single "bytes=a-b" / "bytes=a-" / "bytes=-n" range. Returns false when malformed
// (the header is then ignored) and sets `satisfiable` when the range lies inside the file.
bool parseRange(const QByteArray &header, qint64 size, qint64 &from, qint64 &to, bool &satisfiable)
{
    static const QRegularExpression re(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto m = re.match(QString::fromLatin1(header.trimmed()));
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return false;
    satisfiable = true;
    if (m.captured(1).isEmpty()) {
        const qint64 suffix = m.captured(2).toLongLong();
        if (suffix == 0) {
            satisfiable = false;
            return true;
        }
        from = qMax<qint64>(0, size - suffix);
        to = size - 1;
    } else {
        from = m.captured(1).toLongLong();
        to = m.captured(2).isEmpty() ? size - 1 : qMin(size - 1, m.captured(2).toLongLong());
        if (from >= size || to < from)
            satisfiable = false;
    }
    return true;
}

// The signature of a JPEG (or PNG) file followed by bytes that are no picture: no 0xFF byte,
// so a JPEG reader meets no marker before the end.
QByteArray brokenImage(const QString &path, bool png)
{
    QByteArray data = png ? QByteArray("\x89PNG\r\n\x1a\n", 8) : QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    QByteArray block = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    while (data.size() < 4096) {
        block = QCryptographicHash::hash(block, QCryptographicHash::Sha256);
        for (char c : block)
            data.append(c == '\xFF' ? '\x7F' : c);
    }
    return data;
}

} // namespace

MediaSite::MediaSite(Service &service)
    : m_service(service), m_started(QDateTime::currentDateTimeUtc())
{
    Q_INIT_RESOURCE(demo_keys);
}

QStringList MediaSite::qualityCodes()
{
    QStringList out;
    for (const ClipFormat &c : kClips)
        out << QString::fromLatin1(c.code);
    return out;
}

QString MediaSite::clipPath(const QString &qualityCode) const
{
    return QDir(m_service.mediaDir).filePath(QStringLiteral("clip-%1.mkv").arg(qualityCode));
}

bool MediaSite::prepare(QString &error)
{
    QDir media(m_service.mediaDir);
    bool complete = media.exists(QStringLiteral("subtitles-fa.srt")) && media.exists(QStringLiteral("subtitles-en.srt"));
    for (const ClipFormat &c : kClips)
        complete = complete && QFileInfo(clipPath(QString::fromLatin1(c.code))).size() > 0;
    if (!complete) {
        // Build into a fresh folder beside the target and move it in place, so that several
        // services starting at once never see half-written clips.
        QDir parent = QFileInfo(m_service.mediaDir).absoluteDir();
        parent.mkpath(QStringLiteral("."));
        QTemporaryDir work(parent.filePath(QStringLiteral(".media-XXXXXX")));
        if (!work.isValid()) {
            error = QStringLiteral("cannot create a folder for the clips under %1").arg(parent.path());
            return false;
        }
        const QString fa = work.filePath(QStringLiteral("subtitles-fa.srt"));
        const QString en = work.filePath(QStringLiteral("subtitles-en.srt"));
        writeFile(fa, kSrtFa);
        writeFile(en, kSrtEn);
        m_service.log(QStringLiteral("Generating the demo clips with ffmpeg (once)..."));
        for (const ClipFormat &c : kClips) {
            const QString out = work.filePath(QStringLiteral("clip-%1.mkv").arg(QString::fromLatin1(c.code)));
            const QString seconds = QString::number(kClipSeconds);
            QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("testsrc2=size=%1x%2:rate=24:duration=%3").arg(c.width).arg(c.height).arg(seconds),
                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=") + seconds,
                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=660:duration=") + seconds,
                             QStringLiteral("-i"), fa, QStringLiteral("-i"), en,
                             QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-map"), QStringLiteral("2:a"),
                             QStringLiteral("-map"), QStringLiteral("3:s"), QStringLiteral("-map"), QStringLiteral("4:s"),
                             QStringLiteral("-c:v"), QString::fromLatin1(c.codec), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                             QStringLiteral("-crf"), QStringLiteral("34"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                             QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("48k"), QStringLiteral("-ac"), QStringLiteral("1"),
                             QStringLiteral("-c:s"), QStringLiteral("srt"),
                             QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=per"), QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=فارسی"),
                             QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=eng"), QStringLiteral("-metadata:s:a:1"), QStringLiteral("title=English"),
                             QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=per"), QStringLiteral("-metadata:s:s:0"), QStringLiteral("title=فارسی"),
                             QStringLiteral("-metadata:s:s:1"), QStringLiteral("language=eng"), QStringLiteral("-metadata:s:s:1"), QStringLiteral("title=English"),
                             QStringLiteral("-disposition:a:0"), QStringLiteral("default"), QStringLiteral("-disposition:a:1"), QStringLiteral("0"),
                             QStringLiteral("-disposition:s:0"), QStringLiteral("default"), QStringLiteral("-disposition:s:1"), QStringLiteral("0"),
                             QStringLiteral("-threads"), QStringLiteral("2")};
            if (QString::fromLatin1(c.codec) == QLatin1String("libx265"))
                args << QStringLiteral("-x265-params") << QStringLiteral("log-level=error") << QStringLiteral("-tag:v") << QStringLiteral("hvc1");
            args << out;
            QProcess ffmpeg;
            ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
            ffmpeg.start(QStringLiteral("ffmpeg"), args);
            if (!ffmpeg.waitForStarted()) {
                error = QStringLiteral("ffmpeg is not installed (scripts/install-deps.sh installs it)");
                return false;
            }
            ffmpeg.waitForFinished(180000);
            if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
                error = QStringLiteral("ffmpeg failed for %1: %2").arg(QString::fromLatin1(c.code), QString::fromUtf8(ffmpeg.readAll()));
                return false;
            }
        }
        work.setAutoRemove(false);
        if (QDir(m_service.mediaDir).exists() && !QDir(m_service.mediaDir).isEmpty()) {
            // Another service finished first, or an incomplete folder is in the way: replace it.
            const QString old = m_service.mediaDir + QStringLiteral(".old-") + QString::number(QRandomGenerator::global()->generate());
            QDir().rename(m_service.mediaDir, old);
            QDir(old).removeRecursively();
        } else {
            QDir().rmdir(m_service.mediaDir);
        }
        if (!QDir().rename(work.path(), m_service.mediaDir)) {
            QDir(work.path()).removeRecursively();
            // Someone else moved a complete folder in meanwhile: accept theirs.
            if (!QFileInfo(clipPath(QStringLiteral("480p-x264"))).exists()) {
                error = QStringLiteral("cannot move the clips into %1").arg(m_service.mediaDir);
                return false;
            }
        }
    }

    // The update installer: a small deterministic file and its detached Ed25519 signature. Under
    // Linux it is a shell script that installs nothing and only records that it ran (in
    // "$XDG_STATE_HOME/velmora-demo/installer.log"), padded with comment lines after its exit.
    const QByteArray build = QByteArray::number(m_service.updateVersion());
#ifdef Q_OS_WIN
    QByteArray installer = "MZ velmora demo installer, build " + build + "\n";
#else
    QByteArray installer = "#!/bin/sh\n"
                           "# Velmora demo installer, build " + build + ": installs nothing, records that it ran.\n"
                           "state=\"${XDG_STATE_HOME:-$HOME/.local/state}/velmora-demo\"\n"
                           "mkdir -p \"$state\" && printf 'build %s installer ran %s\\n' " + build
        + " \"$(date -u +%Y-%m-%dT%H:%M:%SZ)\" >> \"$state/installer.log\"\n"
          "echo \"Velmora demo installer, build " + build + "\"\n"
          "exit 0\n";
#endif
    QByteArray block = QCryptographicHash::hash(installer, QCryptographicHash::Sha512);
    while (installer.size() < 384 * 1024) {
        block = QCryptographicHash::hash(block, QCryptographicHash::Sha512);
        installer += "# " + block.toHex() + '\n';
    }
    m_installer = installer;
    QFile key(QStringLiteral(":/keys/update-signing-demo.pem"));
    key.open(QIODevice::ReadOnly);
    m_installerSignature = crypto::ed25519Sign(key.readAll(), m_installer);
    if (m_installerSignature.size() != 64) {
        error = QStringLiteral("cannot sign the demo installer");
        return false;
    }
    return true;
}

HttpResponse MediaSite::handle(HttpRequest &request)
{
    if (request.method != "GET" && request.method != "HEAD")
        return HttpResponse::text("Method Not Allowed", 405);
    const QString path = request.path;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.value(0) == QLatin1String("media") && parts.size() >= 2) {
        const QString file = parts.last();
        if (file.endsWith(QLatin1String(".mkv"))) {
            const QString code = file.chopped(4);
            if (!qualityCodes().contains(code))
                return HttpResponse::notFound();
            return serveFile(request, clipPath(code), "video/x-matroska");
        }
        if (file == QLatin1String("fa.srt") || file == QLatin1String("en.srt"))
            return serveFile(request, QDir(m_service.mediaDir).filePath(QStringLiteral("subtitles-%1").arg(file)), "application/x-subrip; charset=utf-8");
        return HttpResponse::notFound();
    }
    if (parts.value(0) == QLatin1String("img")) {
        // Pictures that fail on purpose: "/img/missing/..." is never found, "/img/broken/..." is
        // found and announced as an image but does not decode.
        if (parts.value(1) == QLatin1String("missing"))
            return HttpResponse::notFound();
        if (parts.value(1) == QLatin1String("broken")) {
            const bool png = path.endsWith(QLatin1String(".png"));
            if (!png && !path.endsWith(QLatin1String(".jpg")))
                return HttpResponse::notFound();
            return serveBytes(request, brokenImage(path, png), png ? "image/png" : "image/jpeg", m_started);
        }
        const QString file = imageFile(path);
        if (file.isEmpty())
            return HttpResponse::notFound();
        return serveFile(request, file, file.endsWith(QLatin1String(".jpg")) ? "image/jpeg" : "image/png");
    }
    if (parts.value(0) == QLatin1String("updates") && parts.size() == 2) {
        const QString name = m_service.installerName();
        if (parts[1] == name)
            return serveBytes(request, m_installer, name.endsWith(QLatin1String(".exe")) ? "application/vnd.microsoft.portable-executable" : "application/x-sh", m_started);
        if (parts[1] == name + QStringLiteral(".sig"))
            return serveBytes(request, m_installerSignature, "application/octet-stream", m_started);
    }
    return HttpResponse::notFound();
}

HttpResponse MediaSite::serveFile(HttpRequest &request, const QString &path, const QByteArray &type)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return HttpResponse::notFound();
    HttpResponse r;
    const qint64 size = info.size();
    QDateTime modified = info.lastModified().toUTC();
    QByteArray etag = '"' + QByteArray::number(size, 16) + '-' + QByteArray::number(info.lastModified().toMSecsSinceEpoch(), 16) + '"';
    if (request.hasFault(QStringLiteral("change-etag"))) {
        ++m_etagGeneration;
        etag = '"' + QByteArray::number(size, 16) + "-g" + QByteArray::number(m_etagGeneration) + '"';
        modified = QDateTime::currentDateTimeUtc();
    }
    r.setHeader("Content-Type", type);
    r.setHeader("Accept-Ranges", "bytes");
    r.setHeader("ETag", etag);
    r.setHeader("Last-Modified", httpDate(modified));
    r.setHeader("Cache-Control", "public, max-age=3600");
    if (request.header("if-none-match") == etag) {
        r.status = 304;
        return r;
    }
    r.filePath = path;
    r.rate = path.contains(QLatin1String("/images/")) ? 0 : m_service.bandwidth;
    const QByteArray range = request.header("range");
    const QByteArray ifRange = request.header("if-range");
    const bool rangeApplies = !range.isEmpty() && !request.hasFault(QStringLiteral("ignore-range"))
        && (ifRange.isEmpty() || ifRange == etag || ifRange == httpDate(modified));
    qint64 from = 0;
    qint64 to = size - 1;
    bool satisfiable = true;
    if (rangeApplies && parseRange(range, size, from, to, satisfiable)) {
        if (!satisfiable) {
            HttpResponse e = HttpResponse::text("Requested Range Not Satisfiable", 416);
            e.setHeader("Content-Range", "bytes */" + QByteArray::number(size));
            e.setHeader("ETag", etag);
            return e;
        }
        r.status = 206;
        r.setHeader("Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' + QByteArray::number(size));
    }
    r.fileOffset = from;
    r.fileLength = to - from + 1;
    return r;
}

HttpResponse MediaSite::serveBytes(HttpRequest &request, const QByteArray &data, const QByteArray &type, const QDateTime &modified)
{
    HttpResponse r;
    const QByteArray etag = '"' + QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex().left(16) + '"';
    r.setHeader("Content-Type", type);
    r.setHeader("Accept-Ranges", "bytes");
    r.setHeader("ETag", etag);
    r.setHeader("Last-Modified", httpDate(modified));
    r.rate = m_service.bandwidth;
    qint64 from = 0;
    qint64 to = data.size() - 1;
    bool satisfiable = true;
    const QByteArray range = request.header("range");
    if (!range.isEmpty() && !request.hasFault(QStringLiteral("ignore-range")) && parseRange(range, data.size(), from, to, satisfiable)) {
        if (!satisfiable) {
            HttpResponse e = HttpResponse::text("Requested Range Not Satisfiable", 416);
            e.setHeader("Content-Range", "bytes */" + QByteArray::number(data.size()));
            return e;
        }
        r.status = 206;
        r.setHeader("Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' + QByteArray::number(data.size()));
    }
    r.body = data.mid(from, to - from + 1);
    return r;
}
