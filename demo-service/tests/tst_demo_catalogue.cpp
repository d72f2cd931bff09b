// Start-up, the published address text, the envelope, catalogue records and media files.
#include "demo_fixture.h"

#include <QImage>
#include <QSet>

class DemoCatalogueTest : public QObject
{
    Q_OBJECT

private:
    DemoProcess m_demo;
    QList<QJsonObject> m_details; // every title's details, read once

    QJsonArray list(const QString &path)
    {
        const HttpResult r = m_demo.call("GET", path);
        [&] { QVERIFY2(r.ok(), qPrintable(path + QStringLiteral(": ") + QString::fromUtf8(r.body.left(300)))); }();
        return r.result().toArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_demo.start());
        for (int id = 1001; id <= 1520; ++id) {
            const HttpResult r = m_demo.call("GET", QStringLiteral("/post/%1").arg(id));
            QVERIFY2(r.ok(), qPrintable(QString::number(id)));
            m_details.append(r.result().toObject());
        }
    }

    void addressTextNamesTheApiItsPinAndTheSocket_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("link address") << QStringLiteral("/");
        QTest::newRow("fallback file") << QStringLiteral("/uc?export=download&id=" VELMORA_LINK_FILE_ID);
    }
    void addressTextNamesTheApiItsPinAndTheSocket()
    {
        QFETCH(QString, path);
        const HttpResult r = m_demo.send("GET", m_demo.linkUrl(path));
        QCOMPARE(r.status, 200);
        const QByteArray plain = crypto::aes256CbcDecrypt(QByteArray::fromBase64(r.body), VELMORA_ADDRESS_KEY, VELMORA_ADDRESS_IV);
        const QStringList fields = QString::fromUtf8(plain).split(QLatin1Char(';'));
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[0], QStringLiteral("https://127.0.0.1:%1").arg(m_demo.api));
        QCOMPARE(fields[1], QStringLiteral("sha256/") + m_demo.pin);
        QCOMPARE(fields[2], QStringLiteral("http://127.0.0.1:%1").arg(m_demo.socket));
        QCOMPARE(QByteArray::fromBase64(fields[1].mid(7).toLatin1()).size(), 32);
    }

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
        QVERIFY(r.headers.value("content-type").startsWith("application/json"));
        const QJsonObject e = r.json();
        QVERIFY(e.value(QStringLiteral("status")).isBool());
        QVERIFY(e.value(QStringLiteral("message")).isString());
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
        QCOMPARE(r.json().value(QStringLiteral("status")), QJsonValue(false));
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
        QCOMPARE(s.value(QStringLiteral("version")).toObject().value(QStringLiteral("version")).toInt(), VELMORA_BUILD_NUMBER);
        const QJsonArray genres = s.value(QStringLiteral("genres")).toArray();
        QVERIFY(genres.size() >= 15);
        for (const auto &g : genres)
            QCOMPARE(shapeMismatch(g.toObject(), {{QStringLiteral("id"), QJsonValue::Double}, {QStringLiteral("name"), QJsonValue::String},
                                                  {QStringLiteral("link"), QJsonValue::String}, {QStringLiteral("icon"), QJsonValue::String},
                                                  {QStringLiteral("background_url"), QJsonValue::String}, {QStringLiteral("count"), QJsonValue::Double}}),
                     QString());
        QCOMPARE(m_demo.call("GET", QStringLiteral("/startup"), QStringLiteral("not-a-key")).result().toObject().value(QStringLiteral("is_auth")).toBool(), false);
    }

    void homeHasEverySectionKindWithTextRates()
    {
        const QJsonArray sections = list(QStringLiteral("/home/sections"));
        QSet<QString> kinds;
        bool taxonomyForm = false;
        bool parameterForm = false;
        for (const auto &v : sections) {
            const QJsonObject s = v.toObject();
            kinds.insert(s.value(QStringLiteral("type")).toString());
            QJsonArray posts = s.value(QStringLiteral("posts")).toArray();
            if (s.contains(QStringLiteral("post")))
                posts.append(s.value(QStringLiteral("post")));
            for (const auto &p : posts) {
                QVERIFY(p.toObject().value(QStringLiteral("imdb_rate")).isString());
                if (s.value(QStringLiteral("type")) == QLatin1String("slider")) {
                    QVERIFY(p.toObject().value(QStringLiteral("time")).isString());
                    QVERIFY(p.toObject().value(QStringLiteral("summary")).isString());
                }
            }
            if (s.value(QStringLiteral("type")) == QLatin1String("list")) {
                taxonomyForm |= s.contains(QStringLiteral("taxonomy"));
                parameterForm |= s.value(QStringLiteral("post_type")).isArray();
            }
            if (s.value(QStringLiteral("type")) == QLatin1String("app_notices"))
                for (const auto &n : s.value(QStringLiteral("app_notices")).toArray())
                    QCOMPARE(shapeMismatch(n.toObject(), {{QStringLiteral("content"), QJsonValue::String}, {QStringLiteral("special_text"), QJsonValue::String}}), QString());
        }
        QCOMPARE(kinds, (QSet<QString>{QStringLiteral("slider"), QStringLiteral("single"), QStringLiteral("list"), QStringLiteral("genres"), QStringLiteral("app_notices")}));
        QVERIFY(taxonomyForm && parameterForm);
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
                const QJsonArray seasons = d.value(QStringLiteral("series_dlbox")).toArray();
                multiSeason += seasons.size() >= 2 ? 1 : 0;
                for (const auto &season : seasons) {
                    const QJsonObject items = season.toObject().value(QStringLiteral("items")).toObject();
                    for (auto it = items.begin(); it != items.end(); ++it) {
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
        QCOMPARE(kinds, (QSet<QString>{QStringLiteral("movies"), QStringLiteral("series"), QStringLiteral("animations"), QStringLiteral("anime")}));
        QCOMPARE(types, (QSet<QString>{QStringLiteral("dubbed"), QStringLiteral("subtitle"), QStringLiteral("native"), QStringLiteral("screen")}));
        for (const char *q : {"1080p x264", "1080p x265", "720p x264", "720p x265", "480p x264"})
            QVERIFY2(qualities.contains(QString::fromLatin1(q)), q);
        QVERIFY(multiSeason > 50);
    }

    void irregularShapesAreServed()
    {
        bool unnamed = false, padded = false, emptyLink = false, missingEpisode = false, noItems = false, noBox = false, emptyBox = false,
             nullSeason = false;
        for (const QJsonObject &d : m_details) {
            nullSeason |= d.value(QStringLiteral("watch_season_id")).isNull();
            if (d.value(QStringLiteral("type")) != QLatin1String("series")) {
                noBox |= d.value(QStringLiteral("movies_dlbox")).isNull();
                const QJsonObject box = d.value(QStringLiteral("movies_dlbox")).toObject();
                emptyBox |= !box.isEmpty() && box.value(QStringLiteral("dubbed")).toArray().isEmpty() && box.value(QStringLiteral("subtitle")).toArray().isEmpty()
                    && box.value(QStringLiteral("native")).toArray().isEmpty() && box.value(QStringLiteral("screen")).toArray().isEmpty();
                continue;
            }
            for (const auto &season : d.value(QStringLiteral("series_dlbox")).toArray()) {
                if (!season.toObject().contains(QStringLiteral("items"))) {
                    noItems = true;
                    continue;
                }
                const QJsonObject items = season.toObject().value(QStringLiteral("items")).toObject();
                for (auto it = items.begin(); it != items.end(); ++it) {
                    QList<int> counts;
                    for (const auto &group : it.value().toArray()) {
                        const QJsonArray eps = group.toObject().value(QStringLiteral("episodes")).toArray();
                        counts.append(int(eps.size()));
                        for (const auto &e : eps) {
                            const QString name = e.toObject().value(QStringLiteral("name")).toString();
                            unnamed |= name.isEmpty();
                            padded |= !name.isEmpty() && name != name.trimmed();
                            emptyLink |= e.toObject().value(QStringLiteral("link")).toString().isEmpty();
                        }
                    }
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
        for (int page = 1; page <= 18; ++page)
            for (const auto &card : list(QStringLiteral("/archive/movies?page=%1").arg(page))) {
                numericRate |= card.toObject().value(QStringLiteral("imdb_rate")).isDouble();
                plotInsteadOfSummary |= !card.toObject().contains(QStringLiteral("summary")) && card.toObject().contains(QStringLiteral("fa_plot_movie"));
            }
        QVERIFY(numericRate);
        QVERIFY(plotInsteadOfSummary);
    }

    void listingsFilterSortAndPage()
    {
        const QJsonArray first = list(QStringLiteral("/archive/movies?genre=5&order_by=imdb_rate&page=1"));
        QCOMPARE(first.size(), 20);
        double last = 11;
        for (const auto &card : first) {
            QVERIFY(card.toObject().value(QStringLiteral("genres_id")).toArray().contains(5));
            const double rate = card.toObject().value(QStringLiteral("imdb_rate")).toVariant().toDouble();
            QVERIFY(rate <= last);
            last = rate;
        }
        QVERIFY(list(QStringLiteral("/archive/movies?genre=5&page=99")).isEmpty());
        for (const auto &card : list(QStringLiteral("/archive/genres/12?type=series&page=1")))
            QVERIFY(card.toObject().value(QStringLiteral("genres_id")).toArray().contains(12));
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
        for (const auto &[k, v] : QList<QPair<QString, QString>>{{QStringLiteral("s"), title.mid(4)}, {QStringLiteral("type"), QString()},
                                                                {QStringLiteral("genre_id"), QStringLiteral("0")}, {QStringLiteral("imdb"), QStringLiteral("0")},
                                                                {QStringLiteral("orderby"), QString()}, {QStringLiteral("country"), QStringLiteral("0")},
                                                                {QStringLiteral("language"), QStringLiteral("0")}, {QStringLiteral("age_rate"), QString()},
                                                                {QStringLiteral("network"), QStringLiteral("0")}, {QStringLiteral("actor"), QString()},
                                                                {QStringLiteral("director"), QString()}, {QStringLiteral("is_dubbed"), QString()},
                                                                {QStringLiteral("year_from"), QStringLiteral("0")}, {QStringLiteral("year_to"), QStringLiteral("0")},
                                                                {QStringLiteral("page"), QStringLiteral("1")}})
            q.addQueryItem(k, QString::fromUtf8(QUrl::toPercentEncoding(v)));
        const QJsonArray found = list(QStringLiteral("/advanced_search?") + q.toString(QUrl::FullyEncoded));
        QVERIFY(!found.isEmpty());
        QCOMPARE(found.first().toObject().value(QStringLiteral("title")).toString(), title);
        const QString actor = target.value(QStringLiteral("agents")).toArray().last().toObject().value(QStringLiteral("name")).toString();
        for (const auto &card : list(QStringLiteral("/advanced_search?s=&actor=%1&year_from=2000&page=1").arg(QString::fromUtf8(QUrl::toPercentEncoding(actor)))))
            QVERIFY(card.toObject().value(QStringLiteral("years")).toArray().first().toInt() >= 2000);
    }

    void topListsHave250RankedTitles()
    {
        const QJsonArray movies = list(QStringLiteral("/top-250-movies"));
        const QJsonArray series = list(QStringLiteral("/top-250-series"));
        QCOMPARE(movies.size(), 250);
        QCOMPARE(series.size(), 250);
        QVERIFY(movies.first().toObject().value(QStringLiteral("id")).toInt() > 0);
        QCOMPARE(series.last().toObject().value(QStringLiteral("id")).toInt(), 0); // ranked but not in the catalogue
    }

    void commentsUseTextIdentifiersAndPage()
    {
        const QJsonArray page1 = list(QStringLiteral("/post/1001/comments?page=1"));
        QVERIFY(page1.size() >= 10);
        bool reply = false;
        for (const auto &c : page1) {
            const QJsonObject o = c.toObject();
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
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("length"); // -1: to the end
        QTest::newRow("whole file") << QByteArray() << 200 << qint64(0) << qint64(-1);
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
        const HttpResult whole = m_demo.send("GET", url);
        QCOMPARE(whole.status, 200);
        const qint64 size = whole.body.size();
        QVERIFY(size > 10000);
        QVERIFY(!whole.headers.value("etag").isEmpty());
        QVERIFY(!whole.headers.value("last-modified").isEmpty());
        const HttpResult r = m_demo.send("GET", url, range.isEmpty() ? QList<QPair<QByteArray, QByteArray>>{} : QList<QPair<QByteArray, QByteArray>>{{"Range", range}});
        QCOMPARE(r.status, status);
        if (status == 416) {
            QCOMPARE(r.headers.value("content-range"), "bytes */" + QByteArray::number(size));
            return;
        }
        const qint64 start = from < 0 ? size + from : from;
        const qint64 len = length < 0 ? size - start : length;
        QCOMPARE(r.body, whole.body.mid(start, len));
        if (status == 206)
            QCOMPARE(r.headers.value("content-range"), "bytes " + QByteArray::number(start) + '-' + QByteArray::number(start + len - 1) + '/' + QByteArray::number(size));
        QCOMPARE(m_demo.send("GET", url, {{"If-None-Match", whole.headers.value("etag")}}).status, 304);
    }

    void clipsCarryTwoAudioAndTwoSubtitleTracks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("codec");
        QTest::newRow("480") << QStringLiteral("480p-x264") << 480 << QStringLiteral("h264");
        QTest::newRow("720 x265") << QStringLiteral("720p-x265") << 720 << QStringLiteral("hevc");
        QTest::newRow("1080") << QStringLiteral("1080p-x264") << 1080 << QStringLiteral("h264");
    }
    void clipsCarryTwoAudioAndTwoSubtitleTracks()
    {
        QFETCH(QString, code);
        QFETCH(int, height);
        QFETCH(QString, codec);
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"), QStringLiteral("json"),
                                                QStringLiteral("-show_streams"),
                                                m_demo.mediaUrl(QStringLiteral("/media/series/1002/s1/e1/dubbed/%1.mkv").arg(code)).toString()});
        QVERIFY(probe.waitForFinished(60000));
        const QJsonArray streams = QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray();
        QStringList audio, subtitles;
        for (const auto &s : streams) {
            const QJsonObject o = s.toObject();
            const QString lang = o.value(QStringLiteral("tags")).toObject().value(QStringLiteral("language")).toString();
            const QString type = o.value(QStringLiteral("codec_type")).toString();
            if (type == QLatin1String("video")) {
                QCOMPARE(o.value(QStringLiteral("height")).toInt(), height);
                QCOMPARE(o.value(QStringLiteral("codec_name")).toString(), codec);
            } else if (type == QLatin1String("audio")) {
                audio << lang + (o.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("default")).toInt() ? QStringLiteral("*") : QString());
            } else if (type == QLatin1String("subtitle")) {
                subtitles << lang;
            }
        }
        QCOMPARE(audio, (QStringList{QStringLiteral("per*"), QStringLiteral("eng")}));
        QCOMPARE(subtitles, (QStringList{QStringLiteral("per"), QStringLiteral("eng")}));
        const HttpResult srt = m_demo.send("GET", m_demo.mediaUrl(QStringLiteral("/media/subtitles/1002/fa.srt")));
        QCOMPARE(srt.status, 200);
        QVERIFY(QString::fromUtf8(srt.body).contains(QStringLiteral("ولمورا")));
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
        QCOMPARE(image.size(), size);
        QVERIFY(m_demo.send("GET", m_demo.mediaUrl(QStringLiteral("/img/poster/x.jpg"))).status == 404);
    }
};

QTEST_GUILESS_MAIN(DemoCatalogueTest)
#include "tst_demo_catalogue.moc"
