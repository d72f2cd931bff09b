#pragma once

// The argument of "/taxonomy-posts" and "/post-type-archive": a listing defined either by a
// taxonomy and an id (a genre, an actor, a director: the taxonomy form) or by archive parameters
// (post types, broadcast status, download-box type, mini-series, free and dubbed flags: the
// parameter form, where `taxonomy` is empty and `id` 0).

#include <QObject>
#include <QString>
#include <QVariant>

struct TaxonomyPostsArgs
{
    Q_GADGET
    Q_PROPERTY(QString taxonomy MEMBER taxonomy)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString postTypes MEMBER postTypes)
    Q_PROPERTY(QString broadcastStatus MEMBER broadcastStatus)
    Q_PROPERTY(QString dlboxType MEMBER dlboxType)
    Q_PROPERTY(QString miniSerial MEMBER miniSerial)
    Q_PROPERTY(QString free MEMBER free)
    Q_PROPERTY(QString dubbed MEMBER dubbed)
    Q_PROPERTY(QString orderBy MEMBER orderBy)

public:
    // Taxonomy key ("genres", "actor", ...); empty in the parameter form.
    QString taxonomy;
    // Identifier within the taxonomy; 0 in the parameter form.
    qint64 id = 0;
    // Heading of the listing.
    QString title;
    // Archive type(s) and broadcast status value(s), several joined with ",".
    QString postTypes;
    QString broadcastStatus;
    QString dlboxType;
    // "on" or empty.
    QString miniSerial;
    QString free;
    QString dubbed;
    // Initial sort key; empty for the service's default.
    QString orderBy;

    bool isTaxonomyForm() const { return !taxonomy.isEmpty(); }

    // Reads a route argument:
    // - a TaxonomyPostsArgs is used unchanged;
    // - anything that is not a key-value map opens the "آرشیو" of genre 0;
    // - a map with a non-empty text "taxonomy": the taxonomy form, "id" an integer or a text
    //   holding one (0 otherwise), "title" or "آرشیو";
    // - any other map: the parameter form from the keys of the same names, each flag "on" for the
    //   boolean true or the texts "on", "1", "true".
    static TaxonomyPostsArgs fromExtra(const QVariant &extra);

    bool operator==(const TaxonomyPostsArgs &) const = default;
};

Q_DECLARE_METATYPE(TaxonomyPostsArgs)
