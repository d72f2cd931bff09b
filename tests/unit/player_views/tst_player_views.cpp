// The stream choosers' and the player's own views drawn for real (software scene graph,
// offscreen) over their real state holders: the subtitle layer (scale, lift over the controls, no
// pointer input, nothing for blank lines), the settings panel over a real preference file (clamped
// values shown, reset), the online-play overlay of a film and a series (what "پخش" and a tile
// close it with), the seasons modal, and the download chooser of a film and a series (the
// download-or-copy dialog, the quality menu, the copy icon and the bulk buttons). Pictures are kept in the build's "screenshots/".

#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "platform/secure_store.h"
#include "../../support/quick_view_support.h"
#include "navigation/router_model.h"
#include "player/player_args.h"
#include "player_settings/player_settings.h"
#include "repository/app_repository.h"
#include "stream_choice/stream_choice_controller.h"
#include "post_download/post_download_controller.h"
#include "data/local/temp_db.h"
#include "data/remote/model/app/vip_info.h"

#include <QClipboard>

#include <QDir>
#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The QML modules are linked in as static plugins. Without these imports the engine would not find
// them, and the "import Velmora.Screens" in the snippets below would fail.
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ScreensPlugin)

namespace {

// The media access gate's answer for a subscriber (open) or a guest (closed), and what it was asked.
class Gate : public QObject
{
    Q_OBJECT
public:
    // Set directly by the tests between clicks, so one overlay can be refused first and then let
    // through.
    bool open = true;
    QStringList asked;
    // QML calls this by name, so it must stay invokable. The label is noted before the decision,
    // which means refused requests are recorded as well. Only a refusal carries a route.
    Q_INVOKABLE QVariantMap check(const QString &label)
    {
        asked << label;
        if (open)
            return {{QStringLiteral("granted"), true}};
        return {{QStringLiteral("granted"), false}, {QStringLiteral("route"), QStringLiteral("/auth")}};
    }
};

using quick_test::keep;

// The first visible item of that name (after `skip` others).
QQuickItem *findItem(QQuickItem *root, const QString &name, int skip = 0)
{
    return quick_test::findItem(root, name, skip, true);
}

// Sends the click to the item's centre in window coordinates, so whatever lies on top there
// receives it. The item must not be null, and one that is still moving may be missed. That is why
// the tests wait for entrances and for closing dialogs first.
void clickItem(QQuickWindow *window, QQuickItem *item)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// The margin below 255 accepts slightly blended text pixels, while the backdrop set in show()
// stays far below it.
bool isWhite(QRgb c)
{
    return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235;
}

int countWhite(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += isWhite(image.pixel(x, y));
    return n;
}

// Text that does not parse yields an empty object and no error, so a typing mistake in a fixture
// shows up later as cards that cannot be found.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Four cards, each with its own short link, so a test can tell from the link alone which card was
// used. Two of them are 1080p but differ in main_quality, x264 and x265. The filter goes by that
// text, so "1080p x264" leaves only the dubbed card.
PostDetails film()
{
    return PostDetails::fromJson(object(R"({"id": 5, "type": "movie", "movies_dlbox": {
        "dubbed": [{"quality": "1080p BluRay", "main_quality": "1080p x264", "encoder": "RARBG", "size": "2.5 GB", "link": "d0", "subtitle_types": "دوبله گلوری"}],
        "subtitle": [{"quality": "1080p WEB-DL", "main_quality": "1080p x265", "encoder": "PSA", "size": "1.8 GB", "link": "s0", "subtitle_types": "چسبیده"},
                     {"quality": "720p BluRay", "main_quality": "720p x264", "encoder": "YTS", "size": "1.1 GB", "link": "s1", "subtitle_types": "چسبیده"}],
        "screen": [{"quality": "480p WEB-DL", "main_quality": "480p x264", "size": "420 MB", "link": "c0"}]}})"));
}

