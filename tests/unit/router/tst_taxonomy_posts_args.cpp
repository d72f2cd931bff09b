// The listing's route argument read from whatever a caller pushed: the record itself, a map in
// the taxonomy form or the parameter form, or anything else (the default archive); and the
// archive keys of the title kinds.

#include "data/remote/model/videos/post_type.h"
#include "navigation/taxonomy_posts_args.h"

#include <QTest>

namespace {
// Expected result for an argument that is neither a record nor a map. The parameter fields stay at
// their defaults, so the whole-record comparison also catches a parameter that was filled in by
// mistake.
TaxonomyPostsArgs archive()
{
    TaxonomyPostsArgs a;
    a.taxonomy = QStringLiteral("genres");
    a.title = QStringLiteral("آرشیو");
    return a;
}
// Sets the three taxonomy fields alone; a row built with it therefore also demands that no
// parameter field was touched.
TaxonomyPostsArgs taxonomyForm(const QString &taxonomy, qint64 id, const QString &title)
{
    TaxonomyPostsArgs a;
    a.taxonomy = taxonomy;
    a.id = id;
    a.title = title;
    return a;
}
} // namespace

// Qt Test runs fromExtra once for each row of fromExtra_data, pairing them by name, so renaming
// one without the other breaks the table. archiveKeys stands apart and has no table.
class TestTaxonomyPostsArgs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromExtra_data()
    {
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<TaxonomyPostsArgs>("expected");

        // A record passes through as it is, without the fallbacks that maps get.
        TaxonomyPostsArgs record;
        record.title = QStringLiteral("دوبله فارسی");
        record.postTypes = QStringLiteral("movies,series");
        record.dubbed = QStringLiteral("on");
        QTest::newRow("the record unchanged") << QVariant::fromValue(record) << record;

        // The content of such values is not interpreted: the number 12 does not become an id.
        QTest::newRow("nothing") << QVariant() << archive();
        QTest::newRow("a text") << QVariant(QStringLiteral("genres")) << archive();
        QTest::newRow("a number") << QVariant(12) << archive();
        QTest::newRow("a list") << QVariant(QVariantList{QStringLiteral("genres"), 3}) << archive();

        // In the map rows that follow, a missing or empty title becomes the archive title, while
        // the taxonomy is kept even when the id cannot be read.
        const QString g = QStringLiteral("genres");
        QTest::newRow("integer id") << QVariant(QVariantMap{{"taxonomy", g}, {"id", 7}, {"title", QStringLiteral("اکشن")}})
                                    << taxonomyForm(g, 7, QStringLiteral("اکشن"));
        // JSON numbers arrive as doubles, so a whole double has to count as an id: 7.0 gives 7.
        QTest::newRow("JSON number id") << QVariant(QVariantMap{{"taxonomy", g}, {"id", 7.0}})
                                        << taxonomyForm(g, 7, QStringLiteral("آرشیو"));
        QTest::newRow("text id") << QVariant(QVariantMap{{"taxonomy", QStringLiteral("actor")}, {"id", QStringLiteral("12")}})
                                 << taxonomyForm(QStringLiteral("actor"), 12, QStringLiteral("آرشیو"));
        QTest::newRow("text that is no number") << QVariant(QVariantMap{{"taxonomy", g}, {"id", QStringLiteral("x")}})
                                                << taxonomyForm(g, 0, QStringLiteral("آرشیو"));
        // 2.5 is neither cut to 2 nor rounded to 3; it counts as no id, which is 0.
        QTest::newRow("fractional id") << QVariant(QVariantMap{{"taxonomy", g}, {"id", 2.5}})
                                       << taxonomyForm(g, 0, QStringLiteral("آرشیو"));
        QTest::newRow("no id, empty title") << QVariant(QVariantMap{{"taxonomy", g}, {"title", QString()}})
                                            << taxonomyForm(g, 0, QStringLiteral("آرشیو"));
        // Parameters beside a taxonomy are not read: the taxonomy defines the listing.
        QTest::newRow("taxonomy with parameters")
            << QVariant(QVariantHash{{"taxonomy", g}, {"id", 3}, {"postTypes", QStringLiteral("series")}, {"free", true}})
            << taxonomyForm(g, 3, QStringLiteral("آرشیو"));

        // An empty taxonomy in the map selects the parameter form. The three flags arrive in three
        // spellings, the texts "1" and "true" and the boolean true, and each is normalised to
        // "on".
        TaxonomyPostsArgs params;
        params.title = QStringLiteral("تماشای رایگان");
        params.postTypes = QStringLiteral("movies,series");
        params.broadcastStatus = QStringLiteral("ongoing");
        params.dlboxType = QStringLiteral("dubbed");
        params.orderBy = QStringLiteral("imdb_rate");
        params.miniSerial = QStringLiteral("on");
        params.free = QStringLiteral("on");
        params.dubbed = QStringLiteral("on");
        QTest::newRow("parameter form")
            << QVariant(QVariantMap{{"taxonomy", QString()},
                                    {"title", params.title},
                                    {"postTypes", params.postTypes},
                                    {"broadcastStatus", params.broadcastStatus},
                                    {"dlboxType", params.dlboxType},
                                    {"orderBy", params.orderBy},
                                    {"miniSerial", QStringLiteral("1")},
                                    {"free", QStringLiteral("true")},
                                    {"dubbed", true}})
            << params;

        // The flag spellings are strict: the text "1" above means on, but the integer 1 does not,
        // nor does "yes". A post type that is not text is dropped as well.
        TaxonomyPostsArgs off;
        off.title = QStringLiteral("آرشیو");
        QTest::newRow("flags that are not on")
            << QVariant(QVariantMap{{"miniSerial", false}, {"free", QStringLiteral("yes")}, {"dubbed", 1}, {"postTypes", 5}})
            << off;
        // Still a map, so it is read as the parameter form: it gets the archive title but, unlike
        // a missing argument, not the "genres" taxonomy.
        QTest::newRow("empty map") << QVariant(QVariantMap{}) << off;
    }

    void fromExtra()
    {
        QFETCH(QVariant, extra);
        QFETCH(TaxonomyPostsArgs, expected);
        const TaxonomyPostsArgs args = TaxonomyPostsArgs::fromExtra(extra);
        // These fields are compared one by one first because QCOMPARE prints both values on a
        // mismatch; the equality check below covers the remaining fields but reports only that it
        // failed.
        QCOMPARE(args.taxonomy, expected.taxonomy);
        QCOMPARE(args.id, expected.id);
        QCOMPARE(args.title, expected.title);
        QVERIFY(args == expected);
        // The taxonomy text alone decides the form, so an id of 0 beside "genres" is still the
        // taxonomy form.
        QCOMPARE(args.isTaxonomyForm(), !expected.taxonomy.isEmpty());
    }

    void archiveKeys()
    {
        QStringList keys;
        // Each type must survive the trip to its key and back, and the collected list then pins
        // both the spelling and the order of the keys.
        for (PostType type : allPostTypes()) {
            keys << archiveKey(type);
            QCOMPARE(postTypeFromArchiveKey(archiveKey(type)), std::optional<PostType>(type));
        }
        QCOMPARE(keys, (QStringList{"movies", "series", "animations", "anime"}));
        // No type gives an empty key, and an empty or unknown key gives no type. The match is
        // exact: the singular "movie" is not accepted for "movies".
        QCOMPARE(archiveKey(std::optional<PostType>()), QString());
        QCOMPARE(postTypeFromArchiveKey(QString()), std::nullopt);
        QCOMPARE(postTypeFromArchiveKey(QStringLiteral("movie")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestTaxonomyPostsArgs)
#include "tst_taxonomy_posts_args.moc"
