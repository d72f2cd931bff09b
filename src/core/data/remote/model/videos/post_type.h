#pragma once

// The kinds of title a listing can be narrowed to, each with the archive key the service takes
// for it. "All kinds" is the absence of a kind (an empty key).

#include <QList>
#include <QString>
#include <optional>

enum class PostType { movie, series, animation, anime };

// "movies", "series", "animations", "anime".
QString archiveKey(PostType type);
// The key of a chosen kind, the empty text for none.
QString archiveKey(std::optional<PostType> type);
// The kind of an archive key; none for the empty text and for any unknown key.
std::optional<PostType> postTypeFromArchiveKey(const QString &key);
// Every kind in the order the type chips show them.
const QList<PostType> &allPostTypes();
