/*
 * Translates title types to archive keys and back. The reverse lookup walks allPostTypes() and
 * compares archiveKey results, so a new type needs both a case in the switch and an entry in the
 * list.
 */
#include "post_type.h"

QString archiveKey(PostType type)
{
    switch (type) {
    case PostType::movie:
        return QStringLiteral("movies");
    case PostType::series:
        return QStringLiteral("series");
    case PostType::animation:
        return QStringLiteral("animations");
    case PostType::anime:
        return QStringLiteral("anime");
    }
    return {};
}

QString archiveKey(std::optional<PostType> type)
{
    return type ? archiveKey(*type) : QString();
}

std::optional<PostType> postTypeFromArchiveKey(const QString &key)
{
    for (PostType type : allPostTypes()) {
        if (archiveKey(type) == key)
            return type;
    }
    // An empty key ends here too, since each listed type has a non-empty key.
    return std::nullopt;
}

const QList<PostType> &allPostTypes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<PostType> all{PostType::movie, PostType::series, PostType::animation, PostType::anime};
    return all;
}
