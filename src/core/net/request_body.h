#pragma once

// The body of a request that changes something on the service (POST, PUT, DELETE).
//
// Qt sends a request again on a new connection when the first one dropped before an answer came,
// after rewinding its body. For a request that creates or changes something that second copy may
// act a second time, so these bodies cannot be rewound: the network layer then fails the request
// (ContentReSendError) instead of sending it again. The body is read straight from its parts, files
// included, never copied whole into memory; Qt must be told its length and not to buffer it.

#include "http_types.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QFile;

class OneShotBody : public QIODevice
{
public:
    OneShotBody();
    ~OneShotBody() override;

    void appendBytes(const QByteArray &bytes);
    // Opens the file now; false when it cannot be read.
    bool appendFile(const QString &path);
    // A multipart form (RFC 7578) with the given boundary. On a file that cannot be read, the
    // file's name (the body is then incomplete and must not be sent).
    std::optional<QString> appendForm(const FormBody &form, const QByteArray &boundary);

    // The whole length, fixed when the parts were appended.
    qint64 length() const { return m_length; }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;

    // A boundary that no part can contain by chance (128 random bits).
    static QByteArray newBoundary();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    struct Segment
    {
        QByteArray bytes;
        std::unique_ptr<QFile> file;
        qint64 size = 0;
    };
    std::vector<Segment> m_segments;
    std::size_t m_current = 0;
    qint64 m_readInCurrent = 0;
    qint64 m_length = 0;
    qint64 m_read = 0;
};
