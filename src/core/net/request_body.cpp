/*
 * Builds a request body as a queue of segments, byte runs or open files, and hands it out once,
 * front to back. Appending adds the segment's size to the total, so the length is known before
 * reading starts, and reading walks the queue with a cursor that only moves forward. All
 * appending, forms included, belongs before the send, since the total is given ahead of the bytes.
 */
#include "request_body.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <algorithm>
#include <cstring>

OneShotBody::OneShotBody()
{
    open(QIODevice::ReadOnly);
}

// Defaulted here because the header only forward-declares QFile, and unique_ptr needs the full
// type to delete it.
OneShotBody::~OneShotBody() = default;

void OneShotBody::appendBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    Segment segment;
    segment.bytes = bytes;
    segment.size = bytes.size();
    m_length += segment.size;
    m_segments.push_back(std::move(segment));
}

bool OneShotBody::appendFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    Segment segment;
    // The size is taken once and reading stops at it, so a file that grows later adds nothing
    // beyond the stated length.
    segment.size = file->size();
    segment.file = std::move(file);
    m_length += segment.size;
    m_segments.push_back(std::move(segment));
    return true;
}

std::optional<QString> OneShotBody::appendForm(const FormBody &form, const QByteArray &boundary)
{
    for (const auto &field : form) {
        QByteArray head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.name.toUtf8() + '"';
        if (const auto *file = std::get_if<FileUpload>(&field.value)) {
            QString name = file->fileName.isEmpty() ? QFileInfo(file->path).fileName() : file->fileName;
            // A quote would end the quoted file name early, so a"b.txt goes out as a_b.txt.
            name.replace(QLatin1Char('"'), QLatin1Char('_'));
            head += "; filename=\"" + name.toUtf8() + "\"\r\nContent-Type: "
                + QMimeDatabase().mimeTypeForFile(file->path).name().toUtf8() + "\r\n\r\n";
            appendBytes(head);
            if (!appendFile(file->path))
                return QFileInfo(file->path).fileName();
            appendBytes("\r\n");
        } else {
            appendBytes(head + "\r\n\r\n" + formValueText(field.value).toUtf8() + "\r\n");
        }
    }
    appendBytes("--" + boundary + "--\r\n");
    return std::nullopt;
}

QByteArray OneShotBody::newBoundary()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return "velmora-" + QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

qint64 OneShotBody::bytesAvailable() const
{
    // The base class adds the bytes it has pulled into its own buffer: m_read already counts them,
    // but the caller has not received them yet.
    return (m_length - m_read) + QIODevice::bytesAvailable();
}

qint64 OneShotBody::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize && m_current < m_segments.size()) {
        Segment &segment = m_segments[m_current];
        // One call may span segments: with parts of 10 and 50 bytes and room for 30, it takes 10,
        // then 20, and stops at offset 20 of the second.
        const qint64 want = std::min(maxSize - done, segment.size - m_readInCurrent);
        qint64 got = want;
        if (segment.file)
            got = segment.file->read(data + done, want);
        else
            std::memcpy(data + done, segment.bytes.constData() + m_readInCurrent, static_cast<size_t>(want));
        if (got < 0 || (got == 0 && want > 0)) // the file shrank or failed: the body ends short
            return done > 0 ? done : -1;
        done += got;
        m_readInCurrent += got;
        if (m_readInCurrent >= segment.size) {
            segment = Segment{}; // a part once read is let go: nothing can read it again
            ++m_current;
            m_readInCurrent = 0;
        }
    }
    m_read += done;
    if (done == 0 && m_current >= m_segments.size())
        return -1;
    return done;
}

qint64 OneShotBody::writeData(const char *, qint64)
{
    return -1;
}
