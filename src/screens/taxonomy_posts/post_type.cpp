/*
 * Keeps one constant table of the title kinds and looks names and archive keys up in it, by index
 * from a kind and by linear search from a name.
 */
#include "post_type.h"

#include <array>

namespace {

struct Entry
{
    PostType type;
    const char *name;
    const char *archiveKey;
};

// Rows must stand in the order of the enum, because entryOf uses the enum's value as the index
// without a check.
constexpr std::array<Entry, 4> kEntries{{
    {PostType::movie, "movie", "movies"},
    {PostType::series, "series", "series"},
    {PostType::animation, "animation", "animations"},
    {PostType::anime, "anime", "anime"},
}};

const Entry &entryOf(PostType type)
{
    return kEntries[static_cast<size_t>(type)];
}

} // namespace

QString postTypeArchiveKey(PostType type)
{
    return QString::fromLatin1(entryOf(type).archiveKey);
}

QString postTypeArchiveKey(std::optional<PostType> type)
{
    return type ? postTypeArchiveKey(*type) : QString();
}

QString postTypeName(std::optional<PostType> type)
{
    return type ? QString::fromLatin1(entryOf(*type).name) : QString();
}

std::optional<PostType> postTypeFromName(const QString &name)
{
    for (const Entry &e : kEntries) {
        if (name == QLatin1String(e.name))
            return e.type;
    }
    return std::nullopt;
}
