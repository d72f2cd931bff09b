// Artwork of the demo catalogue, drawn by the service itself (no text, so no fonts are needed).
#include "media.h"

#include "demo_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>

namespace {

// Folds the first four MD5 bytes of the key into one number, low byte first, so a key gives the
// same colours whenever its picture is drawn again. The quint8 casts stop a byte of 0x80 or more
// from being sign-extended over the higher bytes.
quint32 seedOf(const QString &key)
{
    const QByteArray h = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
    return quint32(quint8(h[0])) | quint32(quint8(h[1])) << 8 | quint32(quint8(h[2])) << 16 | quint32(quint8(h[3])) << 24;
}

// Turns the seed into a hue and lets callers pick related colours by offset: seed 350 with offset
// 140 gives 490 % 360 = 130.
QColor hueColor(quint32 seed, int offset, int saturation, int value)
{
    return QColor::fromHsv(int((seed + quint32(offset)) % 360), saturation, value);
}

// The base picture of posters, backdrops and avatars: a gradient with six soft spots of light.
// `round` needs the alpha format, because the corners outside the ellipse stay transparent. Width
// and height must be above zero, as both are used as divisors below.
QImage artwork(int width, int height, quint32 seed, bool round)
{
    QImage image(width, height, round ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(round ? Qt::transparent : Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (round) {
        QPainterPath clip;
        clip.addEllipse(QRectF(0, 0, width, height));
        p.setClipPath(clip);
    }
    QLinearGradient bg(0, 0, width * 0.3, height);
    bg.setColorAt(0, hueColor(seed, 0, 170, 210));
    bg.setColorAt(1, hueColor(seed, 140, 200, 60));
    p.fillRect(image.rect(), bg);
    for (int i = 0; i < 6; ++i) {
        // Each spot gets its own number from the seed; the unsigned product wraps, which is
        // intended. The radius is 0.12 to 0.41 of the shorter side, so 36 to 123 pixels on a
        // 300x450 poster.
        const quint32 s = seed * 2654435761u + quint32(i) * 40503u;
        const qreal r = (0.12 + (s % 30) / 100.0) * qMin(width, height);
        const QPointF c((s >> 8) % quint32(width), (s >> 16) % quint32(height));
        QRadialGradient g(c, r);
        QColor col = hueColor(seed, 60 + i * 25, 150, 255);
        col.setAlpha(150);
        g.setColorAt(0, col);
        // Fades to the same colour at alpha 0, so the spot has no visible rim.
        col.setAlpha(0);
        g.setColorAt(1, col);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
    return image;
}

// Puts a head and shoulders on the round artwork. At size 200 the head is centred at (100, 76)
// with radius 34, and the shoulders start at y 130 and run past the lower edge.
QImage person(int size, quint32 seed)
{
    QImage image = artwork(size, size, seed, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(size / 2.0, size * 0.38), size * 0.17, size * 0.17);
    p.drawEllipse(QPointF(size / 2.0, size * 0.95), size * 0.34, size * 0.3);
    return image;
}

// Darkens the lower 45% of the artwork so that the three pale bars, which stand in for title
// lines, stay visible. At width 300 they are 240, 174 and 108 wide.
QImage poster(int width, int height, quint32 seed)
{
    QImage image = artwork(width, height, seed, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, height * 0.55, 0, height);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 190));
    p.fillRect(image.rect(), shade);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(width * 0.1, height * (0.78 + i * 0.05), width * (0.8 - i * 0.22), height * 0.025), 3, 3);
    return image;
}

QImage icon(int size, quint32 seed)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hueColor(seed, 0, 160, 230));
    p.drawRoundedRect(QRectF(size * 0.08, size * 0.08, size * 0.84, size * 0.84), size * 0.22, size * 0.22);
    p.setBrush(QColor(255, 255, 255, 230));
    QPolygonF play;
    play << QPointF(size * 0.4, size * 0.3) << QPointF(size * 0.72, size * 0.5) << QPointF(size * 0.4, size * 0.7);
    p.drawPolygon(play);
    return image;
}

// A card with a chip and four dots. At 240x80 the chip ends near x 63 and the dots sit at 108,
// 132, 156 and 180.
QImage gateway(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, hueColor(seed, 0, 180, 200));
    g.setColorAt(1, hueColor(seed, 40, 180, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, width, height), 14, 14);
    p.setBrush(QColor(255, 255, 255, 210));
    p.drawRoundedRect(QRectF(width * 0.08, height * 0.3, height * 0.55, height * 0.4), 5, 5);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(width * (0.45 + i * 0.1), height / 2.0), height * 0.06, height * 0.06);
    return image;
}

} // namespace

// Finds the file behind an image path, drawing it on the first request and reusing it afterwards.
// An empty result means an unknown path, a missing upload or a failed save.
QString MediaSite::imageFile(const QString &path)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^/img/(poster/\\d+\\.jpg|backdrop/\\d+\\.jpg|avatar/person/\\d+\\.png|avatar/user/\\d+\\.png|avatar/guest\\.png|"
        "genre/\\d+/icon\\.png|genre/\\d+/background\\.jpg|plan/\\d+\\.png|gateway/[a-z0-9-]+\\.png|uploads/[A-Za-z0-9_.-]+)$"));
    const auto m = pattern.match(path);
    if (!m.hasMatch())
        return {};
    const QString key = m.captured(1);
    if (key.startsWith(QLatin1String("uploads/"))) {
        // The pattern allows no slash in an upload name. It does let ".." through, but that is a
        // directory and fails the isFile test.
        const QString file = QDir(m_service.dataDir).filePath(key);
        return QFileInfo(file).isFile() ? file : QString();
    }
    QDir dir(m_service.dataDir);
    dir.mkpath(QStringLiteral("images"));
    // Flattens the key into one directory: avatar/person/7.png is kept as
    // images/avatar_person_7.png.
    const QString file = dir.filePath(QStringLiteral("images/") + QString(key).replace(QLatin1Char('/'), QLatin1Char('_')));
    if (QFileInfo(file).isFile())
        return file;
    // Only the number counts here: poster/12.jpg and backdrop/12.jpg both give "12", so they share
    // their colours. The other kinds seed from the whole key.
    const quint32 seed = seedOf(key.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('/'), 1));
    QImage image;
    if (key.startsWith(QLatin1String("poster/")))
        image = poster(300, 450, seed);
    else if (key.startsWith(QLatin1String("backdrop/")))
        image = artwork(960, 540, seed, false);
    else if (key.startsWith(QLatin1String("avatar/")))
        image = person(200, seedOf(key));
    else if (key.endsWith(QLatin1String("icon.png")) || key.startsWith(QLatin1String("plan/")))
        image = icon(96, seedOf(key));
    else if (key.endsWith(QLatin1String("background.jpg")))
        image = artwork(640, 360, seedOf(key), false);
    else if (key.startsWith(QLatin1String("gateway/")))
        image = gateway(240, 80, seedOf(key));
    // Saved under a temporary name first, so a broken-off save is not taken for a finished picture
    // next time. The format is passed explicitly because ".part" does not reveal it.
    const QString tmp = file + QStringLiteral(".part");
    if (image.isNull() || !image.save(tmp, key.endsWith(QLatin1String(".jpg")) ? "JPG" : "PNG", 85))
        return {};
    // QFile::rename does not overwrite, so an existing target has to go first.
    QFile::remove(file);
    QFile::rename(tmp, file);
    return file;
}
