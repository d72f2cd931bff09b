#pragma once

// The title kinds of the type chips, each with the archive key sent to the service.

#include <QString>
#include <optional>

enum class PostType { movie, series, animation, anime };

// "movies", "series", "animations", "anime".
QString postTypeArchiveKey(PostType type);
// The key of a chosen kind, or "" for none (all kinds).
QString postTypeArchiveKey(std::optional<PostType> type);
// The name the views use ("movie", "series", "animation", "anime"); "" for none.
QString postTypeName(std::optional<PostType> type);
// The kind of such a name; none for "" or an unknown name.
std::optional<PostType> postTypeFromName(const QString &name);
