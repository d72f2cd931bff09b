#pragma once

// The bytes of the service's generated download files: every byte follows from its offset and the
// file's generation alone, so any range can be produced on its own, nothing is held in memory,
// and a client (or a test) can check what it received without a copy of the file. Two
// generations differ at almost every offset, so a range spliced from another generation shows.

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#include <cstring>

namespace download_pattern {

inline quint64 word(quint64 index, quint64 generation)
{
    // splitmix64 of the word's index mixed with the generation.
    quint64 z = index + generation * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The bytes of positions [position, position + take) inside one word (take <= 8 - position % 8).
inline void fillPart(char *out, qint64 position, qint64 take, quint64 generation)
{
    const quint64 value = qToLittleEndian(word(quint64(position) / 8, generation));
    std::memcpy(out, reinterpret_cast<const char *>(&value) + position % 8, size_t(take));
}

// Fills out[0..length) with the bytes at offset..offset+length of the file of that generation.
inline void fill(char *out, qint64 offset, qint64 length, quint64 generation)
{
    qint64 done = 0;
    // The first word's tail, then whole words straight into place, then the last word's head.
    if (offset % 8 != 0 && length > 0) {
        const qint64 take = qMin<qint64>(8 - offset % 8, length);
        fillPart(out, offset, take, generation);
        done = take;
    }
    for (; length - done >= 8; done += 8) {
        const quint64 value = qToLittleEndian(word(quint64(offset + done) / 8, generation));
        std::memcpy(out + done, &value, 8);
    }
    if (done < length)
        fillPart(out + done, offset + done, length - done, generation);
}

inline QByteArray bytes(qint64 offset, qint64 length, quint64 generation)
{
    QByteArray out(length, Qt::Uninitialized);
    fill(out.data(), offset, length, generation);
    return out;
}

} // namespace download_pattern
