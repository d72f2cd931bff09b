// Start-up, the published address text, the envelope, catalogue records and media files.
#include "catalogue.h"
#include "demo_fixture.h"

#include <QImage>
#include <QStringDecoder>
#include <QSet>

#include <functional>

namespace {

// A title card as the client reads it; `homeReader` demands a text "imdb_rate".
QString cardMismatch(const QJsonObject &card, bool homeReader)
{
    // The fixed fields come first: shapeMismatch() takes pairs of key and JSON type and gives back
    // a text that is empty when the card fits. Its text is returned unchanged, so a caller
    // comparing with QString() sees in the failure output which check stopped it. The fields
    // tested further down accept more than one form and so cannot go in this table.
    const QString shape = shapeMismatch(card, {{QStringLiteral("id"), QJsonValue::Double}, {QStringLiteral("title"), QJsonValue::String},
                                               {QStringLiteral("fa_title"), QJsonValue::String}, {QStringLiteral("thumbnail"), QJsonValue::String},
                                               {QStringLiteral("bg_thumbnail"), QJsonValue::String}, {QStringLiteral("has_dubbed"), QJsonValue::Bool},
                                               {QStringLiteral("genres_id"), QJsonValue::Array}, {QStringLiteral("years"), QJsonValue::Array}});
    if (!shape.isEmpty())
        return shape;
    // A text rating passes for both readers. A number passes only when `homeReader` is false: 7.5
    // is fine in a listing and a mismatch on the home page. A missing key gives an undefined
    // value, which is neither text nor number, so it is a mismatch for both.
    const QJsonValue rate = card.value(QStringLiteral("imdb_rate"));
    if (!rate.isString() && (homeReader || !rate.isDouble()))
        return QStringLiteral("imdb_rate");
    // Both arrays must hold whole numbers. toInt() gives 0 for a fraction, so 2001.5 is compared
    // with 0 and reported, while 2001 compares equal to itself. An empty array passes, since
    // titles without years are served.
    for (const QString &key : {QStringLiteral("genres_id"), QStringLiteral("years")})
        for (const auto &v : card.value(key).toArray())
            if (!v.isDouble() || v.toDouble() != double(v.toInt()))
                return key;
    // The two plot fields differ in what they tolerate. "summary" may be missing, null or text;
    // "fa_plot_movie" may be missing, but a null there is a mismatch because contains() is true
    // and the value is not text.
    const QJsonValue summary = card.value(QStringLiteral("summary"));
    if (!summary.isUndefined() && !summary.isNull() && !summary.isString())
        return QStringLiteral("summary");
    if (card.contains(QStringLiteral("fa_plot_movie")) && !card.value(QStringLiteral("fa_plot_movie")).isString())
        return QStringLiteral("fa_plot_movie");
    return {};
}

// The card's summary as the client reads it: "summary", else "fa_plot_movie", else empty.
QString summaryOf(const QJsonObject &card)
{
    const QJsonValue summary = card.value(QStringLiteral("summary"));
    // Only a missing or null "summary" lets the plot field in. A summary that is present but empty
    // is returned as it is, even when "fa_plot_movie" has text.
    if (!summary.isUndefined() && !summary.isNull())
        return summary.toString();
    return card.value(QStringLiteral("fa_plot_movie")).toString();
}

// A plain substring test on a text field. A missing or non-text field reads as empty text, so it
// does not match the address parts passed in here.
bool hasPath(const QJsonObject &card, const QString &key, const char *part)
{
    return card.value(key).toString().contains(QLatin1String(part));
}

using CardTest = std::function<bool(const QJsonObject &)>;

} // namespace

// Lets a test table hold a predicate as a column and QFETCH read it back. Rows have to stream a
// value of exactly this type, which is why each lambda in the tables is wrapped in CardTest(...):
// a bare lambda has its own type and would not match the column. The macro specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(CardTest)

class DemoCatalogueTest : public QObject
{
    Q_OBJECT

private:
    // One running service shared by the whole test class, started in initTestCase(). Whatever a
    // test changes in it through the control address stays changed for the tests that follow.
    DemoProcess m_demo;
    // Index i holds the title with id kFirstId + i, because initTestCase() fills it in ascending
    // id order.
    QList<QJsonObject> m_details; // every seeded title's details, read once
    // Seeded and generated titles together. It also serves as the unfiltered baseline that
    // searchFiltersNarrowAndSort() compares its results with.
    QList<QJsonObject> m_cards;   // every title's card, in the search's order, read once

    // Reads one listing page. toArray() turns a result that is not an array into an empty one, so
    // a wrong type looks like an empty page to the caller; everyAnswerIsAnEnvelope() is where the
    // type itself is checked.
    QJsonArray list(const QString &path)
    {
        const HttpResult r = m_demo.call("GET", path);
        // QVERIFY2 leaves its function with a bare "return;", which does not compile in a function
        // that returns a value, so it sits in a lambda. A failure is recorded against the running
        // test but ends only the lambda, and list() carries on with the result it has. The message
        // quotes at most 300 bytes of the body.
        [&] { QVERIFY2(r.ok(), qPrintable(path + QStringLiteral(": ") + QString::fromUtf8(r.body.left(300)))); }();
        return r.result().toArray();
    }

    // Every page of a listing until the first empty one; fails on a page of the wrong size.
    QList<QJsonObject> allPages(const QString &path, int pageSize = 20)
    {
        QList<QJsonObject> out;
        // Callers pass paths with and without a query, and the page number has to join either
        // kind.
        const QString sep = path.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
        // The bound stops a service that ignores "page" from keeping the loop alive for ever. It
        // allows 999 pages, which is 19980 titles at 20 a page.
        for (int page = 1; page < 1000; ++page) {
            const QJsonArray items = list(path + sep + QStringLiteral("page=%1").arg(page));
            for (const auto &item : items)
                out.append(item.toObject());
            if (items.isEmpty())
                break;
            // A short page must be the last one, so the page after it is fetched once to prove it
            // is empty. With 45 titles the pages hold 20, 20 and 5, and page 4 must be empty. With
            // 40 titles page 3 is itself empty and the loop ends above.
            if (items.size() < pageSize) {
                [&] { QVERIFY2(list(path + sep + QStringLiteral("page=%1").arg(page + 1)).isEmpty(), qPrintable(path)); }();
                break;
            }
            // Reached with a page of at least `pageSize` items, so this catches pages that are too
            // long. Their items are already in `out`, and paging goes on after the failure is
            // recorded.
            [&] { QCOMPARE(items.size(), pageSize); }();
        }
        return out;
    }

    // A new request on each call, so it shows the home variant that is set at that moment.
    QJsonArray homeSections() { return list(QStringLiteral("/home/sections")); }

    // Gives the first section with this name, or an empty object when there is none. Callers then
    // read an empty "posts" array rather than getting an error, so they have to check what they
    // expect to find there.
    QJsonObject homeSection(const QString &name)
    {
        for (const auto &s : homeSections())
            if (s.toObject().value(QStringLiteral("name")) == name)
                return s.toObject();
        return {};
    }

    // Does not check the status. A result that is not an object becomes an empty object, and the
    // caller's check of a field is what notices it.
    QJsonObject details(int id) { return m_demo.call("GET", QStringLiteral("/post/%1").arg(id)).result().toObject(); }

    // The switch is on the link server, not on the API whose answers it changes. It lasts until
    // the next call, so a test that picks another variant has to set "full" again.
    bool setHome(const QString &variant)
    {
        return m_demo.send("POST", m_demo.linkUrl(QStringLiteral("/control/home?variant=") + variant)).status == 200;
    }

private slots:
    // Qt Test runs this before the other slots and skips them when it fails, so they can rely on a
    // running service and on filled m_details and m_cards.
    void initTestCase()
    {
        QVERIFY(m_demo.start());
        // Seeded titles take the ids from kFirstId up to, but not including, kFirstId +
        // kSeededTitles. Generated ones follow, up to and including kLastId.
        for (int id = Catalogue::kFirstId; id < Catalogue::kFirstId + Catalogue::kSeededTitles; ++id) {
            const HttpResult r = m_demo.call("GET", QStringLiteral("/post/%1").arg(id));
            QVERIFY2(r.ok(), qPrintable(QString::number(id)));
            m_details.append(r.result().toObject());
        }
        // An empty search text must match the whole catalogue. Both end ids count, hence the + 1:
        // ids 1 to 3 are 3 - 1 + 1 = 3 titles.
        m_cards = allPages(QStringLiteral("/advanced_search?s="));
        QCOMPARE(m_cards.size(), Catalogue::kLastId - Catalogue::kFirstId + 1);
    }

