#pragma once

// The bytes of the service's generated download files: every byte follows from its offset and the
// file's generation alone, so any range can be produced on its own, nothing is held in memory,
// and a client (or a test) can check what it received without a copy of the file. Two
// generations differ at almost every offset, so a range spliced from another generation shows.

#include <QByteArray>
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

// Fills out[0..length) with the bytes at offset..offset+length of the file of that generation.
inline void fill(char *out, qint64 offset, qint64 length, quint64 generation)
{
    qint64 done = 0;
    while (done < length) {
        const qint64 position = offset + done;
        const quint64 value = word(quint64(position) / 8, generation);
        unsigned char bytes[8];
        for (int b = 0; b < 8; ++b)
            bytes[b] = static_cast<unsigned char>(value >> (8 * b));
        const int skip = int(position % 8);
        const qint64 take = qMin<qint64>(8 - skip, length - done);
        std::memcpy(out + done, bytes + skip, size_t(take));
        done += take;
    }
}

inline QByteArray bytes(qint64 offset, qint64 length, quint64 generation)
{
    QByteArray out(length, Qt::Uninitialized);
    fill(out.data(), offset, length, generation);
    return out;
}

} // namespace download_pattern
