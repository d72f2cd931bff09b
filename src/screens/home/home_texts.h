#pragma once

// What the home page shows of its sections: the slide's titles, genre chips, meta line, summary
// and pictures; the single-title banner's texts; and the listing that a strip's "view all" opens.

#include "data/remote/model/videos/genre.h"
#include "data/remote/model/videos/home_section.h"
#include "navigation/taxonomy_posts_args.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace home {

// Genre chips on a slide and on a banner.
inline constexpr int kSlideGenreCount = 3;
inline constexpr int kBannerGenreCount = 4;

// One item of a slide's meta line (laid out left to right, items apart by "·").
struct MetaItem
{
    enum class Kind { rating, text, tag };
    Kind kind = Kind::text;
    QString text;
    bool operator==(const MetaItem &) const = default;
};

// The meta line: the rating with " /10" (when there is one), the year (unless "0"), the slide's
// time (when given), "زیرنویس فارسی" always and "دوبله فارسی" for a dubbed title.
QList<MetaItem> metaLine(const Post &post, const QString &time);

struct SlideTexts
{
    // `title`, or `faTitle` when that is empty.
    QString mainTitle;
    // `faTitle` under the main title, only when both titles are there.
    QString secondTitle;
    QStringList genres;
    QList<MetaItem> meta;
    // The slide's own summary (not the post's).
    QString summary;
    // `bgThumbnail`, or `thumbnail` when that is empty; and the poster beside the text.
    QString picture;
    QString poster;
};
SlideTexts slideTexts(const SliderPost &slide, const QList<Genre> &genres);

struct BannerTexts
{
    // `Post.title`, else `titleMovie`, else `Post.faTitle`.
    QString title;
    QStringList genres;
    // `faPlotMovie`, else `Post.summary`.
    QString summary;
    QString picture;
};
BannerTexts bannerTexts(const SinglePost &single, const QList<Genre> &genres);

// The listing of a strip's "view all": the taxonomy form when the strip names a taxonomy and a
// taxonomy id that is an integer above 0, the parameter form otherwise.
TaxonomyPostsArgs viewAllArgs(const ListSection &section);

// For the views: the slide and the banner as maps, the meta line as [{kind, text}].
QVariantMap slideView(const SliderPost &slide, const QList<Genre> &genres);
QVariantMap bannerView(const SinglePost &single, const QList<Genre> &genres);

} // namespace home
