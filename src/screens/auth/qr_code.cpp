/*
 * Turns a text into a QR matrix with libqrencode and paints that matrix into an image. image()
 * calls encode() first and passes failure on: empty text or a failed encoding gives an invalid
 * matrix, then a null image.
 */
#include "qr_code.h"

#include <qrencode.h>

#include <QPainter>
#include <algorithm>
#include <memory>

namespace qrcode {

QrMatrix encode(const QString &text)
{
    QrMatrix out;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return out;
    // The library allocates the result, so the pointer frees it with QRcode_free on every return
    // path. Version 0 lets the library pick the size.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return out;
    out.version = code->version;
    out.size = code->width;
    out.dark.resize(std::size_t(out.size) * std::size_t(out.size));
    for (std::size_t i = 0; i < out.dark.size(); ++i)
        out.dark[i] = (code->data[i] & 1) != 0; // the lowest bit: dark module
    return out;
}

QImage image(const QString &text, int side)
{
    const QrMatrix m = encode(text);
    if (!m.isValid())
        return {};
    const int modules = m.size + 2 * kQuietZone;
    // Integer division keeps modules equally wide, so the image may be smaller than side: 21
    // modules plus the margins make 29, and side 200 gives scale 6 and 174 pixels.
    const int scale = std::max(1, side / modules);
    QImage img(modules * scale, modules * scale, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int y = 0; y < m.size; ++y) {
        for (int x = 0; x < m.size; ++x) {
            if (m.at(x, y))
                p.drawRect((x + kQuietZone) * scale, (y + kQuietZone) * scale, scale, scale);
        }
    }
    return img;
}

} // namespace qrcode
