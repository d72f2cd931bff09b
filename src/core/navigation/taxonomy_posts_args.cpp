#include "navigation/taxonomy_posts_args.h"

#include "navigation/route_table.h"

#include <QVariantMap>

namespace {

const QString kArchiveTitle = QStringLiteral("آرشیو");

// A text value, or the empty text for anything else (a missing key included).
QString textOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString titleOf(const QVariantMap &map)
{
    const QString title = textOf(map.value(QStringLiteral("title")));
    return title.isEmpty() ? kArchiveTitle : title;
}

// "on" for the boolean true and the texts "on", "1" and "true"; empty otherwise.
QString flagOf(const QVariant &value)
{
    bool on = false;
    if (value.typeId() == QMetaType::Bool) {
        on = value.toBool();
    } else if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        on = text == QLatin1String("on") || text == QLatin1String("1") || text == QLatin1String("true");
    }
    return on ? QStringLiteral("on") : QString();
}

qint64 idOf(const QVariant &value)
{
    if (const auto id = routes::integerOf(value))
        return *id;
    if (value.typeId() != QMetaType::QString)
        return 0;
    bool ok = false;
    const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

} // namespace

TaxonomyPostsArgs TaxonomyPostsArgs::fromExtra(const QVariant &extra)
{
    if (extra.metaType() == QMetaType::fromType<TaxonomyPostsArgs>())
        return extra.value<TaxonomyPostsArgs>();
    TaxonomyPostsArgs args;
    if (extra.typeId() != QMetaType::QVariantMap && extra.typeId() != QMetaType::QVariantHash) {
        args.taxonomy = QStringLiteral("genres");
        args.title = kArchiveTitle;
        return args;
    }
    const QVariantMap map = extra.toMap();
    args.title = titleOf(map);
    const QString taxonomy = textOf(map.value(QStringLiteral("taxonomy")));
    if (!taxonomy.isEmpty()) {
        args.taxonomy = taxonomy;
        args.id = idOf(map.value(QStringLiteral("id")));
        return args;
    }
    args.postTypes = textOf(map.value(QStringLiteral("postTypes")));
    args.broadcastStatus = textOf(map.value(QStringLiteral("broadcastStatus")));
    args.dlboxType = textOf(map.value(QStringLiteral("dlboxType")));
    args.orderBy = textOf(map.value(QStringLiteral("orderBy")));
    args.miniSerial = flagOf(map.value(QStringLiteral("miniSerial")));
    args.free = flagOf(map.value(QStringLiteral("free")));
    args.dubbed = flagOf(map.value(QStringLiteral("dubbed")));
    return args;
}