    void addressTextNamesTheApiItsPinAndTheSocket_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("link address") << QStringLiteral("/");
        // The identifier is joined to the path by literal concatenation, so the macro has to
        // expand to a string literal.
        QTest::newRow("fallback file") << QStringLiteral("/uc?export=download&id=" VELMORA_LINK_FILE_ID);
    }
    // Both addresses must publish the same text: base64 around AES-256-CBC, and inside it three
    // fields separated by semicolons. They are the API address, the certificate pin and the socket
    // address, in that order.
    void addressTextNamesTheApiItsPinAndTheSocket()
    {
        QFETCH(QString, path);
        const HttpResult r = m_demo.send("GET", m_demo.linkUrl(path));
        QCOMPARE(r.status, 200);
        const QByteArray plain = crypto::aes256CbcDecrypt(QByteArray::fromBase64(r.body), VELMORA_ADDRESS_KEY, VELMORA_ADDRESS_IV);
        const QStringList fields = QString::fromUtf8(plain).split(QLatin1Char(';'));
        // Has to come before the fields are indexed, since a wrong key or a damaged body would
        // give fewer than three and fields[1] would be out of range.
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[0], QStringLiteral("https://127.0.0.1:%1").arg(m_demo.api));
        QCOMPARE(fields[1], QStringLiteral("sha256/") + m_demo.pin);
        QCOMPARE(fields[2], QStringLiteral("http://127.0.0.1:%1").arg(m_demo.socket));
        // "sha256/" is 7 characters long, so mid(7) leaves the base64 part. It must decode to 32
        // bytes, the length of a SHA-256 digest, which a hexadecimal or shortened pin would not.
        QCOMPARE(QByteArray::fromBase64(fields[1].mid(7).toLatin1()).size(), 32);
    }

    // The rows break one condition at a time: a different identifier with the right "export", the
    // right identifier without "export", and an empty query. Each has to end in 404 and not in the
    // address text.
    void fallbackFileNeedsTheRightIdentifier_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("wrong id") << QStringLiteral("export=download&id=1VelmoraDemoAddressFileId00000002");
        QTest::newRow("no export") << QStringLiteral("id=" VELMORA_LINK_FILE_ID);
        QTest::newRow("nothing") << QString();
    }
    void fallbackFileNeedsTheRightIdentifier()
    {
        QFETCH(QString, query);
        QCOMPARE(m_demo.send("GET", m_demo.linkUrl(QStringLiteral("/uc?") + query)).status, 404);
    }

    void apiCertificateMatchesThePublishedPin()
    {
        const HttpResult r = m_demo.call("GET", QStringLiteral("/startup"));
        // Checked first because without a completed connection there is no peer certificate to
        // take a pin from. The address test ties the published pin to m_demo.pin, and this one
        // ties the certificate in use to the same value.
        QCOMPARE(r.error, QNetworkReply::NoError);
        QCOMPARE(r.peerPin, m_demo.pin);
    }

    void everyAnswerIsAnEnvelope_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isList");
        QTest::newRow("startup") << QStringLiteral("/startup") << false;
        QTest::newRow("home") << QStringLiteral("/home/sections") << true;
        QTest::newRow("archive") << QStringLiteral("/archive/movies?genre=0&imdb=0&order_by=&page=1") << true;
        QTest::newRow("taxonomy") << QStringLiteral("/archive/genres/3?genre=0&type=&order_by=&imdb=0&page=1") << true;
        QTest::newRow("top movies") << QStringLiteral("/top-250-movies") << true;
        QTest::newRow("top series") << QStringLiteral("/top-250-series") << true;
        QTest::newRow("details") << QStringLiteral("/post/1001") << false;
        QTest::newRow("comments") << QStringLiteral("/post/1001/comments?page=1") << true;
        QTest::newRow("taxonomies") << QStringLiteral("/search_taxonomies") << false;
        QTest::newRow("notifications") << QStringLiteral("/notification?page=1") << true;
        QTest::newRow("plans") << QStringLiteral("/subscription/plans") << true;
        QTest::newRow("report departments") << QStringLiteral("/report/departments") << true;
    }
    void everyAnswerIsAnEnvelope()
    {
        QFETCH(QString, path);
        QFETCH(bool, isList);
        const HttpResult r = m_demo.call("GET", path);
        QCOMPARE(r.status, 200);
        // Compares just the start, so a charset after the media type is allowed.
        QVERIFY(r.headers.value("content-type").startsWith("application/json"));
        const QJsonObject e = r.json();
        QVERIFY(e.value(QStringLiteral("status")).isBool());
        QVERIFY(e.value(QStringLiteral("message")).isString());
        // Both directions are tested. For a record, a null result would pass "is not an array" but
        // fails "is an object"; for a list, an object in place of an array fails both lines.
        QCOMPARE(e.value(QStringLiteral("result")).isArray(), isList);
        QCOMPARE(e.value(QStringLiteral("result")).isObject(), !isList);
    }

    void errorsCarryAPersianMessage_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown title") << QByteArray("GET") << QStringLiteral("/post/99999") << 404;
        QTest::newRow("unknown path") << QByteArray("GET") << QStringLiteral("/no/such/thing") << 404;
        QTest::newRow("unknown taxonomy") << QByteArray("GET") << QStringLiteral("/archive/planets/3") << 404;
        // Archive and search take the plural "movies", while a title's own "type" reads "movie".
        // This row and the search row below make sure that the singular form is refused and not
        // quietly treated as no filter.
        QTest::newRow("unknown archive type") << QByteArray("GET") << QStringLiteral("/archive/movie") << 404;
        QTest::newRow("unknown type in a taxonomy") << QByteArray("GET") << QStringLiteral("/archive/genres/3?type=film") << 404;
        QTest::newRow("unknown type in a search") << QByteArray("GET") << QStringLiteral("/advanced_search?s=the&type=movie") << 404;
        // "/startup" exists, so the wrong method gives 405; a path that does not exist gives 404.
        QTest::newRow("wrong method") << QByteArray("DELETE") << QStringLiteral("/startup") << 405;
        QTest::newRow("needs an account") << QByteArray("GET") << QStringLiteral("/user/data") << 401;
    }
    void errorsCarryAPersianMessage()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        const HttpResult r = m_demo.call(method, path);
        QCOMPARE(r.status, status);
        // Compared as a JSON value and not through toBool(), which would also give false for a
        // missing field.
        QCOMPARE(r.json().value(QStringLiteral("status")), QJsonValue(false));
        // One character from the Arabic block, U+0600 to U+06FF, is enough. It tells a Persian
        // message from an English one without fixing the wording.
        QVERIFY(r.message().contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]"))));
    }

    void startupBundleHasEveryRecordField()
    {
        const QJsonObject s = m_demo.call("GET", QStringLiteral("/startup")).result().toObject();
        QCOMPARE(shapeMismatch(s, {{QStringLiteral("genres"), QJsonValue::Array}, {QStringLiteral("version"), QJsonValue::Object},
                                   {QStringLiteral("about_us"), QJsonValue::Object}, {QStringLiteral("vip_info"), QJsonValue::Object},
                                   {QStringLiteral("promotions"), QJsonValue::Array}, {QStringLiteral("support_link"), QJsonValue::String},
                                   {QStringLiteral("is_auth"), QJsonValue::Bool}, {QStringLiteral("have_unread_notif"), QJsonValue::Bool},
                                   {QStringLiteral("url_hash"), QJsonValue::String}, {QStringLiteral("app_type"), QJsonValue::String}}),
                 QString());
        QCOMPARE(s.value(QStringLiteral("is_auth")).toBool(), false);
        // Two levels with the same name: the outer "version" is a record and the inner one is the
        // build number.
        QCOMPARE(s.value(QStringLiteral("version")).toObject().value(QStringLiteral("version")).toInt(), VELMORA_BUILD_NUMBER);
        const QJsonArray genres = s.value(QStringLiteral("genres")).toArray();
        QVERIFY(genres.size() >= 15);
        for (const auto &g : genres)
            QCOMPARE(shapeMismatch(g.toObject(), {{QStringLiteral("id"), QJsonValue::Double}, {QStringLiteral("name"), QJsonValue::String},
                                                  {QStringLiteral("link"), QJsonValue::String}, {QStringLiteral("icon"), QJsonValue::String},
                                                  {QStringLiteral("background_url"), QJsonValue::String}, {QStringLiteral("count"), QJsonValue::Double}}),
                     QString());
        // A key the service does not know must not count as signed in. The call still goes to the
        // start-up bundle, which needs no account, unlike "/user/data" in the error table.
        QCOMPARE(m_demo.call("GET", QStringLiteral("/startup"), QStringLiteral("not-a-key")).result().toObject().value(QStringLiteral("is_auth")).toBool(), false);
    }

    void homeHasEverySectionKindWithTextRates()
    {
        const QJsonArray sections = homeSections();
        QSet<QString> kinds;
        // One flag for each form that must turn up somewhere on the page. The loop sets them with
        // |= and they are checked after it, so the order of the sections does not matter to them.
        bool taxonomyForm = false, otherTaxonomy = false, parameterForm = false, unusableTaxonomyId = false, emptyList = false;
        bool filmBanner = false, seriesBanner = false;
        int sliderPosts = 0;
        for (const auto &v : sections) {
            const QJsonObject s = v.toObject();
            const QString type = s.value(QStringLiteral("type")).toString();
            kinds.insert(type);
            if (type == QLatin1String("slider")) {
                sliderPosts = int(s.value(QStringLiteral("posts")).toArray().size());
                for (const auto &p : s.value(QStringLiteral("posts")).toArray()) {
                    QCOMPARE(cardMismatch(p.toObject(), true), QString());
                    // A slider post needs more than a card does: cardMismatch() accepts a missing
                    // or null summary, but here both "time" and "summary" must be text.
                    QVERIFY(p.toObject().value(QStringLiteral("time")).isString());
                    QVERIFY(p.toObject().value(QStringLiteral("summary")).isString());
                }
            } else if (type == QLatin1String("single")) {
                const QJsonObject post = s.value(QStringLiteral("post")).toObject();
                QCOMPARE(cardMismatch(post, true), QString());
                QCOMPARE(shapeMismatch(post, {{QStringLiteral("fa_plot_movie"), QJsonValue::String}, {QStringLiteral("title_movie"), QJsonValue::String},
                                              {QStringLiteral("countries"), QJsonValue::Array}, {QStringLiteral("runtime_movie"), QJsonValue::String},
                                              {QStringLiteral("type"), QJsonValue::String}, {QStringLiteral("post_type"), QJsonValue::String}}),
                         QString());
                // A film's download box is an object keyed by version and a series' box is an
                // array of seasons, so the JSON type tells the two banners apart. Both kinds must
                // occur.
                filmBanner |= post.value(QStringLiteral("movies_dlbox")).isObject();
                seriesBanner |= post.value(QStringLiteral("series_dlbox")).isArray();
            } else if (type == QLatin1String("list")) {
                const QJsonArray posts = s.value(QStringLiteral("posts")).toArray();
                for (const auto &p : posts)
                    QCOMPARE(cardMismatch(p.toObject(), true), QString());
                emptyList |= posts.isEmpty();
                // Going through QVariant reads the id whether it is sent as a number or as text. 5
                // and "5" both give 5, while a missing id or a word gives 0 in toInt().
                const QString taxonomyId = s.value(QStringLiteral("taxonomy_id")).toVariant().toString();
                if (s.contains(QStringLiteral("taxonomy")) && taxonomyId.toInt() > 0) {
                    taxonomyForm = true;
                    otherTaxonomy |= s.value(QStringLiteral("taxonomy")) != QLatin1String("genres");
                } else {
                    // Sections without a usable taxonomy id land here and have to describe their
                    // listing by parameters, with "post_type" as an array. If such a section still
                    // has a "taxonomy" key, its id was 0 or not a number, which is the case the
                    // next flag records.
                    parameterForm |= s.value(QStringLiteral("post_type")).isArray();
                    unusableTaxonomyId |= s.contains(QStringLiteral("taxonomy"));
                }
            } else if (type == QLatin1String("app_notices")) {
                for (const auto &n : s.value(QStringLiteral("app_notices")).toArray())
                    QCOMPARE(shapeMismatch(n.toObject(), {{QStringLiteral("content"), QJsonValue::String}, {QStringLiteral("special_text"), QJsonValue::String}}), QString());
            }
        }
        // These two kinds have no flag of their own, so they are named here. Slider, single and
        // list are proved by the checks on posts, banners and list forms below. Those are the five
        // known kinds, which leaves exactly one unknown among six.
        QVERIFY(kinds.contains(QStringLiteral("genres")));
        QVERIFY(kinds.contains(QStringLiteral("app_notices")));
        // One kind the client does not know, which it must skip.
        QCOMPARE(kinds.size(), 6);
        QVERIFY(sliderPosts > 1);
        QVERIFY(filmBanner && seriesBanner);
        QVERIFY(taxonomyForm && otherTaxonomy && parameterForm && unusableTaxonomyId && emptyList);
        // The service does not send the slider, notices and genres first: the client orders them.
        QCOMPARE(sections.at(1).toObject().value(QStringLiteral("type")), QJsonValue(QStringLiteral("list")));
    }

    // A list section shows the titles of the listing its "view all" opens.
    void homeListsShowTheirListing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("listing");
        QTest::newRow("genre") << QStringLiteral("فیلم‌های اکشن") << QStringLiteral("/archive/genres/1?genre=0&type=&order_by=&imdb=0&page=1");
        QTest::newRow("country") << QStringLiteral("از کره جنوبی") << QStringLiteral("/archive/country/5?genre=0&type=&order_by=&imdb=0&page=1");
        QTest::newRow("parameters") << QStringLiteral("سریال‌های در حال پخش")
                                    << QStringLiteral("/archive/series?genre=0&imdb=0&order_by=modified&broadcast_status=ongoing&page=1");
        // In this row and the next the section's taxonomy id cannot be used, so the listing to
        // compare with is the one for its post type.
        QTest::newRow("taxonomy id 0") << QStringLiteral("انیمیشن") << QStringLiteral("/archive/animations?page=1");
        QTest::newRow("taxonomy id not a number") << QStringLiteral("سریال‌ها") << QStringLiteral("/archive/series?page=1");
        QTest::newRow("nothing to show") << QStringLiteral("به‌زودی در ولمورا") << QStringLiteral("/archive/movies?broadcast_status=upcoming&page=1");
    }
    void homeListsShowTheirListing()
    {
        QFETCH(QString, name);
        QFETCH(QString, listing);
        const QJsonArray posts = homeSection(name).value(QStringLiteral("posts")).toArray();
        const QJsonArray page = list(listing);
        // A section shows at most 12 titles: a listing page of 20 gives 12, a page of 5 gives 5,
        // and the "upcoming" listing gives none.
        QCOMPARE(posts.size(), qMin<qsizetype>(12, page.size()));
        // Compared position by position, so the order has to agree as well as the titles.
        for (qsizetype i = 0; i < posts.size(); ++i)
            QCOMPARE(posts.at(i).toObject().value(QStringLiteral("id")), page.at(i).toObject().value(QStringLiteral("id")));
    }

    void homeVariants_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QList<int>>("sliders");   // posts of each slider, in order
        QTest::addColumn<bool>("strips");          // lists or banners
        QTest::addColumn<bool>("unknownKind");
        QTest::newRow("full") << QStringLiteral("full") << QList<int>{8} << true << true;
        QTest::newRow("a last slider of one title") << QStringLiteral("single-slider") << QList<int>{8, 1} << true << true;
        // The slider is there but holds no posts, hence a list with one 0. That differs from the
        // empty list in the next row, where there is no slider section at all.
        QTest::newRow("nothing the page shows") << QStringLiteral("bare") << QList<int>{0} << false << true;
        QTest::newRow("empty") << QStringLiteral("empty") << QList<int>{} << false << false;
    }
    void homeVariants()
    {
        QFETCH(QString, variant);
        QFETCH(QList<int>, sliders);
        QFETCH(bool, strips);
        QFETCH(bool, unknownKind);
        QVERIFY(setHome(variant));
        const QJsonArray sections = homeSections();
        // The full page is restored before anything is compared. QCOMPARE leaves the function when
        // it fails, so a later reset would be skipped and the following tests would run against
        // the wrong home page.
        QVERIFY(setHome(QStringLiteral("full")));
        QList<int> sliderSizes;
        bool anyStrip = false, anyUnknown = false;
        for (const auto &v : sections) {
            const QString type = v.toObject().value(QStringLiteral("type")).toString();
            if (type == QLatin1String("slider"))
                sliderSizes << int(v.toObject().value(QStringLiteral("posts")).toArray().size());
            anyStrip |= type == QLatin1String("list") || type == QLatin1String("single");
            // Unknown means outside the five kinds that homeHasEverySectionKindWithTextRates()
            // reads.
            anyUnknown |= !QStringList{QStringLiteral("slider"), QStringLiteral("list"), QStringLiteral("single"), QStringLiteral("genres"),
                                       QStringLiteral("app_notices")}.contains(type);
        }
        QCOMPARE(sliderSizes, sliders);
        QCOMPARE(anyStrip, strips);
        QCOMPARE(anyUnknown, unknownKind);
        // An unknown variant name is refused with 400 instead of falling back to one of the known
        // pages.
        QCOMPARE(m_demo.send("POST", m_demo.linkUrl(QStringLiteral("/control/home?variant=other"))).status, 400);
    }

    // Titles at the edges of what the screens show: on the home page's picks, and spread over
    // the listings (seeded and generated titles alike).
    void cardsAtTheEdges_data()
    {
        QTest::addColumn<CardTest>("edge");
        // 20 stands for an edge that generated titles must show too. 1 stands for a rare one that
        // a single seeded title may supply; the test reads the difference back from this number.
        QTest::addColumn<int>("atLeast"); // in the whole catalogue
        QTest::newRow("no summary") << CardTest([](const QJsonObject &c) { return summaryOf(c).isEmpty(); }) << 20;
        // Edges are also combined, since a card lacking two things at once leaves a screen with
        // less to show than either gap alone.
        QTest::newRow("no summary and no year") << CardTest([](const QJsonObject &c) {
            return summaryOf(c).isEmpty() && c.value(QStringLiteral("years")).toArray().isEmpty();
        }) << 1;
        QTest::newRow("no years") << CardTest([](const QJsonObject &c) { return c.value(QStringLiteral("years")).toArray().isEmpty(); }) << 20;
        QTest::newRow("no rating") << CardTest([](const QJsonObject &c) { return c.value(QStringLiteral("imdb_rate")) == QLatin1String(""); }) << 20;
        QTest::newRow("no rating and no year") << CardTest([](const QJsonObject &c) {
            return c.value(QStringLiteral("imdb_rate")) == QLatin1String("") && c.value(QStringLiteral("years")).toArray().isEmpty();
        }) << 1;
        QTest::newRow("no pictures") << CardTest([](const QJsonObject &c) {
            return c.value(QStringLiteral("thumbnail")) == QLatin1String("") && c.value(QStringLiteral("bg_thumbnail")) == QLatin1String("");
        }) << 20;
        QTest::newRow("poster without backdrop") << CardTest([](const QJsonObject &c) {
            return c.value(QStringLiteral("thumbnail")) != QLatin1String("") && c.value(QStringLiteral("bg_thumbnail")) == QLatin1String("");
        }) << 20;
        // The failing pictures are recognised by their address alone. failingImagesFail() fetches
        // such addresses and checks what the service answers.
        QTest::newRow("pictures not found") << CardTest([](const QJsonObject &c) { return hasPath(c, QStringLiteral("thumbnail"), "/img/missing/"); }) << 20;
        QTest::newRow("pictures that do not decode") << CardTest([](const QJsonObject &c) { return hasPath(c, QStringLiteral("thumbnail"), "/img/broken/"); }) << 20;
        QTest::newRow("no Latin title") << CardTest([](const QJsonObject &c) { return c.value(QStringLiteral("title")) == QLatin1String(""); }) << 1;
        QTest::newRow("no Persian title") << CardTest([](const QJsonObject &c) { return c.value(QStringLiteral("fa_title")) == QLatin1String(""); }) << 1;
        QTest::newRow("long titles") << CardTest([](const QJsonObject &c) { return c.value(QStringLiteral("title")).toString().size() > 60; }) << 1;
        QTest::newRow("a genre the genre list lacks") << CardTest([](const QJsonObject &c) {
            return c.value(QStringLiteral("genres_id")).toArray().contains(Catalogue::kUnknownGenre);
        }) << 20;
    }
    void cardsAtTheEdges()
    {
        QFETCH(CardTest, edge);
        QFETCH(int, atLeast);
        int found = 0;
        bool generated = false;
        for (const QJsonObject &card : m_cards) {
            // Every card in the catalogue is checked for shape, not just those at the edge. The
            // reader flag is false because listings may send the rating as a number.
            QCOMPARE(cardMismatch(card, false), QString());
            if (edge(card)) {
                ++found;
                // Recognises generated titles by an id above the seeded range.
                generated |= card.value(QStringLiteral("id")).toInt() > Catalogue::kFirstId + Catalogue::kSeededTitles;
            }
        }
        QVERIFY2(found >= atLeast, qPrintable(QString::number(found)));
        // An edge expected 20 times must appear among the generated titles as well, so that it
        // turns up deep in long listings. Rows that ask for one title are let off.
        QVERIFY(atLeast == 1 || generated);
        bool picked = false;
        // The picks section on the home page must hold at least one card for each edge in the
        // table. A new edge row therefore also needs a title in that section, or `picked` stays
        // false.
        for (const auto &card : homeSection(QStringLiteral("گلچین ولمورا")).value(QStringLiteral("posts")).toArray())
            picked |= edge(card.toObject());
        QVERIFY(picked);
    }

    void genreListLacksTheUnknownGenre()
    {
        for (const auto &g : m_demo.call("GET", QStringLiteral("/startup")).result().toObject().value(QStringLiteral("genres")).toArray())
            QVERIFY(g.toObject().value(QStringLiteral("id")).toInt() != Catalogue::kUnknownGenre);
        // Titles do carry this genre, and its listing works, although the start-up list has no
        // record for it. A reader that looks up the genre by id has to cope with finding nothing.
        QVERIFY(!allPages(QStringLiteral("/archive/genres/%1").arg(Catalogue::kUnknownGenre)).isEmpty());
    }

    void failingImagesFail_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("part"); // of the address
        QTest::addColumn<int>("status");
        QTest::newRow("poster not found") << QStringLiteral("thumbnail") << QStringLiteral("/img/missing/") << 404;
        QTest::newRow("backdrop not found") << QStringLiteral("bg_thumbnail") << QStringLiteral("/img/missing/") << 404;
        QTest::newRow("poster that does not decode") << QStringLiteral("thumbnail") << QStringLiteral("/img/broken/") << 200;
        QTest::newRow("backdrop that does not decode") << QStringLiteral("bg_thumbnail") << QStringLiteral("/img/broken/") << 200;
        QTest::newRow("genre picture not found") << QStringLiteral("background_url") << QStringLiteral("/img/missing/") << 404;
        QTest::newRow("genre picture that does not decode") << QStringLiteral("background_url") << QStringLiteral("/img/broken/") << 200;
    }
    void failingImagesFail()
    {
        QFETCH(QString, where);
        QFETCH(QString, part);
        QFETCH(int, status);
        // A copy of the cards with the genre records added, so `where` may name a field of either.
        // "thumbnail" and "bg_thumbnail" come from cards, "background_url" from genres.
        QList<QJsonObject> records = m_cards;
        for (const auto &g : m_demo.call("GET", QStringLiteral("/startup")).result().toObject().value(QStringLiteral("genres")).toArray())
            records.append(g.toObject());
        QString address;
        // The last match wins. When nothing matches, the address stays empty and the check on its
        // start fails, so a catalogue without failing pictures cannot pass.
        for (const QJsonObject &r : records)
            if (r.value(where).toString().contains(part))
                address = r.value(where).toString();
        QVERIFY(address.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(m_demo.media)));
        const HttpResult r = m_demo.send("GET", QUrl(address));
        QCOMPARE(r.status, status);
        if (status == 200) {
            // The hard case: status, type and length look like a good picture and only decoding
            // shows otherwise. A client that trusts the status would show nothing.
            QVERIFY(r.headers.value("content-type").startsWith("image/jpeg"));
            QVERIFY(!r.body.isEmpty());
            QVERIFY(QImage::fromData(r.body).isNull());
            // The first attempt lets Qt detect the format from the data; this one names the JPEG
            // decoder outright. Both must give a null image.
            QVERIFY(QImage::fromData(r.body, "JPG").isNull());
        }
    }

    void catalogueHasEveryKindVersionAndQuality()
    {
        QCOMPARE(m_details.size(), 520);
        QSet<QString> kinds, types, qualities;
        int multiSeason = 0;
        for (const QJsonObject &d : m_details) {
            kinds.insert(d.value(QStringLiteral("post_type")).toString());
            const bool series = d.value(QStringLiteral("type")) == QLatin1String("series");
            if (series) {
                // A series nests seasons, then "items" keyed by version, then groups that carry
                // the quality and the episodes. A film, in the other branch, has the version keys
                // directly in its box, with one entry for each file.
                const QJsonArray seasons = d.value(QStringLiteral("series_dlbox")).toArray();
                multiSeason += seasons.size() >= 2 ? 1 : 0;
                for (const auto &season : seasons) {
                    const QJsonObject items = season.toObject().value(QStringLiteral("items")).toObject();
                    for (auto it = items.begin(); it != items.end(); ++it) {
                        // A version key may be present with an empty list, so it counts only when
                        // it holds something.
                        if (!it.value().toArray().isEmpty())
                            types.insert(it.key());
                        for (const auto &group : it.value().toArray())
                            qualities.insert(group.toObject().value(QStringLiteral("main_quality")).toString());
                    }
                }
            } else {
                const QJsonObject box = d.value(QStringLiteral("movies_dlbox")).toObject();
                for (auto it = box.begin(); it != box.end(); ++it) {
                    if (!it.value().toArray().isEmpty())
                        types.insert(it.key());
                    for (const auto &file : it.value().toArray())
                        qualities.insert(file.toObject().value(QStringLiteral("main_quality")).toString());
                }
            }
        }
        // Kinds and versions are compared as whole sets, so an extra value fails as surely as a
        // missing one. The qualities below are only looked up, and others may exist beside them.
        QCOMPARE(kinds, (QSet<QString>{QStringLiteral("movies"), QStringLiteral("series"), QStringLiteral("animations"), QStringLiteral("anime")}));
        QCOMPARE(types, (QSet<QString>{QStringLiteral("dubbed"), QStringLiteral("subtitle"), QStringLiteral("native"), QStringLiteral("screen")}));
        for (const char *q : {"1080p x264", "1080p x265", "720p x264", "720p x265", "480p x264"})
            QVERIFY2(qualities.contains(QString::fromLatin1(q)), q);
        QVERIFY(multiSeason > 50);
    }

    void irregularShapesAreServed()
    {
        // One flag for each irregular form that a reader must survive. None is tied to a fixed
        // title, so the seeded data may move them around as long as each still occurs somewhere.
        bool unnamed = false, padded = false, emptyLink = false, missingEpisode = false, noItems = false, noBox = false, emptyBox = false,
             nullSeason = false;
        for (const QJsonObject &d : m_details) {
            // isNull() is true for an explicit null and false for a missing key, which is
            // undefined.
            nullSeason |= d.value(QStringLiteral("watch_season_id")).isNull();
            if (d.value(QStringLiteral("type")) != QLatin1String("series")) {
                noBox |= d.value(QStringLiteral("movies_dlbox")).isNull();
                const QJsonObject box = d.value(QStringLiteral("movies_dlbox")).toObject();
                // A box that has keys while its four version lists are empty. The first condition
                // keeps this apart from a null box, which toObject() also turns into an empty
                // object and which `noBox` records.
                emptyBox |= !box.isEmpty() && box.value(QStringLiteral("dubbed")).toArray().isEmpty() && box.value(QStringLiteral("subtitle")).toArray().isEmpty()
                    && box.value(QStringLiteral("native")).toArray().isEmpty() && box.value(QStringLiteral("screen")).toArray().isEmpty();
                continue;
            }
            for (const auto &season : d.value(QStringLiteral("series_dlbox")).toArray()) {
                // A season with no "items" key at all, which is different from one whose items are
                // empty.
                if (!season.toObject().contains(QStringLiteral("items"))) {
                    noItems = true;
                    continue;
                }
                const QJsonObject items = season.toObject().value(QStringLiteral("items")).toObject();
                for (auto it = items.begin(); it != items.end(); ++it) {
                    QList<int> counts;
                    for (const auto &group : it.value().toArray()) {
                        const QJsonArray eps = group.toObject().value(QStringLiteral("episodes")).toArray();
                        // One count for each quality group within a single version of a season.
                        counts.append(int(eps.size()));
                        for (const auto &e : eps) {
                            const QString name = e.toObject().value(QStringLiteral("name")).toString();
                            unnamed |= name.isEmpty();
                            padded |= !name.isEmpty() && name != name.trimmed();
                            emptyLink |= e.toObject().value(QStringLiteral("link")).toString().isEmpty();
                        }
                    }
                    // Unequal counts mean that one quality lacks an episode that another has:
                    // groups of 10 and 9 set the flag, 10 and 10 do not. The size test comes first
                    // because min_element() on an empty list returns end(), which must not be
                    // dereferenced.
                    missingEpisode |= counts.size() > 1 && *std::min_element(counts.begin(), counts.end()) != *std::max_element(counts.begin(), counts.end());
                }
            }
        }
        QVERIFY(unnamed);
        QVERIFY(padded);
        QVERIFY(emptyLink);
        QVERIFY(missingEpisode);
        QVERIFY(noItems);
        QVERIFY(noBox);
        QVERIFY(emptyBox);
        QVERIFY(nullSeason);

        bool numericRate = false, plotInsteadOfSummary = false;
        // Looks at up to 18 pages of 20, so at most 360 film cards. These two forms belong to the
        // cards and not to the details read above.
        for (int page = 1; page <= 18; ++page)
            for (const auto &card : list(QStringLiteral("/archive/movies?page=%1").arg(page))) {
                numericRate |= card.toObject().value(QStringLiteral("imdb_rate")).isDouble();
                // The key must be absent altogether; a null summary beside a plot does not count
                // here.
                plotInsteadOfSummary |= !card.toObject().contains(QStringLiteral("summary")) && card.toObject().contains(QStringLiteral("fa_plot_movie"));
            }
        QVERIFY(numericRate);
        QVERIFY(plotInsteadOfSummary);
    }

    void listingsFilterSortAndPage()
    {
        const QJsonArray first = list(QStringLiteral("/archive/movies?genre=5&order_by=imdb_rate&page=1"));
        QCOMPARE(first.size(), 20);
        // Starts above the top of the rating scale, so the first card passes. Each later rating
        // may equal the one before but not exceed it.
        double last = 11;
        for (const auto &card : first) {
            QVERIFY(card.toObject().value(QStringLiteral("genres_id")).toArray().contains(5));
            // Reads a rating sent as a number or as text; text that is not a number reads as 0.
            const double rate = card.toObject().value(QStringLiteral("imdb_rate")).toVariant().toDouble();
            QVERIFY(rate <= last);
            last = rate;
        }
        // A page past the end is a successful answer with an empty list, not an error: list() also
        // checks that the call succeeded. allPages() depends on this.
        QVERIFY(list(QStringLiteral("/archive/movies?genre=5&page=99")).isEmpty());
        for (const auto &card : list(QStringLiteral("/archive/genres/12?type=series&page=1")))
            QVERIFY(card.toObject().value(QStringLiteral("genres_id")).toArray().contains(12));
        // Two filters at once. The cards are checked for dubbing; listingsPageToTheirEnd() checks
        // the broadcast status against the titles' details.
        const QJsonArray dubbed = list(QStringLiteral("/archive/series?is_dubbed=on&broadcast_status=ongoing&page=1"));
        QVERIFY(!dubbed.isEmpty());
        for (const auto &card : dubbed)
            QVERIFY(card.toObject().value(QStringLiteral("has_dubbed")).toBool());
    }

    void searchUsesEveryKey()
    {
        const QJsonObject target = m_details.at(40);
        const QString title = target.value(QStringLiteral("title")).toString();
        QUrlQuery q;
        // Sends the full set of keys with neutral values, where 0 and empty text must mean "no
        // filter". mid(4) drops the first four characters, so a title such as "The Harbor" would
        // be searched as "Harbor". The text therefore matches inside the title, and the full title
        // must still come first.
        for (const auto &[k, v] : QList<QPair<QString, QString>>{{QStringLiteral("s"), title.mid(4)}, {QStringLiteral("type"), QString()},
                                                                {QStringLiteral("genre_id"), QStringLiteral("0")}, {QStringLiteral("imdb"), QStringLiteral("0")},
                                                                {QStringLiteral("orderby"), QString()}, {QStringLiteral("country"), QStringLiteral("0")},
                                                                {QStringLiteral("language"), QStringLiteral("0")}, {QStringLiteral("age_rate"), QString()},
                                                                {QStringLiteral("network"), QStringLiteral("0")}, {QStringLiteral("actor"), QString()},
                                                                {QStringLiteral("director"), QString()}, {QStringLiteral("is_dubbed"), QString()},
                                                                {QStringLiteral("year_from"), QStringLiteral("0")}, {QStringLiteral("year_to"), QStringLiteral("0")},
                                                                {QStringLiteral("page"), QStringLiteral("1")}})
            q.addQueryItem(k, QString::fromUtf8(QUrl::toPercentEncoding(v)));
        // The values were percent-encoded before they were added, so an "&" or "+" in a title
        // stays part of its value and does not split the query.
        const QJsonArray found = list(QStringLiteral("/advanced_search?") + q.toString(QUrl::FullyEncoded));
        QVERIFY(!found.isEmpty());
        QCOMPARE(found.first().toObject().value(QStringLiteral("title")).toString(), title);
        const QString actor = target.value(QStringLiteral("agents")).toArray().last().toObject().value(QStringLiteral("name")).toString();
        // One arg() call is enough and should stay the only one: the encoded name may hold escapes
        // such as %20, which a second call would take for place markers. The first year is read
        // without a check for an empty array, which relies on "year_from" leaving out titles
        // without years.
        for (const auto &card : list(QStringLiteral("/advanced_search?s=&actor=%1&year_from=2000&page=1").arg(QString::fromUtf8(QUrl::toPercentEncoding(actor)))))
            QVERIFY(card.toObject().value(QStringLiteral("years")).toArray().first().toInt() >= 2000);
    }

    // One everyday search finds more than a thousand titles, page after page, each once.
    void searchFindsMoreThanAThousandTitles()
    {
        const QList<QJsonObject> found = allPages(QStringLiteral(
            "/advanced_search?s=the&type=&genre_id=0&imdb=0&orderby=&country=0&language=0&age_rate=&network=0&actor=&director="
            "&is_dubbed=&year_from=0&year_to=0"));
        QVERIFY2(found.size() > 1000, qPrintable(QString::number(found.size())));
        QSet<int> ids;
        for (const QJsonObject &card : found) {
            ids.insert(card.value(QStringLiteral("id")).toInt());
            // The text may stand anywhere in either title and in either case, so a word such as
            // "Other" is a match too.
            QVERIFY((card.value(QStringLiteral("title")).toString() + card.value(QStringLiteral("fa_title")).toString()).contains(QStringLiteral("the"), Qt::CaseInsensitive));
        }
        // A title that turned up on two pages would be counted once in the set but twice in the
        // list, so equal sizes prove that pages do not overlap.
        QCOMPARE(ids.size(), found.size());
        // Its last page is short, so paging ends there.
        QVERIFY(found.size() % 20 > 0 && found.size() % 20 < 10);
    }

    // Listings page to an empty page, and hold only what they name.
    void listingsPageToTheirEnd_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");    // of each title's details
        QTest::addColumn<QVariant>("value");
        QTest::newRow("films") << QStringLiteral("/archive/movies?genre=0&imdb=0&order_by=&broadcast_status=&dlbox_type=&mini_serial=&free=&is_dubbed=")
                               << QStringLiteral("post_type") << QVariant(QStringLiteral("movies"));
        // Commas join several types in one listing. The query says "ongoing", but the details
        // carry the status as Persian text, so that is the value to compare.
        QTest::newRow("series and anime") << QStringLiteral("/archive/series,anime?broadcast_status=ongoing") << QStringLiteral("movie_status")
                                          << QVariant(QStringLiteral("در حال پخش"));
        QTest::newRow("free") << QStringLiteral("/archive/movies,series,animations,anime?free=on") << QStringLiteral("is_free") << QVariant(true);
        QTest::newRow("genre") << QStringLiteral("/archive/genres/5?genre=0&type=&order_by=&imdb=0") << QStringLiteral("genres_id") << QVariant(5);
        QTest::newRow("genre with a type") << QStringLiteral("/archive/genres/2?type=series") << QStringLiteral("type") << QVariant(QStringLiteral("series"));
        QTest::newRow("country") << QStringLiteral("/archive/country/5") << QStringLiteral("countries") << QVariant(5);
        QTest::newRow("year") << QStringLiteral("/archive/years/2001") << QStringLiteral("years") << QVariant(2001);
        // For people, `field` is the role and `value` the person's id. Neither is a field of the
        // details; both are looked for in "agents".
        QTest::newRow("actor") << QStringLiteral("/archive/actor/7") << QStringLiteral("actor") << QVariant(7);
        QTest::newRow("director") << QStringLiteral("/archive/director/205") << QStringLiteral("director") << QVariant(205);
    }
    void listingsPageToTheirEnd()
    {
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        const QList<QJsonObject> items = allPages(path);
        // More than one page, so the listing really has to page.
        QVERIFY(items.size() > 20);
        QSet<int> ids;
        for (const QJsonObject &card : items)
            ids.insert(card.value(QStringLiteral("id")).toInt());
        QCOMPARE(ids.size(), items.size());
        // What each title's page says about it (a sample of about 30 spread over the listing).
        for (qsizetype i = 0; i < items.size(); i += qMax<qsizetype>(1, items.size() / 30)) {
            // The step is size / 30: 600 titles give a step of 20 and 30 requests, 45 give a step
            // of 1 and 45 requests. Without qMax() a listing of fewer than 30 would step by 0 and
            // never end.
            const QJsonObject d = details(items[i].value(QStringLiteral("id")).toInt());
            bool holds = false;
            if (field == QLatin1String("actor") || field == QLatin1String("director")) {
                // Role and id must match in the same agent. A director with id 7 does not make a
                // title belong to actor 7.
                for (const auto &a : d.value(QStringLiteral("agents")).toArray())
                    holds |= a.toObject().value(QStringLiteral("type")) == field && a.toObject().value(QStringLiteral("id")).toInt() == value.toInt();
            } else if (d.value(field).isArray()) {
                // Details hold two kinds of array: plain numbers, as in "genres_id", and records
                // with an "id", as in "countries" and "years". The same comparison serves both.
                for (const auto &e : d.value(field).toArray())
                    holds |= (e.isObject() ? e.toObject().value(QStringLiteral("id")) : e).toInt() == value.toInt();
            } else {
                holds = d.value(field).toVariant() == value;
            }
            QVERIFY2(holds, qPrintable(QString::number(d.value(QStringLiteral("id")).toInt())));
        }
    }

    // Each advanced search filter narrows the results, and each sort order holds.
    void searchFiltersNarrowAndSort_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<CardTest>("holds"); // for each result's details
        // Builds a predicate for one role and part of a name. The lambda keeps the bare `type`
        // pointer, and the row runs after this function has returned, so callers have to pass a
        // string literal or other storage that lives as long.
        auto agent = [](const char *type, const QString &name) {
            return CardTest([type, name](const QJsonObject &d) {
                for (const auto &a : d.value(QStringLiteral("agents")).toArray())
                    if (a.toObject().value(QStringLiteral("type")) == QLatin1String(type) && a.toObject().value(QStringLiteral("name")).toString().contains(name, Qt::CaseInsensitive))
                        return true;
                return false;
            });
        };
        auto metadata = [](const char *key, int id) {
            return CardTest([key, id](const QJsonObject &d) {
                for (const auto &m : d.value(QLatin1String(key)).toArray())
                    if (m.toObject().value(QStringLiteral("id")).toInt() == id)
                        return true;
                return false;
            });
        };
        // In the details a year is a record whose "id" is the year, while cards hold plain
        // numbers. first() must not be called on an empty array, so the predicates that use this
        // test for that beforehand.
        auto firstYear = [](const QJsonObject &d) { return d.value(QStringLiteral("years")).toArray().first().toObject().value(QStringLiteral("id")).toInt(); };
        QTest::newRow("type") << QStringLiteral("type=anime") << CardTest([](const QJsonObject &d) { return d.value(QStringLiteral("post_type")) == QLatin1String("anime"); });
        QTest::newRow("genre") << QStringLiteral("genre_id=12") << CardTest([](const QJsonObject &d) { return d.value(QStringLiteral("genres_id")).toArray().contains(12); });
        // toString() gives empty text for a number, which then reads as 0, so this row also
        // requires the details to send the rating as text.
        QTest::newRow("score") << QStringLiteral("imdb=8") << CardTest([](const QJsonObject &d) { return d.value(QStringLiteral("imdb_rate")).toString().toDouble() >= 8; });
        QTest::newRow("country") << QStringLiteral("country=6") << metadata("countries", 6);
        QTest::newRow("language") << QStringLiteral("language=3") << metadata("languages", 3);
        QTest::newRow("age rating") << QStringLiteral("age_rate=PG-13") << CardTest([](const QJsonObject &d) { return d.value(QStringLiteral("age_rate")) == QLatin1String("PG-13"); });
        QTest::newRow("actor") << QStringLiteral("actor=Reza") << agent("actor", QStringLiteral("Reza"));
        QTest::newRow("director") << QStringLiteral("director=Novak") << agent("director", QStringLiteral("Novak"));
        QTest::newRow("dubbed") << QStringLiteral("is_dubbed=on") << CardTest([](const QJsonObject &d) { return d.value(QStringLiteral("has_dubbed")).toBool(); });
        // Captures by value because `firstYear` is a local of this function and is gone when the
        // row runs. Titles without a year must not slip through a range, and the next row asks the
        // same when there is just an upper limit.
        QTest::newRow("years") << QStringLiteral("year_from=1990&year_to=1999") << CardTest([=](const QJsonObject &d) {
            return !d.value(QStringLiteral("years")).toArray().isEmpty() && firstYear(d) >= 1990 && firstYear(d) <= 1999;
        });
        QTest::newRow("up to a year") << QStringLiteral("year_to=1960") << CardTest([=](const QJsonObject &d) {
            return !d.value(QStringLiteral("years")).toArray().isEmpty() && firstYear(d) <= 1960;
        });
        QTest::newRow("text and filters") << QStringLiteral("s=harbor&type=movies&imdb=5")
                                          << CardTest([](const QJsonObject &d) {
                                                 return d.value(QStringLiteral("title")).toString().contains(QStringLiteral("harbor"), Qt::CaseInsensitive)
                                                     && d.value(QStringLiteral("post_type")) == QLatin1String("movies");
                                             });
    }
    void searchFiltersNarrowAndSort()
    {
        QFETCH(QString, query);
        QFETCH(CardTest, holds);
        const QList<QJsonObject> found = allPages(QStringLiteral("/advanced_search?") + query);
        QVERIFY(!found.isEmpty());
        // A service that ignored the filter would return the whole catalogue, and the sampled
        // titles alone might not show it.
        QVERIFY(found.size() < m_cards.size());
        // About 40 titles, spread over the results, are looked up in detail: 85 results give a
        // step of 2 and 43 lookups. Fewer than 80 results are looked up one by one.
        for (qsizetype i = 0; i < found.size(); i += qMax<qsizetype>(1, found.size() / 40)) {
            const QJsonObject d = details(found[i].value(QStringLiteral("id")).toInt());
            QVERIFY2(holds(d), qPrintable(QString::number(d.value(QStringLiteral("id")).toInt())));
        }
    }

    void searchSortOrders_data()
    {
        QTest::addColumn<QString>("order");
        // The name of an order and the field it sorts by can differ: "release" sorts by the first
        // of "years".
        QTest::addColumn<QString>("key"); // of each card, descending
        QTest::newRow("score") << QStringLiteral("imdb_rate") << QStringLiteral("imdb_rate");
        QTest::newRow("release") << QStringLiteral("release") << QStringLiteral("years");
    }
    void searchSortOrders()
    {
        QFETCH(QString, order);
        QFETCH(QString, key);
        const QList<QJsonObject> found = allPages(QStringLiteral("/advanced_search?s=the&type=series&orderby=") + order);
        // Larger than a rating or a year, so the first card passes for either key.
        double last = 1e9;
        for (const QJsonObject &card : found) {
            const QJsonValue v = card.value(key);
            const double value = v.isArray() ? (v.toArray().isEmpty() ? 0 : v.toArray().at(0).toDouble()) : v.toVariant().toDouble(); // none: 0, last
            QVERIFY2(value <= last, qPrintable(QString::number(card.value(QStringLiteral("id")).toInt())));
            last = value;
        }
    }

    // The generated titles have pages and files like the seeded ones.
    void generatedTitlesHaveDetails()
    {
        // A step of 97 samples the generated range from its first id on. The id just past the
        // range, tested after the loop, must be unknown.
        for (int id = Catalogue::kFirstId + Catalogue::kSeededTitles; id <= Catalogue::kLastId; id += 97) {
            const HttpResult r = m_demo.call("GET", QStringLiteral("/post/%1").arg(id));
            QVERIFY2(r.ok(), qPrintable(QString::number(id)));
            const QJsonObject d = r.result().toObject();
            QCOMPARE(d.value(QStringLiteral("id")).toInt(), id);
            // Turned into one text so that film boxes and series boxes, which nest differently,
            // can be searched alike for a file link. The wrapping object is needed because
            // QJsonDocument takes an object or an array and the box may be either. Qt writes "/"
            // without an escape, so the path can be found as it stands.
            const QByteArray files = QJsonDocument(QJsonObject{{QStringLiteral("f"), d.value(d.value(QStringLiteral("type")) == QLatin1String("series")
                                                                                                 ? QStringLiteral("series_dlbox") : QStringLiteral("movies_dlbox"))}})
                                         .toJson();
            QVERIFY2(files.contains(QStringLiteral("/media/").toUtf8()) && files.contains(".mkv"), qPrintable(QString::number(id)));
            QVERIFY(!d.value(QStringLiteral("agents")).toArray().isEmpty());
        }
        QCOMPARE(m_demo.call("GET", QStringLiteral("/post/%1").arg(Catalogue::kLastId + 1)).status, 404);
    }

    void topListsHave250RankedTitles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::newRow("films") << QStringLiteral("/top-250-movies") << QStringLiteral("movie");
        QTest::newRow("series") << QStringLiteral("/top-250-series") << QStringLiteral("series");
    }
    void topListsHave250RankedTitles()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        const QJsonArray ranked = list(path);
        QCOMPARE(ranked.size(), 250);
        double last = 11;
        bool noYear = false, noRate = false, neither = false, noPictures = false;
        for (qsizetype i = 0; i < ranked.size(); ++i) {
            const QJsonObject card = ranked.at(i).toObject();
            QCOMPARE(cardMismatch(card, false), QString());
            const int id = card.value(QStringLiteral("id")).toInt();
            const bool yearless = card.value(QStringLiteral("years")).toArray().isEmpty();
            const bool unrated = card.value(QStringLiteral("imdb_rate")) == QLatin1String("");
            // These flags are set before the entries with id 0 are skipped, so such entries count
            // towards them as well.
            noYear |= yearless && !unrated;
            noRate |= unrated && !yearless;
            neither |= unrated && yearless;
            noPictures |= card.value(QStringLiteral("thumbnail")) == QLatin1String("") && card.value(QStringLiteral("bg_thumbnail")) == QLatin1String("");
            // The rank is i + 1, and ranks 5, 14, 23 and so on up to 248 are titles the catalogue
            // does not hold, marked by id 0. They are left out of the rating order as well as the
            // detail checks.
            if ((i + 1) % 9 == 5) {
                QCOMPARE(id, 0); // ranked, not in the catalogue
                continue;
            }
            if (id == 0)
                continue; // the series run out
            const double rate = card.value(QStringLiteral("imdb_rate")).toVariant().toDouble();
            QVERIFY(rate <= last);
            last = rate;
            // Looks up ranks 1, 26, 51 and so on. Rank 176 is also one of the gaps (176 = 19 * 9 +
            // 5), so it has been skipped by then.
            if (i % 25 == 0) {
                const QJsonObject d = details(id);
                QCOMPARE(d.value(QStringLiteral("type")).toString(), type);
                // The rank is sent as text in "top250movie", and the same field serves the series
                // list.
                QCOMPARE(d.value(QStringLiteral("top250movie")).toString(), QString::number(i + 1));
            }
        }
        QVERIFY(ranked.first().toObject().value(QStringLiteral("id")).toInt() > 0);
        QVERIFY(noYear && noRate && neither && noPictures);
        // Rank 250 is not one of the regular gaps (250 = 27 * 9 + 7), so id 0 there shows that the
        // catalogue had too few series to fill the list.
        if (type == QLatin1String("series"))
            QCOMPARE(ranked.last().toObject().value(QStringLiteral("id")).toInt(), 0);
    }

    void commentsUseTextIdentifiersAndPage()
    {
        const QJsonArray page1 = list(QStringLiteral("/post/1001/comments?page=1"));
        QVERIFY(page1.size() >= 10);
        bool reply = false;
        for (const auto &c : page1) {
            const QJsonObject o = c.toObject();
            // Identifiers are text here, unlike the numeric ids of titles. A parent of "0" marks a
            // comment that answers no other; at least one on the first page must be a reply.
            QCOMPARE(shapeMismatch(o, {{QStringLiteral("id"), QJsonValue::String}, {QStringLiteral("content"), QJsonValue::String},
                                       {QStringLiteral("author"), QJsonValue::String}, {QStringLiteral("avatar"), QJsonValue::String},
                                       {QStringLiteral("like_info"), QJsonValue::Object}, {QStringLiteral("hasSpoil"), QJsonValue::Bool},
                                       {QStringLiteral("parent_id"), QJsonValue::String}, {QStringLiteral("converted_created_at"), QJsonValue::String}}),
                     QString());
            reply |= o.value(QStringLiteral("parent_id")).toString() != QLatin1String("0");
        }
        QVERIFY(reply);
        QVERIFY(!list(QStringLiteral("/post/1001/comments?page=3")).isEmpty());
        QVERIFY(list(QStringLiteral("/post/1001/comments?page=9")).isEmpty());
    }

    void mediaAnswersByteRanges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        // A negative start counts back from the end of the file, because a suffix range cannot be
        // placed until the size is known.
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("length"); // -1: to the end
        QTest::newRow("whole file") << QByteArray() << 200 << qint64(0) << qint64(-1);
        // Both ends of a byte range are included, so 100-199 is 100 bytes.
        QTest::newRow("closed range") << QByteArray("bytes=100-199") << 206 << qint64(100) << qint64(100);
        QTest::newRow("open range") << QByteArray("bytes=1000-") << 206 << qint64(1000) << qint64(-1);
        QTest::newRow("suffix") << QByteArray("bytes=-64") << 206 << qint64(-64) << qint64(64);
        QTest::newRow("past the end") << QByteArray("bytes=999999999-") << 416 << qint64(0) << qint64(0);
    }
    void mediaAnswersByteRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, from);
        QFETCH(qint64, length);
        const QUrl url = m_demo.mediaUrl(QStringLiteral("/media/movies/1001/subtitle/480p-x264.mkv"));
        // The whole file is fetched first and serves as the reference that the parts are cut from.
        // It also gives the size, which the test does not know in advance.
        const HttpResult whole = m_demo.send("GET", url);
        QCOMPARE(whole.status, 200);
        const qint64 size = whole.body.size();
        // Large enough for the ranges in the table to lie inside the file.
        QVERIFY(size > 10000);
        QVERIFY(!whole.headers.value("etag").isEmpty());
        QVERIFY(!whole.headers.value("last-modified").isEmpty());
        const HttpResult r = m_demo.send("GET", url, range.isEmpty() ? QList<QPair<QByteArray, QByteArray>>{} : QList<QPair<QByteArray, QByteArray>>{{"Range", range}});
        QCOMPARE(r.status, status);
        if (status == 416) {
            // A range past the end is answered with the true size and no part. There is nothing to
            // compare after that, so this row stops here.
            QCOMPARE(r.headers.value("content-range"), "bytes */" + QByteArray::number(size));
            return;
        }
        // For a file of 20000 bytes the suffix -64 starts at 19936 with length 64, and the header
        // below must read "bytes 19936-19999/20000". The last position is start + len - 1 because
        // it is included.
        const qint64 start = from < 0 ? size + from : from;
        const qint64 len = length < 0 ? size - start : length;
        QCOMPARE(r.body, whole.body.mid(start, len));
        if (status == 206)
            QCOMPARE(r.headers.value("content-range"), "bytes " + QByteArray::number(start) + '-' + QByteArray::number(start + len - 1) + '/' + QByteArray::number(size));
        // Sending the entity tag back has to give 304, so an unchanged file is not transferred
        // again.
        QCOMPARE(m_demo.send("GET", url, {{"If-None-Match", whole.headers.value("etag")}}).status, 304);
    }

    // Films and episodes play at full length, keyframes every 2 s, with two audio tracks, Persian
    // and English text subtitles and a bitmap track.
    void titlesCarryTheirTracksAtFullLength_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("minutes");
        QTest::newRow("film 480") << QStringLiteral("/media/movies/1001/dubbed/480p-x264.mkv") << 480 << QStringLiteral("h264") << 90;
        QTest::newRow("episode 720 x265") << QStringLiteral("/media/series/1002/s1/e1/dubbed/720p-x265.mkv") << 720 << QStringLiteral("hevc") << 35;
        QTest::newRow("episode 1080") << QStringLiteral("/media/series/1002/s1/e1/dubbed/1080p-x264.mkv") << 1080 << QStringLiteral("h264") << 35;
    }
    void titlesCarryTheirTracksAtFullLength()
    {
        QFETCH(QString, path);
        QFETCH(int, height);
        QFETCH(QString, codec);
        QFETCH(int, minutes);
        QProcess probe;
        // ffprobe has to be on the path and reads the file over HTTP itself. Seeking to 600 s and
        // reading 7 s keeps the probe short, and skipping everything but keyframes leaves just the
        // times that matter. At one keyframe every 2 s the window holds at least three.
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"), QStringLiteral("json"),
                                                QStringLiteral("-show_streams"), QStringLiteral("-show_format"), QStringLiteral("-show_frames"),
                                                QStringLiteral("-select_streams"), QStringLiteral("v"), QStringLiteral("-skip_frame"), QStringLiteral("nokey"),
                                                QStringLiteral("-show_entries"), QStringLiteral("frame=pts_time:stream:format=duration"),
                                                QStringLiteral("-read_intervals"), QStringLiteral("600%+7"), m_demo.mediaUrl(path).toString()});
        // False on a timeout and also when ffprobe could not be started, so a missing tool shows
        // up here and not as an empty result.
        QVERIFY(probe.waitForFinished(60000));
        const QJsonObject info = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
        // The duration arrives as text in seconds. Rounding to minutes forgives a few seconds:
        // 5395 s is 89.9 minutes and counts as 90.
        QCOMPARE(qRound(info.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble() / 60), minutes);
        QList<double> keyframes;
        for (const auto &f : info.value(QStringLiteral("frames")).toArray())
            keyframes << f.toObject().value(QStringLiteral("pts_time")).toString().toDouble();
        // Must hold before the gaps are measured, since with fewer than two times the loop below
        // would check nothing.
        QVERIFY2(keyframes.size() >= 3, qPrintable(QString::number(keyframes.size())));
        for (qsizetype i = 1; i < keyframes.size(); ++i)
            QVERIFY2(qAbs(keyframes[i] - keyframes[i - 1] - 2.0) < 0.1, qPrintable(QString::number(keyframes[i])));

        // Every stream, with -select_streams limiting only the frames: probe them apart.
        QProcess streams;
        streams.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"), QStringLiteral("json"),
                                                  QStringLiteral("-show_streams"), m_demo.mediaUrl(path).toString()});
        QVERIFY(streams.waitForFinished(60000));
        QStringList audio, subtitles;
        for (const auto &s : QJsonDocument::fromJson(streams.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray()) {
            const QJsonObject o = s.toObject();
            const QString lang = o.value(QStringLiteral("tags")).toObject().value(QStringLiteral("language")).toString();
            const QString type = o.value(QStringLiteral("codec_type")).toString();
            // A star marks the default track, so language and default flag can be compared as one
            // text, such as "per*".
            const QString isDefault = o.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("default")).toInt() ? QStringLiteral("*") : QString();
            if (type == QLatin1String("video")) {
                QCOMPARE(o.value(QStringLiteral("height")).toInt(), height);
                QCOMPARE(o.value(QStringLiteral("codec_name")).toString(), codec);
            } else if (type == QLatin1String("audio")) {
                audio << lang + isDefault;
            } else if (type == QLatin1String("subtitle")) {
                subtitles << lang + isDefault + QLatin1Char(' ') + o.value(QStringLiteral("codec_name")).toString();
            }
        }
        // Order counts in both lists, so the Persian tracks have to come first and be the sole
        // defaults.
        QCOMPARE(audio, (QStringList{QStringLiteral("per*"), QStringLiteral("eng")}));
        QCOMPARE(subtitles, (QStringList{QStringLiteral("per* subrip"), QStringLiteral("eng subrip"), QStringLiteral("per hdmv_pgs_subtitle")}));
    }

    // Subtitle files for the whole film: UTF-8 and the older Windows-1256 code page of Persian
    // files (which has no Persian yeh: the Arabic one stands in).
    void subtitleFilesInBothEncodings()
    {
        const HttpResult utf8 = m_demo.send("GET", m_demo.mediaUrl(QStringLiteral("/media/subtitles/1002/fa.srt")));
        QCOMPARE(utf8.status, 200);
        const QString text = QString::fromUtf8(utf8.body);
        QVERIFY(text.contains(QStringLiteral("سلام! به «ولمورا» خوش آمدید (نسخه Desktop 2).")));
        QVERIFY(text.contains(QStringLiteral("قسمت 3 را ساعت 21:30 روی Linux می‌بینید؟")));
        // A cue in the last seconds of a 90 minute running time shows that the file covers the
        // whole length and not just the opening.
        QVERIFY(text.contains(QStringLiteral("01:29:55,000 --> 01:29:59,500")));
        const HttpResult legacy = m_demo.send("GET", m_demo.mediaUrl(QStringLiteral("/media/subtitles/1002/fa-1256.srt")));
        QCOMPARE(legacy.status, 200);
        QCOMPARE(legacy.headers.value("content-type"), QByteArray("application/x-subrip; charset=windows-1256"));
        QStringDecoder utf8Check(QStringDecoder::Utf8);
        // decode() does its work only when the result is turned into a QString. Without this
        // assignment no byte would have been read and hasError() below would still be false.
        const QString decoded = utf8Check.decode(legacy.body);
        // The older file must not pass as UTF-8. That is what lets a reader that tries UTF-8 first
        // find out that it needs the other code page.
        QVERIFY(utf8Check.hasError());
        // "می‌بینید؟": meem, Arabic yeh, zero-width non-joiner, beh, Arabic yeh, noon, Arabic yeh, dal, question mark.
        QVERIFY(legacy.body.contains(QByteArray("\xE3\xED\x9D\xC8\xED\xE4\xED\xCF\xBF")));
        QVERIFY(legacy.body.contains(QByteArray("\xAB\xE6\xE1\xE3\xE6\xD1\xC7\xBB"))); // «ولمورا»
        // The same number of lines in both files, since a line feed is one byte in either
        // encoding.
        QCOMPARE(legacy.body.count('\n'), utf8.body.count('\n'));
        const HttpResult english = m_demo.send("GET", m_demo.mediaUrl(QStringLiteral("/media/subtitles/1002/en.srt")));
        QVERIFY(english.body.contains("Are you watching episode 3 at 21:30 on Linux?"));
    }

    // The failing film: its body stops a few seconds in, whatever part is asked for.
    void cutFilmStopsMidStream()
    {
        const int cutFilm = 1037;
        const QJsonObject box = m_demo.call("GET", QStringLiteral("/post/%1").arg(cutFilm)).json().value(QStringLiteral("result")).toObject()
                                    .value(QStringLiteral("movies_dlbox")).toObject();
        QString link;
        // Iterating over the box gives the lists of its versions. The last link found is kept;
        // which file it is does not matter, as long as its path shows that it is served from the
        // cut route.
        for (const auto &files : box)
            for (const auto &file : files.toArray())
                link = file.toObject().value(QStringLiteral("link")).toString();
        QVERIFY2(link.contains(QStringLiteral("/media/cut/%1/").arg(cutFilm)), qPrintable(link));
        const QUrl url(link);
        // HEAD gives the length the service promises without a body. The later checks measure the
        // real body against it.
        const HttpResult head = m_demo.send("HEAD", url);
        const qint64 size = head.headers.value("content-length").toLongLong();
        QVERIFY(size > 1000000);
        const HttpResult whole = m_demo.send("GET", url);
        // Something must arrive, but less than a hundredth of the promised size: for 2000000
        // bytes, fewer than 20000. The transfer breaks off by design, so the test looks at the
        // bytes and not at the error.
        QVERIFY2(whole.body.size() > 0 && whole.body.size() < size / 100, qPrintable(QString::number(whole.body.size())));
        const HttpResult late = m_demo.send("GET", url, {{"Range", "bytes=" + QByteArray::number(size / 2) + '-'}});
        // A range from the middle promises the rest of the file and then sends nothing, because
        // the cut lies before it. Subtracting size / 2 keeps odd sizes right: 1000001 starts at
        // 500000 and leaves 500001.
        QCOMPARE(late.headers.value("content-length").toLongLong(), size - size / 2);
        QVERIFY(late.body.isEmpty());
    }

    void imagesAreDrawnByTheService_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("poster") << QStringLiteral("/img/poster/1001.jpg") << QSize(300, 450);
        QTest::newRow("backdrop") << QStringLiteral("/img/backdrop/1001.jpg") << QSize(960, 540);
        QTest::newRow("person") << QStringLiteral("/img/avatar/person/3.png") << QSize(200, 200);
        QTest::newRow("genre icon") << QStringLiteral("/img/genre/2/icon.png") << QSize(96, 96);
        QTest::newRow("gateway") << QStringLiteral("/img/gateway/velpay.png") << QSize(240, 80);
    }
    void imagesAreDrawnByTheService()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const HttpResult r = m_demo.send("GET", m_demo.mediaUrl(path));
        QCOMPARE(r.status, 200);
        const QImage image = QImage::fromData(r.body);
        // Decoding and measuring the picture proves more than the status: a body that does not
        // decode gives a null image, whose size is 0 by 0.
        QCOMPARE(image.size(), size);
        // An identifier that is not a number gets 404 and no drawn picture.
        QVERIFY(m_demo.send("GET", m_demo.mediaUrl(QStringLiteral("/img/poster/x.jpg"))).status == 404);
    }
};

// Runs the class under a plain core application, without a display; QImage works without a GUI
// application. Because the Q_OBJECT class is defined in a source file and not in a header, its
// generated moc code is included at the end.
QTEST_GUILESS_MAIN(DemoCatalogueTest)
#include "tst_demo_catalogue.moc"
