#pragma once

// The QR image of the easy-login panel, encoded with libqrencode: a text becomes a square of dark
// and light modules (error correction M, the smallest version that holds it), drawn black on white
// with the standard quiet zone of four modules.

#include <QImage>
#include <QString>
#include <vector>

struct QrMatrix
{
    int version = 0;   // 1..40; 0 when the text could not be encoded
    int size = 0;      // modules per side: 17 + 4 * version
    std::vector<bool> dark; // size * size, row by row

    bool isValid() const { return version > 0; }
    bool at(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};

namespace qrcode {

constexpr int kQuietZone = 4;

QrMatrix encode(const QString &text);
// The image of the text at about `side` pixels (whole pixels per module, never less than one), or a
// null image when the text cannot be encoded.
QImage image(const QString &text, int side);

} // namespace qrcode
