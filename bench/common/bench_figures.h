#pragma once

// Small pieces the benchmarks share: medians of their rounds, the rounds as a line, and the
// resident memory of a process.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace bench {

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The rounds' figures, "812 790 805".
template <typename T>
QString joined(const std::vector<T> &values)
{
    QStringList out;
    for (T v : values)
        out << QString::number(v);
    return out.join(QLatin1Char(' '));
}

// One field of /proc/<pid>/status in kilobytes (VmRSS, VmHWM, RssAnon, ...); pid 0 is this
// process. -1 when it cannot be read.
inline qint64 statusKb(qint64 pid, const QByteArray &field)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

inline double megabytes(qint64 kb)
{
    return double(kb) * 1024.0 / 1e6;
}

} // namespace bench
