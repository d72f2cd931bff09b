#pragma once

// The argument of "/taxonomy-posts" and "/post-type-archive": a listing by a taxonomy and an id
// (a genre, an actor, a director, ...: the taxonomy form) or by archive parameters (post types,
// broadcast status, download-box type, mini-series, free and dubbed flags: the parameter form).

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

class TaxonomyPostsArgs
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
    QString taxonomy;        // e.g. "genres", "actor", "director"; empty in the parameter form
    qint64 id = 0;           // id within the taxonomy; 0 in the parameter form
    QString title;           // heading of the screen
    QString postTypes;       // archive type(s), joined with ","
    QString broadcastStatus; // broadcast status value(s), joined with ","
    QString dlboxType;
    QString miniSerial;      // "on" or ""
    QString free;            // "on" or ""
    QString dubbed;          // "on" or ""
    QString orderBy;         // initial sort key; "" for the service's default

    // The listing a route argument names:
    // - a TaxonomyPostsArgs unchanged;
    // - a key-value map with a non-empty "taxonomy": that taxonomy, "id" (an integer, or a text
    //   holding one; 0 otherwise) and "title", every other field empty;
    // - any other map: the parameter form from "title", "postTypes", "broadcastStatus",
    //   "dlboxType", "orderBy" and the flags "miniSerial", "free", "dubbed" ("on" for true, "on",
    //   "1" or "true"; "" otherwise);
    // - anything else: the archive of genre 0.
    // A missing or empty title is "آرشیو".
    static TaxonomyPostsArgs fromExtra(const QVariant &extra);

    // The taxonomy form: a genre, an actor, ...
    static TaxonomyPostsArgs forTaxonomy(QString taxonomy, qint64 id, QString title);

    bool isTaxonomyForm() const { return !taxonomy.isEmpty(); }
    // The genre of a genre listing is fixed: the filters cannot change it.
    bool locksGenre() const { return taxonomy == QLatin1String("genres"); }

    bool operator==(const TaxonomyPostsArgs &) const = default;
};

Q_DECLARE_METATYPE(TaxonomyPostsArgs)
