#pragma once

// "image://qr/<text, percent-encoded>": the QR image of the text (the sign-in screen's easy-login
// code), drawn by the screen's encoder at the requested size.

#include <QQuickImageProvider>

class QrImageProvider : public QQuickImageProvider
{
public:
    QrImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
