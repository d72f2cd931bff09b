/*
 * Turns the home page's model objects into display values. slideTexts and bannerTexts choose
 * titles, summaries and pictures by fallback, and slideView and bannerView repackage the resulting
 * structs as QVariantMaps under fixed string keys. viewAllArgs stands apart and maps a strip's
 * section onto one of two listing forms. No state is kept between calls, so the functions can be
 * called in any order.
 */
#include "home/home_texts.h"

namespace home {

// Append order is display order. With rate "7.5", year "2020", an empty time and a dubbed title,
// the list is rating "7.5 /10", text "2020" and then the two tags.
QList<MetaItem> metaLine(const Post &post, const QString &time)
{
    QList<MetaItem> items;
    if (!post.imdbRate().isEmpty())
        items.append({MetaItem::Kind::rating, post.imdbRate() + QStringLiteral(" /10")});
    if (post.releaseYear() != QLatin1String("0"))
        items.append({MetaItem::Kind::text, post.releaseYear()});
    if (!time.isEmpty())
        items.append({MetaItem::Kind::text, time});
    items.append({MetaItem::Kind::tag, QStringLiteral("زیرنویس فارسی")});
    if (post.hasDubbed())
        items.append({MetaItem::Kind::tag, QStringLiteral("دوبله فارسی")});
    return items;
}

namespace {

QString widePicture(const Post &post)
{
    return post.bgThumbnail().isEmpty() ? post.thumbnail() : post.bgThumbnail();
}

QString kindName(MetaItem::Kind kind)
{
    switch (kind) {
    case MetaItem::Kind::rating:
        return QStringLiteral("rating");
    case MetaItem::Kind::tag:
        return QStringLiteral("tag");
    case MetaItem::Kind::text:
        break;
    }
    // The text kind ends here. The switch has no default label, so a compiler can still warn when
    // a new kind is added without a name.
    return QStringLiteral("text");
}

} // namespace

SlideTexts slideTexts(const SliderPost &slide, const QList<Genre> &genres)
{
    const Post &post = slide.post();
    SlideTexts t;
    t.mainTitle = post.title().isEmpty() ? post.faTitle() : post.title();
    // Without this test a post that has only faTitle would show the same text in both title rows.
    if (!post.title().isEmpty() && !post.faTitle().isEmpty())
        t.secondTitle = post.faTitle();
    t.genres = genreLabels(post.genresId(), genres, kSlideGenreCount);
    t.meta = metaLine(post, slide.time());
    t.summary = slide.summary();
    t.picture = widePicture(post);
    t.poster = post.thumbnail();
    return t;
}

BannerTexts bannerTexts(const SinglePost &single, const QList<Genre> &genres)
{
    const Post &post = single.post();
    BannerTexts t;
    if (!post.title().isEmpty())
        t.title = post.title();
    else if (!single.titleMovie().isEmpty())
        t.title = single.titleMovie();
    else
        t.title = post.faTitle();
    t.genres = genreLabels(post.genresId(), genres, kBannerGenreCount);
    t.summary = single.faPlotMovie().isEmpty() ? post.summary() : single.faPlotMovie();
    t.picture = widePicture(post);
    return t;
}

TaxonomyPostsArgs viewAllArgs(const ListSection &section)
{
    TaxonomyPostsArgs args;
    args.title = section.name();
    // Both values must be present and the id must parse: "12" gives the taxonomy form, while "abc"
    // or "0" falls through to the parameters below.
    if (section.taxonomy() && section.taxonomyId()) {
        bool ok = false;
        const qint64 id = section.taxonomyId()->toLongLong(&ok);
        if (ok && id > 0) {
            args.taxonomy = *section.taxonomy();
            args.id = id;
            // Returning here leaves the parameter fields at their defaults, so the result carries
            // one form and not a mix of both.
            return args;
        }
    }
    // Flags travel as the text "on" or as an empty string, and the lists below are joined by
    // commas, so {"a", "b"} becomes "a,b".
    const auto on = [](bool flag) { return flag ? QStringLiteral("on") : QString(); };
    args.postTypes = section.postType().join(QLatin1Char(','));
    args.broadcastStatus = section.broadcastStatus().join(QLatin1Char(','));
    args.dlboxType = section.dlboxType();
    args.miniSerial = on(section.miniSerial());
    args.free = on(section.free());
    args.dubbed = on(section.shouldDubbed());
    args.orderBy = section.orderBy();
    return args;
}

QVariantMap slideView(const SliderPost &slide, const QList<Genre> &genres)
{
    const SlideTexts t = slideTexts(slide, genres);
    QVariantList meta;
    // Each item becomes a map with the kind as a word, so a view needs no knowledge of the C++
    // enum.
    for (const MetaItem &item : t.meta)
        meta.append(QVariantMap{{QStringLiteral("kind"), kindName(item.kind)}, {QStringLiteral("text"), item.text}});
    return {
        {QStringLiteral("post"), QVariant::fromValue(slide.post())},
        {QStringLiteral("mainTitle"), t.mainTitle},
        {QStringLiteral("secondTitle"), t.secondTitle},
        {QStringLiteral("genres"), t.genres},
        {QStringLiteral("meta"), meta},
        {QStringLiteral("summary"), t.summary},
        {QStringLiteral("picture"), t.picture},
        {QStringLiteral("poster"), t.poster},
    };
}

QVariantMap bannerView(const SinglePost &single, const QList<Genre> &genres)
{
    const BannerTexts t = bannerTexts(single, genres);
    return {
        {QStringLiteral("post"), QVariant::fromValue(single.post())},
        {QStringLiteral("title"), t.title},
        {QStringLiteral("genres"), t.genres},
        {QStringLiteral("summary"), t.summary},
        {QStringLiteral("picture"), t.picture},
    };
}

} // namespace home
