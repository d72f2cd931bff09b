/*
 * Reads a personal list from JSON of uneven shape and fills its gaps. Posters, background and
 * title count each have a preferred source and fallbacks, taken in turn until one gives something
 * usable. When images are still lacking, needsThumbnailFetch says so, and copyWith returns a list
 * with the images put in.
 */
#include "user_list.h"

#include "common/json.h"

#include <cmath>

namespace {

QString trimmedForm(const QJsonObject &obj, QStringView key)
{
    return json::textForm(obj, key).trimmed();
}

// The address an element of "thumbnails" gives; empty for none.
QString thumbnailAddress(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined())
        return {};
    if (v.isString())
        return v.toString().trimmed();
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        // The first key with non-blank text wins, and "image" is the last resort, returned even
        // when empty.
        for (QStringView k : {u"thumbnail", u"bg_thumbnail", u"url", u"src"}) {
            QString t = trimmedForm(o, k);
            if (!t.isEmpty())
                return t;
        }
        return trimmedForm(o, u"image");
    }
    // Other kinds, such as numbers, are taken by their text form.
    return json::valueTextForm(v).trimmed();
}

} // namespace

UserList UserList::fromJson(const QJsonObject &obj)
{
    UserList l;
    l.m_id = json::textFormInt(obj, u"ID");
    l.m_title = json::textForm(obj, u"title");
    l.m_content = json::textForm(obj, u"content");
    l.m_createdAt = json::textForm(obj, u"created_at");
    // Whole numbers are converted directly and everything else goes through its text form: 12 and
    // "12" both give 12. What is not a decimal integer becomes 0, which the loop below drops.
    const QList<qint64> ids = json::list<qint64>(obj, u"items_id", [](const QJsonValue &v, const QString &) {
        if (v.isDouble() && std::trunc(v.toDouble()) == v.toDouble())
            return static_cast<qint64>(json::integerValue(v, u""));
        return json::parseDecimal(json::valueTextForm(v)).value_or(0);
    });
    for (qint64 id : ids) {
        if (id > 0)
            l.m_itemsId.append(id);
    }

    // An absent key gives an undefined value, which is not an array, so the list just stays empty.
    const QJsonValue thumbs = obj.value(u"thumbnails");
    if (thumbs.isArray()) {
        for (const QJsonValue &v : thumbs.toArray()) {
            QString address = thumbnailAddress(v);
            if (!address.isEmpty())
                l.m_thumbnails.append(std::move(address));
        }
    }

    QStringList posters;
    QString postsBackground;
    const QJsonValue posts = obj.value(u"posts");
    if (posts.isArray()) {
        for (const QJsonValue &v : posts.toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject p = v.toObject();
            QString thumb = trimmedForm(p, u"thumbnail");
            if (!thumb.isEmpty())
                posters.append(std::move(thumb));
            // Each non-empty background replaces the one before, so the last post that has one
            // decides.
            QString bg = trimmedForm(p, u"bg_thumbnail");
            if (!bg.isEmpty())
                postsBackground = std::move(bg);
        }
        // Without any post background, the last poster stands in.
        if (postsBackground.isEmpty() && !posters.isEmpty())
            postsBackground = posters.last();
    }
    // Posters of the posts are used only when "thumbnails" gave no address; the two sources are
    // never mixed.
    if (l.m_thumbnails.isEmpty())
        l.m_thumbnails = posters;

    // Order of preference: "background_thumbnail", "bg_thumbnail", then the image found among the
    // posts.
    l.m_backgroundThumbnail = trimmedForm(obj, u"background_thumbnail");
    if (l.m_backgroundThumbnail.isEmpty())
        l.m_backgroundThumbnail = trimmedForm(obj, u"bg_thumbnail");
    if (l.m_backgroundThumbnail.isEmpty())
        l.m_backgroundThumbnail = postsBackground;

    l.m_postsCount = json::lenientInt(obj, u"posts_count");
    // Needs m_itemsId already filled. With a count of 0 and identifiers 5, 0 and 8, the result is
    // 2, as the 0 was dropped.
    if (l.m_postsCount < 1)
        l.m_postsCount = l.m_itemsId.size();
    return l;
}

bool UserList::needsThumbnailFetch() const
{
    return m_postsCount > 0 && (m_thumbnails.isEmpty() || m_backgroundThumbnail.isEmpty());
}

// Both images are replaced even when the arguments are empty; the title count and identifiers stay
// as they were.
UserList UserList::copyWith(const QString &backgroundThumbnail, const QStringList &thumbnails) const
{
    UserList l = *this;
    l.m_backgroundThumbnail = backgroundThumbnail;
    l.m_thumbnails = thumbnails;
    return l;
}