// In season 1 the subtitled 1080p set has three episodes and the 720p set has four. Episodes 1 to
// 3 can therefore be had in two qualities and episode 4 in one, which the download test relies on.
// The 1080p x265 set exists only with subtitles, so filtering by it leaves one card.
PostDetails series()
{
    return PostDetails::fromJson(object(R"({"id": 6, "type": "series", "series_dlbox": [
        {"name": "1", "items": {"subtitle": [
            {"quality": "1080p", "main_quality": "1080p x265", "encoders": "PSA", "size": "310 MB", "episodes": [{"name": "1", "link": "a"}, {"name": "2", "link": "b"}, {"name": "3", "link": "c"}]},
            {"quality": "720p", "main_quality": "720p x264", "episodes": [{"name": "1", "link": "a7"}, {"name": "2", "link": "b7"}, {"name": "3", "link": "c7"}, {"name": "4", "link": "d7"}]}],
            "dubbed": [{"quality": "720p", "main_quality": "720p x264", "episodes": [{"name": "1", "link": "x"}]}]}},
        {"name": "2", "items": {"subtitle": [{"quality": "720p", "main_quality": "720p x264", "episodes": [{"name": "1", "link": "e"}]}]}}]})"));
}

} // namespace

class TestPlayerViews : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Puts each view on the same dark backdrop, which keeps background pixels out of countWhite().
    static std::unique_ptr<QQuickView> show(const QByteArray &qml, const QVariantMap &context, QSize size)
    {
        return quick_test::showQml(qml, context, size, QColor(0x30, 0x40, 0x50));
    }

