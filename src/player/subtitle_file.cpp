/*
 * Reads a subtitle file's bytes as text and writes that text out again as a UTF-8 copy under a new
 * name. writeUtf8Copy loads the whole file and passes it to decode, which tries strict UTF-8 first
 * and turns to the single-byte table only when that fails. Nothing is kept between calls, and a
 * failed open or a short write comes back as an empty path.
 */
#include "subtitle_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>

namespace subtitle_file {

namespace {

// Windows-1256, bytes 0x80 to 0xFF (the lower half is ASCII). Kept here so the reading does not
// depend on the platform's converters.
constexpr char16_t kWindows1256[128] = {
    0x20AC, 0x067E, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0679, 0x2039, 0x0152, 0x0686, 0x0698, 0x0688,
    0x06AF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x06A9, 0x2122, 0x0691, 0x203A, 0x0153, 0x200C, 0x200D, 0x06BA,
    0x00A0, 0x060C, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x06BE, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x061B, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x061F,
    0x06C1, 0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627,
    0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F,
    0x0630, 0x0631, 0x0632, 0x0633, 0x0634, 0x0635, 0x0636, 0x00D7,
    0x0637, 0x0638, 0x0639, 0x063A, 0x0640, 0x0641, 0x0642, 0x0643,
    0x00E0, 0x0644, 0x00E2, 0x0645, 0x0646, 0x0647, 0x0648, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0649, 0x064A, 0x00EE, 0x00EF,
    0x064B, 0x064C, 0x064D, 0x064E, 0x00F4, 0x064F, 0x0650, 0x00F7,
    0x0651, 0x00F9, 0x0652, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x06D2
};

QString decodeWindows1256(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // char may be signed: without the cast, byte 0xC7 would be negative, pass the test below
        // 0x80 and miss the table. As 199 it gives index 71, U+0627.
        const auto b = static_cast<unsigned char>(c);
        out.append(b < 0x80 ? QChar(b) : QChar(kWindows1256[b - 0x80]));
    }
    return out;
}

} // namespace

QString decode(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the data an error instead of something held
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString runs the conversion, so hasError() has its answer only after
    // this line.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return decodeWindows1256(bytes);
}

bool isTextSubtitle(const QString &fileName)
{
    static const QStringList suffixes{QStringLiteral("srt"), QStringLiteral("ass"), QStringLiteral("ssa"),
                                      QStringLiteral("vtt"), QStringLiteral("sub"), QStringLiteral("txt")};
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}

QString writeUtf8Copy(const QString &sourcePath, const QString &folder)
{
    QFile in(sourcePath);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QString text = decode(in.readAll());
    const QString suffix = QFileInfo(sourcePath).suffix().toLower();
    // A random name keeps copies of equally named files apart. "Film.SRT" ends in ".srt", and so
    // does a name without a suffix.
    const QString target = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.')
        + (suffix.isEmpty() ? QStringLiteral("srt") : suffix);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    const QByteArray data = text.toUtf8();
    if (out.write(data) != data.size())
        return {};
    return target;
}

} // namespace subtitle_file
