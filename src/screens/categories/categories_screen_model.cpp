/*
 * Backs a grid of genre cards: it holds its own genre list, picks a gradient and a column count
 * for the view, and turns a card's position into the arguments of the listing to open. The palette
 * and column helpers are static and depend only on their arguments, while opening a card reads the
 * stored list.
 */
#include "categories_screen_model.h"

#include "data/local/temp_db.h"
#include "navigation/taxonomy_posts_args.h"
#include "taxonomy_posts/grid_paging.h"

#include <array>

namespace {

struct Palette
{
    const char *from;
    const char *to;
    const char *accent;
};

constexpr std::array<Palette, 8> kPalettes{{
    {"#3A1C71", "#D76D77", "#FF8A9A"},
    {"#0F2027", "#2C5364", "#4FC3F7"},
    {"#42275A", "#734B6D", "#C38FD8"},
    {"#134E5E", "#71B280", "#8EE4A1"},
    {"#4B1248", "#F0C27B", "#FFD08A"},
    {"#1F1C2C", "#928DAB", "#B9B4E0"},
    {"#3C1053", "#AD5389", "#F48FB1"},
    {"#0B486B", "#F56217", "#FFA270"},
}};

} // namespace

CategoriesScreenModel::CategoriesScreenModel(QObject *parent) : CategoriesScreenModel(TempDb::genres, parent)
{
}

CategoriesScreenModel::CategoriesScreenModel(QList<Genre> genres, QObject *parent)
    : QObject(parent), m_genres(std::move(genres))
{
}

QVariantMap CategoriesScreenModel::cardPalette(int index)
{
    const int n = int(kPalettes.size());
    // The second modulo keeps negative positions in range: -1 % 8 is -1 in C++, plus 8 is 7, so
    // the last palette is taken; position 10 takes index 2.
    const Palette &p = kPalettes[size_t(((index % n) + n) % n)];
    return {{QStringLiteral("from"), QString::fromLatin1(p.from)},
            {QStringLiteral("to"), QString::fromLatin1(p.to)},
            {QStringLiteral("accent"), QString::fromLatin1(p.accent)}};
}

int CategoriesScreenModel::columnCount(qreal width)
{
    return gridColumnCount(width, 280, 10);
}

QVariant CategoriesScreenModel::openArgs(int index) const
{
    const QList<Genre> &genres = m_genres.items();
    // A position outside the list gives an invalid QVariant, so callers must check before
    // navigating.
    if (index < 0 || index >= genres.size())
        return {};
    const Genre &genre = genres.at(index);
    return QVariant::fromValue(TaxonomyPostsArgs::forTaxonomy(QStringLiteral("genres"), genre.id(), genre.name()));
}