private Q_SLOTS:
    // Runs before the tests. It loads the bundled fonts and lets the first family that loads stand
    // in for the three names, so the text does not depend on the fonts installed on the machine.
    void initTestCase()
    {
        QDirIterator it(QStringLiteral(":/Velmora/Ui/fonts"), {QStringLiteral("*.ttf")});
        QString family;
        while (it.hasNext()) {
            const int id = QFontDatabase::addApplicationFont(it.next());
            // A font that fails to load gets a negative id and is passed over, since it has no
            // family to ask for.
            if (id >= 0 && family.isEmpty())
                family = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        QVERIFY(!family.isEmpty());
        for (const char *alias : {"vazir", "dana", "iransans"})
            QFont::insertSubstitution(QString::fromLatin1(alias), family);
    }

    void subtitleLayer()
    {
        // Made without a repository and never loaded, so the layer is drawn with the default
        // settings.
        PlayerSettings settings(nullptr);
        QObject *s = &settings;
        // The doubled backslashes leave the escapes for QML to decode. The text has three lines,
        // the middle one made of spaces only, with more spaces around the others.
        auto view = show("import QtQuick\nimport Velmora.Screens\nSubtitleLayer { objectName: \"layer\"; settings: theSettings;"
                         " text: \"  Netflix \\u0633\\u0631\\u06cc\\u0627\\u0644 \\u062e\\u0648\\u0628\\u06cc \\u0627\\u0633\\u062a.  \\n   \\n(\\u062e\\u0646\\u062f\\u0647) \" }",
                         {{QStringLiteral("theSettings"), QVariant::fromValue(s)}}, QSize(960, 540));
        QVERIFY(view);
        QQuickItem *layer = view->rootObject();
        QQuickItem *block = findItem(layer, QStringLiteral("subtitleBlock"));
        QVERIFY(block);
        QCOMPARE(layer->property("textScale").toDouble(), 0.5);
        QVERIFY(!layer->isEnabled()); // clicks go to the player underneath
        // The line of spaces is dropped, so two of the three remain.
        QCOMPARE(layer->property("lines").toStringList().size(), 2);
        // Measured from the bottom of the block to the bottom of the layer, so the result does not
        // depend on how tall the text is. The retrying compare gives the layout time to settle.
        QTRY_COMPARE(layer->height() - (block->y() + block->height()), 69.0);
        QTest::qWait(100);
        keep(view.get(), QStringLiteral("subtitle_layer_persian"));
        // A block with the right size could still be empty. Counting white pixels shows that
        // glyphs were drawn, and it has to happen before the text colour is changed further down.
        QVERIFY(countWhite(view->grabWindow()) > 200);

        layer->setProperty("controlsVisible", true);
        // Visible controls raise the text by 52, from 69 to 121.
        QTRY_COMPARE(layer->height() - (block->y() + block->height()), 121.0);
        keep(view.get(), QStringLiteral("subtitle_layer_lifted"));
        layer->setProperty("locked", true);
        // The controls are still flagged visible here, so this shows that the lock outranks them
        // and brings the text back down.
        QTRY_COMPARE(layer->height() - (block->y() + block->height()), 69.0);

        settings.setBgColorIndex(0);
        settings.setTextColorIndex(1);
        QTest::qWait(100);
        keep(view.get(), QStringLiteral("subtitle_layer_yellow_on_black"));

        // Text without a single visible character must hide the whole block, or its background
        // would stay on the picture.
        layer->setProperty("text", QStringLiteral("   \n  "));
        QTRY_VERIFY(!block->isVisible());
    }

    void settingsPanel()
    {
        PreferenceStore store(m_dir.filePath(QStringLiteral("prefs.json")));
        // Both values are written before load(), which reads them, and both differ from what a
        // reset leaves behind. The checks at the end therefore cannot pass on old values.
        store.setInt(QStringLiteral("subtitleSize"), 200);
        store.setInt(QStringLiteral("videoSpeed"), 4);
        // A service name of its own keeps the test's keychain entries apart from the
        // application's.
        KeychainSecureStore secure(QStringLiteral("velmora-test-player-views"));
        SharedPreferenceHelper prefs(&store, &secure);
        AppRepository repo(nullptr, &prefs);
        // Each object here points to the one made before it. Locals are destroyed in reverse, so
        // this order, with the view last, keeps every pointer valid to the end.
        PlayerSettings settings(&repo);
        settings.load();
        QObject *s = &settings;
        auto view = show("import QtQuick\nimport Velmora.Screens\nRectangle { color: \"#203040\"; PlayerSettingsPanel {"
                         " anchors.right: parent.right; anchors.top: parent.top; anchors.bottom: parent.bottom; settings: theSettings } }",
                         {{QStringLiteral("theSettings"), QVariant::fromValue(s)}}, QSize(1280, 720));
        QVERIFY(view);
        QQuickItem *panel = findItem(view->rootObject(), QStringLiteral("playerSettingsPanel"));
        QVERIFY(panel);
        QCOMPARE(panel->width(), 433.0);
        // Maps the panel's right edge into the window: 1280 means that it touches the window's
        // edge.
        QCOMPARE(panel->mapToScene(QPointF(panel->width(), 0)).x(), 1280.0);
        QTest::qWait(100);
        keep(view.get(), QStringLiteral("player_settings_panel"));

        // Created after load(), so a change of rate during loading is not counted. The single
        // signal below then comes from the reset.
        QSignalSpy rates(&settings, &PlayerSettings::rateChanged);
        QQuickItem *reset = findItem(view->rootObject(), QStringLiteral("playerSettingsReset"));
        QVERIFY(reset);
        clickItem(view.get(), reset);
        QTRY_COMPARE(rates.size(), 1);
        QCOMPARE(settings.rate(), 1.0);
        // The reset has to reach the stored preferences as well as the live object, otherwise the
        // old values would return at the next load.
        QCOMPARE(store.getInt(QStringLiteral("videoSpeed")), std::optional<qint64>(1));
        QCOMPARE(store.getInt(QStringLiteral("subtitleSize")), std::optional<qint64>(30));
    }

    void overlay_data()
    {
        QTest::addColumn<bool>("isSeries");
        QTest::newRow("film") << false;
        QTest::newRow("series") << true;
    }

    // The overlay opened over its holder: photographed as it opens and with a card open, then
    // the first "پخش" or tile closes it with the PlayerArgs to play.
    void overlay()
    {
        QFETCH(bool, isSeries);
        // The chooser has no owner yet. It is given to the root object once the view exists, and
        // from then on is deleted with it.
        StreamChoiceController *chooser = StreamChoiceController::forDetails(isSeries ? series() : film());
        chooser->open(1, nullptr);
        Gate gate;
        RouterModel router;
        router.start(u"/main"_qs);
        QObject *c = chooser;
        QObject *g = &gate;
        QObject *r = &router;
        // start() lets the test open the overlay only after the chooser has its parent. "refused"
        // stays undefined until the gate turns a request down, which is why its validity can be
        // tested later.
        auto view = show("import QtQuick\nimport Velmora.Screens\nRectangle { id: root; color: \"#0B0B0D\";"
                         " property var refused;"
                         " PostOnlinePlayOverlay { id: o; guard: theGate; onChosen: args => theRouter.push(\"/player\", args);"
                         " onAccessRefused: answer => root.refused = answer }"
                         " function start() { o.openWith(theChooser) } }",
                         {{QStringLiteral("theChooser"), QVariant::fromValue(c)}, {QStringLiteral("theGate"), QVariant::fromValue(g)},
                          {QStringLiteral("theRouter"), QVariant::fromValue(r)}},
                         QSize(1280, 720));
        QVERIFY(view);
        chooser->setParent(view->rootObject());
        QMetaObject::invokeMethod(view->rootObject(), "start");
        const QString name = isSeries ? QStringLiteral("series") : QStringLiteral("film");
        QQuickItem *title = nullptr;
        // The search is repeated until the title exists, and the assignment inside the macro keeps
        // the item found. It starts at the window's content item, which also covers items placed
        // outside the root object.
        QTRY_VERIFY((title = findItem(view->contentItem(), QStringLiteral("postOnlinePlayTitle"))));
        QTest::qWait(400); // the 280 ms entrance
        keep(view.get(), QStringLiteral("post_online_play_fixture_") + name);
        // The sheet: 720 wide, 88 % high, on the bottom edge, centred.
        QQuickItem *sheet = title->parentItem()->parentItem();
        // The sheet is reached as the title's grandparent, so one more wrapper around the title in
        // the QML would make these checks measure another item.
        const QRectF box(sheet->mapToScene(QPointF(0, 0)), sheet->size());
        QCOMPARE(box.width(), 720.0);
        // 88 % of 720 is 633.6, rounded to 634. With the bottom at 720 the sheet starts at y = 86.
        QCOMPARE(box.height(), 634.0);
        QCOMPARE(box.bottom(), 720.0);
        QCOMPARE(box.center().x(), 640.0);
        QCOMPARE(title->property("text").toString(), isSeries ? u"انتخاب قسمت"_qs : u"پخش آنلاین"_qs);
        // The preference (1080) filtered the qualities.
        QCOMPARE(findItem(view->contentItem(), QStringLiteral("qualityPill"))->property("text").toString(),
                 isSeries ? u"کیفیت 1080p x265"_qs : u"کیفیت 1080p x264"_qs);

        // A series has one level more than a film: the season card must be opened before any
        // version card exists. The rest of the path is shared.
        if (isSeries) {
            clickItem(view.get(), findItem(view->contentItem(), QStringLiteral("seasonCard")));
            QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("versionCard")));
        }
        clickItem(view.get(), findItem(view->contentItem(), QStringLiteral("versionCard")));
        const QString button = isSeries ? QStringLiteral("episodeTile") : QStringLiteral("filmPlay");
        QQuickItem *play = nullptr;
        QTRY_VERIFY((play = findItem(view->contentItem(), button)));
        QTest::qWait(100);
        keep(view.get(), QStringLiteral("post_online_play_fixture_") + name + QStringLiteral("_open"));

        // A guest: the gate's answer goes to the page's dialog; nothing is played, the chooser stays.
        gate.open = false;
        clickItem(view.get(), play);
        QTRY_VERIFY(view->rootObject()->property("refused").isValid());
        // Exactly one entry shows that the gate was asked once for the click, and nothing was
        // asked while the overlay was merely opened or browsed.
        QCOMPARE(gate.asked, QStringList{u"پخش آنلاین"_qs});
        QCOMPARE(router.location(), u"/main"_qs);
        QVERIFY(findItem(view->contentItem(), QStringLiteral("postOnlinePlayTitle")));

        gate.open = true;
        // The same item can be clicked again because the refusal left the overlay and its open
        // card in place.
        clickItem(view.get(), play);
        QTRY_COMPARE(router.location(), u"/player"_qs);
        QCOMPARE(router.placeholderTitle(), QString()); // the player's argument was readable
        // The arguments went from C++ through a QML signal and the router as a variant. Reading
        // them back as PlayerArgs shows that the type survived the trip.
        const PlayerArgs args = router.argument().value<PlayerArgs>();
        QCOMPARE(args.postDetails.id(), isSeries ? 6 : 5);
        QCOMPARE(args.seasonIndex, 0);
        // Indexes start at 0, so the first tile gives 0. A film has no episode and is marked by
        // -1, while its season index stays 0.
        QCOMPARE(args.episodeIndex, isSeries ? 0 : -1);
        // Filtered to 1080 the film's only card is the dubbed one; the series' only card is subtitled.
        QCOMPARE(args.movieType, isSeries ? MovieType::subtitle : MovieType::dubbed);
        // Retried because the overlay may take a moment to disappear after the choice.
        QTRY_VERIFY(!findItem(view->contentItem(), QStringLiteral("postOnlinePlayTitle")));
    }

    // The player's modal: the current episode's card open; a tile closes it and reports the choice.
    void seasonsModal()
    {
        // value() needs the series box to be present, as it is in this fixture. The modal starts
        // at season 0, episode 1, in the subtitled version, and the callback answers true for
        // season 0, position 0 alone.
        auto *modal = new StreamChoiceController(series().seriesDlbox().value(), 0, 1, MovieType::subtitle,
                                                 [](int season, int position) { return season == 0 && position == 0; });
        QObject *m = modal;
        auto view = show("import QtQuick\nimport Velmora.Screens\nRectangle { color: \"#102030\";"
                         " PlayerSeasonsAlert { id: a } function start() { a.openWith(theModal) } }",
                         {{QStringLiteral("theModal"), QVariant::fromValue(m)}}, QSize(1280, 720));
        QVERIFY(view);
        modal->setParent(view->rootObject());
        // Connected before the modal opens, so a choice reported by the opening itself would also
        // be counted and break the expected total of one.
        QSignalSpy chosen(modal, &StreamChoiceController::episodeSelected);
        QMetaObject::invokeMethod(view->rootObject(), "start");
        QQuickItem *tile = nullptr;
        // Skips two tiles to take the third. No card has been clicked, so a tile can only appear
        // if the modal opened the current episode's card itself.
        QTRY_VERIFY((tile = findItem(view->contentItem(), QStringLiteral("episodeTile"), 2)));
        QTest::qWait(300);
        keep(view.get(), QStringLiteral("player_seasons_alert_fixture"));
        clickItem(view.get(), tile);
        QTRY_COMPARE(chosen.size(), 1);
        // The third tile reports position 2, along with the season and the version it was listed
        // under. The current episode was 1, so the value must come from the click.
        QCOMPARE(chosen.first(), (QVariantList{0, 2, int(MovieType::subtitle)}));
    }

    // The download chooser of a subscriber: the film's "دانلود" asks download or copy; a series'
    // tile offered in two qualities asks which; the copy icon and "دانلود تمامی لینک ها". Queuing
    // leaves the sheet open.
    void downloadChooser()
    {
        // The login and subscription values are shared by the whole process. They are set before a
        // chooser is built so that its access check lets the first requests pass.
        TempDb::isLoggedIn().setValue(true);
        TempDb::vipInfo().setValue(VipInfo::fromJson(QJsonObject{{QStringLiteral("have_vip"), true}}));
        // An earlier text in the clipboard could otherwise satisfy the copy checks below.
        QGuiApplication::clipboard()->clear();
        for (const bool isSeries : {false, true}) {
            auto *chooser = PostDownloadController::forDetails(isSeries ? series() : film(), u"The Lost Mirror"_qs,
                                                               QString());
            // Queuing is observed through this signal. In its arguments, 0 is the link, 1 the
            // title and 4 the quality text.
            QSignalSpy queued(chooser, &PostDownloadController::enqueueRequested);
            QObject *c = chooser;
            auto view = show("import QtQuick\nimport Velmora.Screens\nRectangle { id: root; color: \"#0B0B0D\";"
                             " property var messages: []; property var refused;"
                             " PostDownloadOverlay { id: o; onMessage: text => root.messages = root.messages.concat([text]);"
                             " onAccessRefused: answer => root.refused = answer }"
                             " function start() { o.openWith(theChooser) } }",
                             {{QStringLiteral("theChooser"), QVariant::fromValue(c)}}, QSize(1280, 720));
            QVERIFY(view);
            // The root object now owns the chooser, so each pass of the loop deletes its chooser
            // together with its view.
            chooser->setParent(view->rootObject());
            QMetaObject::invokeMethod(view->rootObject(), "start");
            const QString name = isSeries ? QStringLiteral("series") : QStringLiteral("film");
            QQuickItem *title = nullptr;
            QTRY_VERIFY((title = findItem(view->contentItem(), QStringLiteral("postDownloadTitle"))));
            QCOMPARE(title->property("text").toString(), u"باکس دانلود"_qs);
            QTest::qWait(400);
            const QQuickItem *sheet = title->parentItem()->parentItem();
            // The same place as the play overlay: x = (1280 - 720) / 2 = 280 and y = 720 - 634 =
            // 86.
            QCOMPARE(QRectF(sheet->mapToScene(QPointF(0, 0)), sheet->size()), QRectF(280, 86, 720, 634));
            // No stored preference is read: all qualities.
            QCOMPARE(findItem(view->contentItem(), QStringLiteral("qualityPill"))->property("text").toString(),
                     u"همه کیفیت\u200Cها"_qs);
            keep(view.get(), QStringLiteral("post_download_fixture_") + name);
            // Reads the list afresh at each call, so later checks see messages that arrived in the
            // meantime.
            const auto messages = [&] { return view->rootObject()->property("messages").toStringList(); };

            if (!isSeries) {
                // Without a filter all four cards are listed. The first is the dubbed one, which
                // explains the link "d0" expected below.
                clickItem(view.get(), findItem(view->contentItem(), QStringLiteral("versionCard")));
                QQuickItem *download = nullptr;
                QTRY_VERIFY((download = findItem(view->contentItem(), QStringLiteral("filmPlay"))));
                QTest::qWait(100);
                keep(view.get(), QStringLiteral("post_download_fixture_film_open"));
                clickItem(view.get(), download);
                QQuickItem *answer = nullptr;
                QTRY_VERIFY((answer = findItem(view->contentItem(), QStringLiteral("downloadOrCopyDownload"))));
                QCOMPARE(findItem(view->contentItem(), QStringLiteral("downloadOrCopyQuestion"))->property("text").toString(),
                         u"می\u200Cخواهید این مورد را دانلود کنید یا لینک آن را کپی کنید؟"_qs);
                QTest::qWait(300);
                keep(view.get(), QStringLiteral("post_download_fixture_download_or_copy"));
                clickItem(view.get(), answer);
                QTRY_COMPARE(queued.size(), 1);
                QCOMPARE(queued.at(0).at(0).toString(), u"d0"_qs);
                // Built from the card's "quality" and "encoder" values, not from its
                // "main_quality".
                QCOMPARE(queued.at(0).at(4).toString(), u"1080p BluRay - RARBG"_qs);
                // The dialog must be gone before the next click, or it would receive the click
                // meant for the button beneath it.
                QTRY_VERIFY(!findItem(view->contentItem(), QStringLiteral("downloadOrCopyDownload")));
                // Copy instead.
                clickItem(view.get(), download);
                QTRY_VERIFY((answer = findItem(view->contentItem(), QStringLiteral("downloadOrCopyCopy"))));
                clickItem(view.get(), answer);
                QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"d0"_qs);
                // The list holds only the copy message, so the download queued before it added
                // none.
                QCOMPARE(messages(), QStringList{u"لینک کپی شد"_qs});
                QVERIFY(findItem(view->contentItem(), QStringLiteral("postDownloadTitle")));

                // Signed out: the gate's answer goes to the page; nothing is queued, the chooser stays.
                TempDb::isLoggedIn().setValue(false);
                clickItem(view.get(), download);
                // The question is asked even when signed out. Access is checked only once an
                // answer is chosen, so the refusal is expected after the next click and not here.
                QTRY_VERIFY((answer = findItem(view->contentItem(), QStringLiteral("downloadOrCopyDownload"))));
                clickItem(view.get(), answer);
                QTRY_VERIFY(view->rootObject()->property("refused").isValid());
                QCOMPARE(view->rootObject()->property("refused").toMap().value("route").toString(), u"/auth"_qs);
                // The count still stands at the one request made while signed in.
                QCOMPARE(queued.size(), 1);
                QVERIFY(findItem(view->contentItem(), QStringLiteral("postDownloadTitle")));
                // The series pass follows in the same process and needs the login again.
                TempDb::isLoggedIn().setValue(true);
                continue;
            }

            // Season 1, its subtitled card (the second): four tiles merged from 1080 and 720.
            clickItem(view.get(), findItem(view->contentItem(), QStringLiteral("seasonCard")));
            QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("versionCard"), 1));
            clickItem(view.get(), findItem(view->contentItem(), QStringLiteral("versionCard"), 1));
            QQuickItem *tile = nullptr;
            // Asks for the fourth tile. The 1080p set stops at three episodes, so finding it shows
            // that both qualities were merged into one list.
            QTRY_VERIFY((tile = findItem(view->contentItem(), QStringLiteral("episodeTile"), 3)));
            QVERIFY(findItem(view->contentItem(), QStringLiteral("downloadAll")));
            QTest::qWait(100);
            keep(view.get(), QStringLiteral("post_download_fixture_series_open"));

            // Episode 1 is in both qualities: the menu asks; the second row is 720.
            clickItem(view.get(), findItem(view->contentItem(), QStringLiteral("episodeTile")));
            QQuickItem *row = nullptr;
            // The rows follow the order of the qualities in the fixture, 1080p and then 720p, so
            // the second one leads to link "a7".
            QTRY_VERIFY((row = findItem(view->contentItem(), QStringLiteral("darkSheetRow"), 1)));
            QTest::qWait(200);
            keep(view.get(), QStringLiteral("post_download_fixture_quality_menu"));
            clickItem(view.get(), row);
            QTRY_COMPARE(queued.size(), 1);
            QCOMPARE(queued.at(0).at(0).toString(), u"a7"_qs);
            // The title joins the name given to the chooser with the season and the episode
            // number, both counted from 1 here.
            QCOMPARE(queued.at(0).at(1).toString(), u"The Lost Mirror - فصل 1 - قسمت 1"_qs);

            // Episode 4 (720 only): its copy icon copies at once.
            QTRY_VERIFY(!findItem(view->contentItem(), QStringLiteral("darkSheetRow")));
            // The quality menu has closed by now and cannot take the click. Episode 4 has a single
            // link, so there is nothing to ask and "d7" is copied at once.
            clickItem(view.get(), findItem(view->contentItem(), QStringLiteral("tileCopy"), 3));
            QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"d7"_qs);
            // Copying must not queue anything, so the count remains 1.
            QCOMPARE(queued.size(), 1);

            // Download all: 1080 or 720; 720 queues four.
            clickItem(view.get(), findItem(view->contentItem(), QStringLiteral("downloadAll")));
            QTRY_VERIFY((row = findItem(view->contentItem(), QStringLiteral("darkSheetRow"), 1)));
            clickItem(view.get(), row);
            // One request from episode 1 plus four from the 720p set make five. The 1080p row
            // would have added three.
            QTRY_COMPARE(queued.size(), 5);
            // The bulk action adds one message with the number of episodes, not one for each.
            // Queuing episode 1 alone added none.
            QCOMPARE(messages(), (QStringList{u"لینک کپی شد"_qs, u"4 قسمت به دانلود اضافه شد"_qs}));
            QVERIFY(findItem(view->contentItem(), QStringLiteral("postDownloadTitle")));
        }
    }
};

QTEST_MAIN(TestPlayerViews)
#include "tst_player_views.moc"
