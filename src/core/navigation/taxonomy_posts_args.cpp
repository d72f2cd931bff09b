/*
 * Turns whatever a route carries as its argument into one listing description. A typed value
 * passes through, a map is read key by key, and other values fall back to a default genre archive.
 * A non-empty "taxonomy" decides between the two forms, and the helpers turn loosely typed map
 * values into ids, flags and a title that is not empty.
 */
#include "navigation/taxonomy_posts_args.h"

#include <QVariantMap>
#include <cmath>
#include <limits>

namespace {

QString archiveTitle()
{
    return QStringLiteral("آرشیو");
}

QString titleOf(const QVariantMap &map)
{
    const QString title = map.value(QStringLiteral("title")).toString();
    return title.isEmpty() ? archiveTitle() : title;
}

// An integer unchanged (a whole JSON number too); any other value's text parsed as a decimal
// integer; 0 when that fails.
qint64 idOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULongLong:
        // Values above the signed range are held at its maximum instead of wrapping to a negative
        // id.
        return qint64(qMin<qulonglong>(value.toULongLong(), qulonglong(std::numeric_limits<qint64>::max())));
    case QMetaType::Double: {
        const double d = value.toDouble();
        // 5.0 gives 5, while 5.5, infinity and NaN give 0. The bound of 2^63 comes first because
        // converting a double outside the qint64 range is undefined.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 0x1p63)
            return qint64(d);
        return 0;
    }
    default:
        break;
    }
    bool ok = false;
    // "12" gives 12; "12.5" and "abc" fail to parse and give 0.
    const qint64 n = value.toString().toLongLong(&ok);
    return ok ? n : 0;
}

// "on" for the boolean true or the texts "on", "1", "true"; "" otherwise.
QString flagOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("on") : QString();
    // A number is neither a boolean nor a text, so the integer 1 gives "" while the text "1" gives
    // "on".
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    if (text == QLatin1String("on") || text == QLatin1String("1") || text == QLatin1String("true"))
        return QStringLiteral("on");
    return {};
}

} // namespace

TaxonomyPostsArgs TaxonomyPostsArgs::forTaxonomy(QString taxonomy, qint64 id, QString title)
{
    TaxonomyPostsArgs args;
    args.taxonomy = std::move(taxonomy);
    args.id = id;
    args.title = title.isEmpty() ? archiveTitle() : std::move(title);
    return args;
}

TaxonomyPostsArgs TaxonomyPostsArgs::fromExtra(const QVariant &extra)
{
    // Only the exact type matches; nothing is converted to it here.
    if (extra.metaType() == QMetaType::fromType<TaxonomyPostsArgs>())
        return extra.value<TaxonomyPostsArgs>();

    QVariantMap map;
    if (extra.typeId() == QMetaType::QVariantMap) {
        map = extra.toMap();
    } else if (extra.typeId() == QMetaType::QVariantHash) {
        // Copied into a map so that the lookups below serve both containers.
        const QVariantHash hash = extra.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
    } else {
        return forTaxonomy(QStringLiteral("genres"), 0, archiveTitle());
    }

    const QString taxonomy = map.value(QStringLiteral("taxonomy")).toString();
    // The taxonomy wins: archive keys in the same map are ignored.
    if (!taxonomy.isEmpty())
        return forTaxonomy(taxonomy, idOf(map.value(QStringLiteral("id"))), titleOf(map));

    // taxonomy stays empty here, which is what makes isTaxonomyForm() false.
    TaxonomyPostsArgs args;
    args.title = titleOf(map);
    args.postTypes = map.value(QStringLiteral("postTypes")).toString();
    args.broadcastStatus = map.value(QStringLiteral("broadcastStatus")).toString();
    args.dlboxType = map.value(QStringLiteral("dlboxType")).toString();
    args.orderBy = map.value(QStringLiteral("orderBy")).toString();
    args.miniSerial = flagOf(map.value(QStringLiteral("miniSerial")));
    args.free = flagOf(map.value(QStringLiteral("free")));
    args.dubbed = flagOf(map.value(QStringLiteral("dubbed")));
    return args;
}
