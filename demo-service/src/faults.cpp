/*
 * Turns textual rules into fault switches, keeps them in the order added and picks those that fit
 * a request. A rule joins the list only after it has parsed completely. Taking the faults for a
 * request spends limited uses and drops a switch with its last one, while asking for a kind by
 * path spends nothing.
 */
#include "faults.h"

#include <QJsonObject>
#include <QRegularExpression>

const QStringList &FaultSet::kinds()
{
    static const QStringList list{
        QStringLiteral("latency"),      QStringLiteral("http-5xx"),          QStringLiteral("http-4xx"),
        QStringLiteral("status-false"), QStringLiteral("wrong-types"),       QStringLiteral("list"),
        QStringLiteral("reset"),        QStringLiteral("timeout"),           QStringLiteral("slow-body"),
        QStringLiteral("ignore-range"), QStringLiteral("no-content-length"), QStringLiteral("change-etag"),
        QStringLiteral("page-size"),    QStringLiteral("overlap"),           QStringLiteral("drop-body"),
        QStringLiteral("stall-body"),   QStringLiteral("range-416"),         QStringLiteral("shift-range"),
    };
    return list;
}

bool FaultSet::parse(const QString &rule, Fault &fault, QString &error)
{
    const qsizetype sep = rule.indexOf(QLatin1Char('='));
    if (sep <= 0) {
        error = QStringLiteral("fault \"%1\": expected PATH=KIND").arg(rule);
        return false;
    }
    // Clears what a reused object held. A failure further down leaves it partly filled, so callers
    // use it only when the result is true.
    fault = Fault{};
    fault.rule = rule;
    fault.pattern = rule.left(sep).trimmed();
    QStringList parts = rule.mid(sep + 1).split(QLatin1Char(','));
    QString kind = parts.takeFirst().trimmed();
    const qsizetype colon = kind.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        // A colon with nothing after it fails here, since empty text is no number; without a colon
        // the argument stays 0.
        fault.arg = kind.mid(colon + 1).toLongLong(&ok);
        if (!ok) {
            error = QStringLiteral("fault \"%1\": the argument must be a number").arg(rule);
            return false;
        }
        kind.truncate(colon);
    }
    fault.kind = kind;
    if (!kinds().contains(kind)) {
        error = QStringLiteral("fault \"%1\": unknown kind \"%2\" (known: %3)").arg(rule, kind, kinds().join(QStringLiteral(", ")));
        return false;
    }
    for (const QString &p : parts) {
        const QString t = p.trimmed();
        if (t.startsWith(QLatin1String("times="))) {
            bool ok = false;
            fault.remaining = t.mid(6).toInt(&ok);
            if (!ok || fault.remaining < 1) {
                error = QStringLiteral("fault \"%1\": times must be a positive number").arg(rule);
                return false;
            }
        } else if (t.startsWith(QLatin1String("query="))) {
            // Cut at the first colon, so the value may hold more colons but no comma. An empty
            // value is accepted, an empty key is not.
            const QString condition = t.mid(6);
            const qsizetype colon = condition.indexOf(QLatin1Char(':'));
            if (colon <= 0) {
                error = QStringLiteral("fault \"%1\": expected query=KEY:VALUE").arg(rule);
                return false;
            }
            fault.conditions.append({condition.left(colon), condition.mid(colon + 1)});
        } else if (!t.isEmpty()) {
            error = QStringLiteral("fault \"%1\": unknown option \"%2\"").arg(rule, t);
            return false;
        }
    }
    return true;
}

bool FaultSet::add(const QString &rule, QString &error)
{
    Fault f;
    if (!parse(rule, f, error))
        return false;
    m_faults.append(f);
    return true;
}

void FaultSet::clear()
{
    m_faults.clear();
}

bool FaultSet::remove(const QString &pattern)
{
    // Compares the pattern text itself, without wildcards, and removes every switch that has it,
    // whatever its kind.
    return m_faults.removeIf([&](const Fault &f) { return f.pattern == pattern; }) > 0;
}

QJsonArray FaultSet::describe() const
{
    QJsonArray out;
    for (const Fault &f : m_faults) {
        QJsonObject query;
        for (const auto &[key, value] : f.conditions)
            query.insert(key, value);
        out.append(QJsonObject{{QStringLiteral("path"), f.pattern},
                               {QStringLiteral("kind"), f.kind},
                               {QStringLiteral("arg"), f.arg},
                               {QStringLiteral("query"), query},
                               {QStringLiteral("remaining"), f.remaining}});
    }
    return out;
}

bool FaultSet::globMatch(const QString &pattern, const QString &path)
{
    if (!pattern.contains(QLatin1Char('*')))
        return pattern == path;
    const QRegularExpression re(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(pattern).replace(QStringLiteral("\\*"), QStringLiteral(".*"))));
    return re.match(path).hasMatch();
}

bool FaultSet::applies(const Fault &fault, const QString &path, const QUrlQuery &query)
{
    if (!globMatch(fault.pattern, path))
        return false;
    for (const auto &[key, value] : fault.conditions)
        if (!query.hasQueryItem(key) || query.queryItemValue(key, QUrl::FullyDecoded) != value)
            return false;
    return true;
}

QList<Fault> FaultSet::take(const QString &path, const QUrlQuery &query)
{
    QList<Fault> out;
    // The index moves on only when nothing was removed, because removal shifts the next switch
    // into the same place.
    for (qsizetype i = 0; i < m_faults.size();) {
        Fault &f = m_faults[i];
        if (applies(f, path, query)) {
            // Copied before the count drops, so the returned fault still counts this use.
            // Unlimited switches hold -1 and skip the decrement.
            out.append(f);
            if (f.remaining > 0 && --f.remaining == 0) {
                m_faults.removeAt(i);
                continue;
            }
        }
        ++i;
    }
    return out;
}

bool FaultSet::matches(const QString &path, const QString &kind) const
{
    for (const Fault &f : m_faults)
        if (f.kind == kind && globMatch(f.pattern, path))
            return true;
    return false;
}
