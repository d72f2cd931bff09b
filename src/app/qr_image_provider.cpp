/*
 * Answers an image request with a QR picture of the percent-decoded id, as large as the longer
 * requested side, or 180 when the requested size is invalid.
 */
#include "qr_image_provider.h"

#include "auth/qr_code.h"

#include <QUrl>
#include <algorithm>

QImage QrImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QString text = QUrl::fromPercentEncoding(id.toUtf8());
    const int side = requestedSize.isValid() ? std::max(requestedSize.width(), requestedSize.height()) : 180;
    const QImage image = qrcode::image(text, side);
    if (size)
        *size = image.size();
    return image;
}
