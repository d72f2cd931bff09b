/*
 * Builds demo videos, subtitles and a signed update installer at start-up, then answers HTTP
 * requests for them. prepare() has to succeed before handle() can serve them: it fills the media
 * folder through generate() when something is missing, and makes the installer and its signature
 * in memory. handle() routes on the first path segment and passes files on disk to serveFile() and
 * bytes in memory to serveBytes(), which add cache validators and byte ranges. The quality codes
 * in kClips tie the two halves together, as they name both the generated files and the URLs.
 */
#include "media.h"

#include "bitmap_subtitles.h"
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

// The captions in kSrtFa and kSrtEn end at 3.8 s, so they fit inside the clip; a shorter clip
// needs new cue times.
constexpr int kClipSeconds = 4;
// Titles are one short segment repeated by stream copy: films of 90 minutes, episodes of 35.
constexpr int kSegmentSeconds = 10;
constexpr int kFilmSegments = 540;
constexpr int kEpisodeSegments = 210;
// The failing file stops after about this much of its playing time.
constexpr int kCutSeconds = 6;

// One encoding of the test pictures. The code serves as the URL file name and as the suffix of the
// files on disk, and the codec is the encoder name given to ffmpeg.
struct ClipFormat
{
    const char *code;
    int width;
    int height;
    const char *codec;
};
// Sizes have to be even because the video is encoded as yuv420p: 480 * 16 / 9 is 853.3, hence 854.
// Order matters too: prepare() takes the episode of the last entry, the final video generate()
// writes, as the sign of a finished folder.
const ClipFormat kClips[] = {
    {"1080p-x265", 1920, 1080, "libx265"}, {"1080p-x264", 1920, 1080, "libx264"}, {"720p-x264", 1280, 720, "libx264"},
    {"720p-x265", 1280, 720, "libx265"},   {"480p-x264", 854, 480, "libx264"},
};

const char kSrtFa[] = "1\n00:00:00,200 --> 00:00:01,800\nسلام، به ولمورا خوش آمدید.\n\n"
                      "2\n00:00:02,000 --> 00:00:03,800\nاین یک کلیپ نمایشی است.\n";
const char kSrtEn[] = "1\n00:00:00,200 --> 00:00:01,800\nHello, welcome to Velmora.\n\n"
                      "2\n00:00:02,000 --> 00:00:03,800\nThis is a demo clip.\n";

// The lines of one segment: punctuation, brackets, Latin words and digits inside Persian text.
struct Line
{
    // Times count from the start of the segment and have to stay below kSegmentSeconds, or a
    // caption would run into the next repetition.
    int startMs;
    int endMs;
    const char *fa;
    const char *en;
};
const Line kSegmentLines[] = {
    {500, 4500, "سلام! به «ولمورا» خوش آمدید (نسخه Desktop 2).", "Hello! Welcome to \"Velmora\" (Desktop 2)."},
    {5000, 9500, "قسمت 3 را ساعت 21:30 روی Linux می‌بینید؟", "Are you watching episode 3 at 21:30 on Linux?"},
};
// Where the bitmap track shows its caption in each segment.
const bitmap_subtitles::Cue kBitmapCues[] = {{1000, 4000}, {6000, 9000}};

