#pragma once

#include <QJsonArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

// One fault switch: requests whose path matches `pattern` ("*" matches any run of characters)
// and whose query carries every `conditions` value get the fault `kind`, with an optional
// numeric argument, `remaining` times (-1 = always).
struct Fault
{
    QString pattern;
    QString kind;
    qint64 arg = 0;
    int remaining = -1;
    QList<QPair<QString, QString>> conditions; // query key and value
    QString rule;
};

// Fault switches shared by every server of the process.
class FaultSet
{
public:
    static const QStringList &kinds();

    // Parses "PATH=KIND[:ARG][,query=KEY:VALUE]...[,times=N]"; returns false with an error text
    // when malformed.
    static bool parse(const QString &rule, Fault &fault, QString &error);

    bool add(const QString &rule, QString &error);
    void clear();
    bool remove(const QString &pattern);
    QJsonArray describe() const;

    // The faults for a request; each use counts against a limited switch.
    QList<Fault> take(const QString &path, const QUrlQuery &query = {});
    // Whether a switch of that kind applies, without counting a use (for the socket channel).
    bool matches(const QString &path, const QString &kind) const;

private:
    static bool globMatch(const QString &pattern, const QString &path);
    static bool applies(const Fault &fault, const QString &path, const QUrlQuery &query);
    QList<Fault> m_faults;
};