// Formats milliseconds as an SRT time with a comma before the fraction. For example 3725042 gives
// 1 hour, 62 % 60 = 2 minutes, 3725 % 60 = 5 seconds and 42 ms: "01:02:05,042".
QString srtTime(qint64 ms)
{
    return QStringLiteral("%1:%2:%3,%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// The segment's lines repeated `segments` times, as SRT text.
QString srtText(bool persian, int segments)
{
    QString out;
    // The cue number runs on across segments, so a film's text has 540 * 2 = 1080 cues. The first
    // cue of the second segment is number 3 and starts at 10000 + 500 ms, "00:00:10,500".
    int n = 0;
    for (int s = 0; s < segments; ++s) {
        for (const Line &line : kSegmentLines) {
            const qint64 offset = qint64(s) * kSegmentSeconds * 1000;
            out += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                       .arg(++n)
                       .arg(srtTime(offset + line.startMs), srtTime(offset + line.endMs), QString::fromUtf8(persian ? line.fa : line.en));
        }
    }
    return out;
}

// Windows-1256, the code page older Persian subtitle files are written in. It has no Persian yeh
// (U+06CC): such files carry the Arabic one, as this does.
QByteArray toWindows1256(const QString &text)
{
    // Characters outside the four runs handled below. The runs break where the code page puts
    // other characters between the Arabic letters, so U+0644 maps to 0xE1 here while U+0643 ends
    // one run at 0xDF and U+0645 starts the next at 0xE3.
    static const QHash<char16_t, uchar> special{
        {0x067E, 0x81}, {0x0686, 0x8D}, {0x0698, 0x8E}, {0x06AF, 0x90}, {0x06A9, 0x98}, {0x200C, 0x9D}, {0x060C, 0xA1},
        {0x00AB, 0xAB}, {0x00BB, 0xBB}, {0x061B, 0xBA}, {0x061F, 0xBF}, {0x0640, 0xDC}, {0x0644, 0xE1}, {0x0649, 0xEC},
        {0x064A, 0xED}, {0x06CC, 0xED},
    };
    QByteArray out;
    // ASCII passes through, then the table is tried, then the runs by offset: U+0628 is 7 after
    // U+0621 and becomes 0xC1 + 7 = 0xC8. Whatever is left turns into '?', so each UTF-16 unit
    // yields exactly one byte.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out.append(char(u));
        else if (special.contains(u))
            out.append(char(special.value(u)));
        else if (u >= 0x0621 && u <= 0x0636)
            out.append(char(0xC1 + (u - 0x0621)));
        else if (u >= 0x0637 && u <= 0x063A)
            out.append(char(0xD8 + (u - 0x0637)));
        else if (u >= 0x0641 && u <= 0x0643)
            out.append(char(0xDD + (u - 0x0641)));
        else if (u >= 0x0645 && u <= 0x0648)
            out.append(char(0xE3 + (u - 0x0645)));
        else
            out.append('?');
    }
    return out;
}

// The C locale keeps day and month names in English whatever the system language is. The quoted
// GMT is literal text, which is why the time is converted to UTC first. serveFile() also compares
// this exact string with If-Range.
QByteArray httpDate(const QDateTime &time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

// Replaces an existing file. A short write counts as a failure, just like a file that cannot be
// opened.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The signature of a JPEG (or PNG) file followed by bytes that are no picture: no 0xFF byte,
// so a JPEG reader meets no marker before the end.
QByteArray brokenImage(const QString &path, bool png)
{
    // The lengths are given because the JPEG header contains zero bytes, at which a plain C string
    // would end.
    QByteArray data = png ? QByteArray("\x89PNG\r\n\x1a\n", 8) : QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    // The filler is a hash chain seeded with the path, so a URL yields the same bytes, and thus
    // the same ETag, on every request. Blocks of 32 bytes are added until 4096 is reached: 20 +
    // 128 * 32 = 4116 bytes for a JPEG, 4104 for a PNG.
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
    // Registers the embedded resource explicitly, since a linker may drop it from a static
    // library; prepare() reads the signing key from a resource path. The macro does not work
    // inside a namespace, so this class has to stay in the global one.
    Q_INIT_RESOURCE(demo_keys);
}

// handle() checks a requested video name against this list before it builds a file path from it.
QStringList MediaSite::qualityCodes()
{
    QStringList out;
    for (const ClipFormat &c : kClips)
        out << QString::fromLatin1(c.code);
    return out;
}

QString MediaSite::clipPath(const QString &qualityCode) const
{
    return mediaPath(QStringLiteral("clip"), qualityCode);
}

// Brings the media folder to a complete state and creates the installer; on false, error holds the
// reason. The folder is rebuilt as a whole if one file is missing, while a complete one is used as
// it is, without running ffmpeg.
bool MediaSite::prepare(QString &error)
{
    QDir media(m_service.mediaDir);
    bool complete = true;
    for (const QString &name : {QStringLiteral("subtitles-fa.srt"), QStringLiteral("subtitles-fa-1256.srt"), QStringLiteral("subtitles-en.srt")})
        complete = complete && media.exists(name);
    // Three kinds in five formats make 15 videos. A missing file reports size 0, so one test
    // catches both absent and empty files.
    for (const ClipFormat &c : kClips)
        for (const QString &kind : {QStringLiteral("clip"), QStringLiteral("film"), QStringLiteral("episode")})
            complete = complete && QFileInfo(mediaPath(kind, QString::fromLatin1(c.code))).size() > 0;
    if (!complete) {
        // Build into a fresh folder beside the target and move it in place, so that several
        // services starting at once never see half-written clips.
        QDir parent = QFileInfo(m_service.mediaDir).absoluteDir();
        parent.mkpath(QStringLiteral("."));
        // The work folder shares the target's parent so that the final rename stays on one file
        // system and moves the folder in a single step.
        QTemporaryDir work(parent.filePath(QStringLiteral(".media-XXXXXX")));
        if (!work.isValid()) {
            error = QStringLiteral("cannot create a folder for the clips under %1").arg(parent.path());
            return false;
        }
        m_service.log(QStringLiteral("Generating the demo clips with ffmpeg (once)..."));
        if (!generate(QDir(work.path()), error))
            return false;
        // Until here a failure lets QTemporaryDir delete the partial output. From here on the
        // folder is to outlive this object, so a failed rename has to remove it by hand.
        work.setAutoRemove(false);
        if (QDir(m_service.mediaDir).exists() && !QDir(m_service.mediaDir).isEmpty()) {
            // Another service finished first, or an incomplete folder is in the way: replace it.
            const QString old = m_service.mediaDir + QStringLiteral(".old-") + QString::number(QRandomGenerator::global()->generate());
            QDir().rename(m_service.mediaDir, old);
            QDir(old).removeRecursively();
        } else {
            // Removes just an empty folder, which would otherwise block the rename; if there is
            // none, the call fails without effect.
            QDir().rmdir(m_service.mediaDir);
        }
        if (!QDir().rename(work.path(), m_service.mediaDir)) {
            QDir(work.path()).removeRecursively();
            // Someone else moved a complete folder in meanwhile: accept theirs.
            if (!QFileInfo(mediaPath(QStringLiteral("episode"), QStringLiteral("480p-x264"))).exists()) {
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
    // Padding comes from a hash chain over the script, so one build number gives the same bytes,
    // signature and ETag on each start. A line is 2 + 128 + 1 = 131 bytes, so the size ends
    // between 393216 and 393346 bytes, and the leading "# " keeps it a shell comment.
    QByteArray block = QCryptographicHash::hash(installer, QCryptographicHash::Sha512);
    while (installer.size() < 384 * 1024) {
        block = QCryptographicHash::hash(block, QCryptographicHash::Sha512);
        installer += "# " + block.toHex() + '\n';
    }
    m_installer = installer;
    QFile key(QStringLiteral(":/keys/update-signing-demo.pem"));
    key.open(QIODevice::ReadOnly);
    // The signature covers exactly the bytes that serveBytes() sends, so the installer may not
    // change after this point.
    m_installerSignature = crypto::ed25519Sign(key.readAll(), m_installer);
    // An Ed25519 signature is 64 bytes long; another length, such as an empty result, makes
    // prepare() fail.
    if (m_installerSignature.size() != 64) {
        error = QStringLiteral("cannot sign the demo installer");
        return false;
    }
    return true;
}

namespace {

// Runs ffmpeg and blocks until it ends, for at most three minutes. Its error output is merged into
// the normal output so that readAll() can put it in the message; "what" names the job there. The
// -y option keeps ffmpeg from asking before it overwrites a file.
bool runFfmpeg(const QStringList &arguments, const QString &what, QString &error)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    if (!ffmpeg.waitForStarted()) {
        error = QStringLiteral("ffmpeg is not installed (scripts/install-deps.sh installs it)");
        return false;
    }
    ffmpeg.waitForFinished(180000);
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        error = QStringLiteral("ffmpeg failed for %1: %2").arg(what, QString::fromUtf8(ffmpeg.readAll()));
        return false;
    }
    return true;
}

// Languages, names and defaults of the tracks: Persian audio and text subtitles first and chosen,
// English, then the bitmap subtitles (Persian) when there are any.
QStringList trackTags(bool bitmap)
{
    QStringList out;
    const auto tag = [&out](const QString &stream, const QString &language, const QString &title, const QString &disposition) {
        out << QStringLiteral("-metadata:s:%1").arg(stream) << QStringLiteral("language=") + language
            << QStringLiteral("-metadata:s:%1").arg(stream) << QStringLiteral("title=") + title
            << QStringLiteral("-disposition:%1").arg(stream) << disposition;
    };
    tag(QStringLiteral("a:0"), QStringLiteral("per"), QStringLiteral("فارسی"), QStringLiteral("default"));
    tag(QStringLiteral("a:1"), QStringLiteral("eng"), QStringLiteral("English"), QStringLiteral("0"));
    tag(QStringLiteral("s:0"), QStringLiteral("per"), QStringLiteral("فارسی"), QStringLiteral("default"));
    tag(QStringLiteral("s:1"), QStringLiteral("eng"), QStringLiteral("English"), QStringLiteral("0"));
    if (bitmap)
        tag(QStringLiteral("s:2"), QStringLiteral("per"), QStringLiteral("فارسی (تصویری)"), QStringLiteral("0"));
    return out;
}

// The flag marks the segment rather than the short clip, and also selects the slower preset. At 24
// frames a second, 48 frames are 2 s; equal minimum and maximum distances with scene cuts off fix
// the spacing, giving 240 / 48 = 5 key frames in a segment.
QStringList videoCodecArguments(const ClipFormat &c, bool keyframesEvery2s)
{
    // The segment is encoded once and repeated hundreds of times: worth a slower preset.
    QStringList args{QStringLiteral("-c:v"), QString::fromLatin1(c.codec), QStringLiteral("-preset"),
                     keyframesEvery2s ? QStringLiteral("veryfast") : QStringLiteral("ultrafast"),
                     QStringLiteral("-crf"), QStringLiteral("34"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-threads"), QStringLiteral("2")};
    const bool x265 = QString::fromLatin1(c.codec) == QLatin1String("libx265");
    if (keyframesEvery2s && !x265)
        args << QStringLiteral("-g") << QStringLiteral("48") << QStringLiteral("-keyint_min") << QStringLiteral("48") << QStringLiteral("-sc_threshold") << QStringLiteral("0");
    // x265 takes its settings as one colon-separated value and has its own log level, which
    // ffmpeg's -loglevel does not control.
    if (x265)
        args << QStringLiteral("-x265-params")
             << (keyframesEvery2s ? QStringLiteral("log-level=error:keyint=48:min-keyint=48:scenecut=0") : QStringLiteral("log-level=error"))
             << QStringLiteral("-tag:v") << QStringLiteral("hvc1");
    return args;
}

} // namespace

// Gives names such as "film-720p-x264.mkv". generate() spells out the same pattern for its work
// folder, so both have to change together.
QString MediaSite::mediaPath(const QString &kind, const QString &qualityCode) const
{
    return QDir(m_service.mediaDir).filePath(QStringLiteral("%1-%2.mkv").arg(kind, qualityCode));
}

// Fills the work folder with three subtitle files and 15 videos. Each format gets a short clip and
// one encoded segment, which is then joined into a film and an episode without encoding again. On
// a failed ffmpeg run it returns at once and leaves the clean-up to the caller's temporary folder.
bool MediaSite::generate(const QDir &work, QString &error)
{
    writeFile(work.filePath(QStringLiteral("subtitles-fa.srt")), srtText(true, kFilmSegments).toUtf8());
    writeFile(work.filePath(QStringLiteral("subtitles-fa-1256.srt")), toWindows1256(srtText(true, kFilmSegments)));
    writeFile(work.filePath(QStringLiteral("subtitles-en.srt")), srtText(false, kFilmSegments).toUtf8());
    const QString clipFa = work.filePath(QStringLiteral("clip-fa.srt"));
    const QString clipEn = work.filePath(QStringLiteral("clip-en.srt"));
    writeFile(clipFa, kSrtFa);
    writeFile(clipEn, kSrtEn);
    const QString segmentFa = work.filePath(QStringLiteral("segment-fa.srt"));
    const QString segmentEn = work.filePath(QStringLiteral("segment-en.srt"));
    writeFile(segmentFa, srtText(true, 1).toUtf8());
    writeFile(segmentEn, srtText(false, 1).toUtf8());
    const QStringList lavfi{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i")};
    const QStringList audioCodec{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("48k"), QStringLiteral("-ac"), QStringLiteral("1")};
    for (const ClipFormat &c : kClips) {
        const QString code = QString::fromLatin1(c.code);
        // The short clip (trailers): a busy test picture.
        const QString seconds = QString::number(kClipSeconds);
        // Inputs are numbered in the order they are added: 0 is the picture, 1 and 2 the tones, 3
        // and 4 the subtitles. The maps below rely on this, and without them ffmpeg would keep one
        // stream per type.
        QStringList args = lavfi + QStringList{QStringLiteral("testsrc2=size=%1x%2:rate=24:duration=%3").arg(c.width).arg(c.height).arg(seconds)};
        args << lavfi << QStringLiteral("sine=frequency=440:duration=") + seconds << lavfi << QStringLiteral("sine=frequency=660:duration=") + seconds
             << QStringLiteral("-i") << clipFa << QStringLiteral("-i") << clipEn;
        args << QStringLiteral("-map") << QStringLiteral("0:v") << QStringLiteral("-map") << QStringLiteral("1:a") << QStringLiteral("-map") << QStringLiteral("2:a")
             << QStringLiteral("-map") << QStringLiteral("3:s") << QStringLiteral("-map") << QStringLiteral("4:s");
        args << videoCodecArguments(c, false) << audioCodec << QStringLiteral("-c:s") << QStringLiteral("srt") << trackTags(false)
             << work.filePath(QStringLiteral("clip-%1.mkv").arg(code));
        if (!runFfmpeg(args, code, error))
            return false;

        // One segment of a title: a quiet picture (cheap to repeat) with a moving block,
        // two audio tracks, Persian and English text subtitles and a bitmap track.
        const QString sup = work.filePath(QStringLiteral("segment-%1.sup").arg(c.height));
        QList<bitmap_subtitles::Cue> cues(std::begin(kBitmapCues), std::end(kBitmapCues));
        // The captions are drawn for the size of this picture, which is why the track is made anew
        // for each format.
        writeFile(sup, bitmap_subtitles::pgsStream(cues, QSize(c.width, c.height)));
        const QString segmentSeconds = QString::number(kSegmentSeconds);
        // A block a sixth of the picture in size crosses it once per segment. At 1920x1080 it is
        // 320x180 and x runs from 0 to 1600, being 800 at t = 5, with y fixed at (1080 - 180) / 4
        // = 225. The lavfi input needs the final label out0.
        const QString picture = QStringLiteral("color=c=0x1d2b3a:size=%1x%2:rate=24:duration=%3,drawgrid=w=iw/8:h=ih/8:t=2:c=0x2f4050[bg];"
                                               "color=c=0xe0a040:size=%4x%5:rate=24:duration=%3[fg];"
                                               "[bg][fg]overlay=x='(W-w)*t/%3':y=(H-h)/4[out0]")
                                    .arg(c.width).arg(c.height).arg(segmentSeconds).arg(c.width / 6).arg(c.height / 6);
        const QString segment = work.filePath(QStringLiteral("segment-%1.mkv").arg(code));
        args = lavfi + QStringList{picture};
        args << lavfi << QStringLiteral("sine=frequency=440:duration=") + segmentSeconds << lavfi << QStringLiteral("sine=frequency=660:duration=") + segmentSeconds
             << QStringLiteral("-i") << segmentFa << QStringLiteral("-i") << segmentEn << QStringLiteral("-f") << QStringLiteral("sup") << QStringLiteral("-i") << sup;
        args << QStringLiteral("-map") << QStringLiteral("0:v") << QStringLiteral("-map") << QStringLiteral("1:a") << QStringLiteral("-map") << QStringLiteral("2:a")
             << QStringLiteral("-map") << QStringLiteral("3:s") << QStringLiteral("-map") << QStringLiteral("4:s") << QStringLiteral("-map") << QStringLiteral("5:s");
        // The later -c:s:2 overrides -c:s for the third subtitle track, since a bitmap track
        // cannot be turned into SRT text. The low audio rate keeps long titles small: 8 kbit/s
        // over 5400 s is about 5.4 MB a track.
        args << videoCodecArguments(c, true) << QStringLiteral("-c:a") << QStringLiteral("libopus") << QStringLiteral("-b:a") << QStringLiteral("8k")
             << QStringLiteral("-ac") << QStringLiteral("1") << QStringLiteral("-c:s") << QStringLiteral("srt") << QStringLiteral("-c:s:2") << QStringLiteral("copy")
             << trackTags(true) << segment;
        if (!runFfmpeg(args, code, error))
            return false;

        // Films and episodes: the segment repeated, stream copy only.
        for (const auto &[kind, count] : {std::pair{QStringLiteral("film"), kFilmSegments}, std::pair{QStringLiteral("episode"), kEpisodeSegments}}) {
            const QString list = work.filePath(QStringLiteral("%1-%2.txt").arg(kind, code));
            QByteArray lines;
            // Names in a concat list are resolved against the list's own folder, so the bare file
            // name is enough. A film lists the same segment 540 times.
            for (int i = 0; i < count; ++i)
                lines += "file '" + QFileInfo(segment).fileName().toUtf8() + "'\n";
            writeFile(list, lines);
            // "-map 0" carries over all six streams: the video, two audio and three subtitle
            // tracks. The tags are output options, so they are given again for the joined file.
            args = QStringList{QStringLiteral("-f"), QStringLiteral("concat"), QStringLiteral("-safe"), QStringLiteral("0"), QStringLiteral("-i"), list,
                               QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy")}
                + trackTags(true) + QStringList{work.filePath(QStringLiteral("%1-%2.mkv").arg(kind, code))};
            if (!runFfmpeg(args, kind + QLatin1Char(' ') + code, error))
                return false;
            QFile::remove(list);
        }
        QFile::remove(segment);
        QFile::remove(sup);
    }
    // The whole work folder becomes the media folder, so inputs left here would end up in it.
    for (const QString &name : {clipFa, clipEn, segmentFa, segmentEn})
        QFile::remove(name);
    return true;
}

// Empty path parts are dropped, and value() yields an empty string past the end, so short paths
// fall through to the final 404. HEAD is given the same response as GET here.
HttpResponse MediaSite::handle(HttpRequest &request)
{
    if (request.method != "GET" && request.method != "HEAD")
        return HttpResponse::text("Method Not Allowed", 405);
    const QString path = request.path;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.value(0) == QLatin1String("media") && parts.size() >= 2) {
        const QString file = parts.last();
        if (file.endsWith(QLatin1String(".mkv"))) {
            // Only the second and the last part count: "/media/movies/x/720p-x264.mkv" gives the
            // code "720p-x264" and the file "film-720p-x264.mkv".
            const QString code = file.chopped(4);
            if (!qualityCodes().contains(code))
                return HttpResponse::notFound();
            // Films and episodes play at full length; the failing file is a film whose body stops
            // a few seconds in (on every request); trailers are the short clip.
            const QString kind = parts[1] == QLatin1String("movies") || parts[1] == QLatin1String("cut") ? QStringLiteral("film")
                : parts[1] == QLatin1String("series")                                                 ? QStringLiteral("episode")
                                                                                                      : QStringLiteral("clip");
            HttpResponse r = serveFile(request, mediaPath(kind, code), "video/x-matroska");
            if (parts[1] == QLatin1String("cut") && r.fileLength >= 0) {
                // Converts playing time to bytes as a share of the file: at 90000000 bytes, * 6 /
                // 5400 gives 100000. Subtracting the range start keeps the stop at the same place
                // in the file, so a resume at 40000 gets 60000 bytes and one beyond the cut gets
                // 0.
                const qint64 cutAt = QFileInfo(mediaPath(kind, code)).size() * kCutSeconds / (qint64(kFilmSegments) * kSegmentSeconds);
                r.cutAfter = qMax<qint64>(0, cutAt - r.fileOffset);
            }
            return r;
        }
        // Maps the URL name to the stored name and its type. The charset has to match the encoding
        // generate() wrote, because the two Persian files differ in nothing else but their bytes.
        static const QHash<QString, QPair<QString, QByteArray>> subtitles{
            {QStringLiteral("fa.srt"), {QStringLiteral("subtitles-fa.srt"), "application/x-subrip; charset=utf-8"}},
            {QStringLiteral("fa-1256.srt"), {QStringLiteral("subtitles-fa-1256.srt"), "application/x-subrip; charset=windows-1256"}},
            {QStringLiteral("en.srt"), {QStringLiteral("subtitles-en.srt"), "application/x-subrip; charset=utf-8"}},
        };
        if (subtitles.contains(file))
            return serveFile(request, QDir(m_service.mediaDir).filePath(subtitles[file].first), subtitles[file].second);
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
            // The picture is made for each request, so the start time serves as a stable
            // modification date.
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
        // The detached signature sits beside the installer under the same name plus ".sig", as 64
        // raw bytes.
        if (parts[1] == name + QStringLiteral(".sig"))
            return serveBytes(request, m_installerSignature, "application/octet-stream", m_started);
    }
    return HttpResponse::notFound();
}

// Describes a file response by path, offset and length instead of loading the content. The outcome
// is 404, 304, 416, 206 for a part or the whole file.
HttpResponse MediaSite::serveFile(HttpRequest &request, const QString &path, const QByteArray &type)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return HttpResponse::notFound();
    HttpResponse r;
    const qint64 size = info.size();
    QDateTime modified = info.lastModified().toUTC();
    // Size and modification time in hex form the tag, so a rewritten file gets a new one without
    // its content being read.
    QByteArray etag = '"' + QByteArray::number(size, 16) + '-' + QByteArray::number(info.lastModified().toMSecsSinceEpoch(), 16) + '"';
    if (request.hasFault(QStringLiteral("change-etag"))) {
        // The counter gives each such response a tag not used before, so a client that resumes
        // with an earlier tag sees the file as changed.
        ++m_etagGeneration;
        etag = '"' + QByteArray::number(size, 16) + "-g" + QByteArray::number(m_etagGeneration) + '"';
        modified = QDateTime::currentDateTimeUtc();
    }
    r.setHeader("Content-Type", type);
    r.setHeader("Accept-Ranges", "bytes");
    r.setHeader("ETag", etag);
    r.setHeader("Last-Modified", httpDate(modified));
    r.setHeader("Cache-Control", "public, max-age=3600");
    // Tested before the range, so a client with a current copy gets 304 even if it also asked for
    // a part. The validators are already set and go out with it.
    if (request.header("if-none-match") == etag) {
        r.status = 304;
        return r;
    }
    r.filePath = path;
    r.rate = path.contains(QLatin1String("/images/")) ? 0 : m_service.bandwidth;
    const QByteArray range = request.header("range");
    const QByteArray ifRange = request.header("if-range");
    // If-Range may hold the tag or the date. If neither matches, the range is dropped and the
    // whole file is sent, which keeps a client from joining parts of two versions.
    const bool rangeApplies = !range.isEmpty() && !request.hasFault(QStringLiteral("ignore-range"))
        && (ifRange.isEmpty() || ifRange == etag || ifRange == httpDate(modified));
    qint64 from = 0;
    // Both ends are inclusive, so 1000 bytes span 0 to 999. For an empty file this is -1, and the
    // length below comes to 0.
    qint64 to = size - 1;
    bool satisfiable = true;
    if (rangeApplies && parseByteRange(range, size, from, to, satisfiable)) {
        if (!satisfiable) {
            HttpResponse e = HttpResponse::text("Requested Range Not Satisfiable", 416);
            // Tells the client the real size so that it can ask again with a valid range. A fresh
            // response is used so that the file set up in r is not sent.
            e.setHeader("Content-Range", "bytes */" + QByteArray::number(size));
            e.setHeader("ETag", etag);
            return e;
        }
        r.status = 206;
        // For bytes 200 to 499 of 1000 this reads "bytes 200-499/1000", and the length below is
        // 499 - 200 + 1 = 300.
        r.setHeader("Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' + QByteArray::number(size));
    }
    r.fileOffset = from;
    r.fileLength = to - from + 1;
    return r;
}

// The counterpart of serveFile() for generated content, with the selected bytes copied into the
// body. The date goes into the header alone and does not affect the tag.
HttpResponse MediaSite::serveBytes(HttpRequest &request, const QByteArray &data, const QByteArray &type, const QDateTime &modified)
{
    HttpResponse r;
    // The tag comes from the content, so equal bytes keep their tag across restarts even though
    // Last-Modified moves with the start time.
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
    if (!range.isEmpty() && !request.hasFault(QStringLiteral("ignore-range")) && parseByteRange(range, data.size(), from, to, satisfiable)) {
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
