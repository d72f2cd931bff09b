// Shared view pieces drawn for real (software scene graph, offscreen): the outlined text keeps a
// black ring of about 3 pixels around its fill and grows with its scale; the back button sends
// its click to the router it was given; the title card opens the title page with its post (or
// runs its own actions) and shows its hover details only when it has some; the filter bar
// reports the chosen values and its locked genre drop-down ignores clicks.

#include "data/local/temp_db.h"
#include "data/remote/model/videos/play_status.h"
#include "data/remote/model/videos/post.h"
#include "../../support/quick_view_support.h"
#include "state/view_types.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)

namespace {

// Stands in for the router: counts back() calls and keeps what was pushed.
class FakeRouter : public QObject
{
    Q_OBJECT
public:
    int backs = 0;
    QStringList pushed;
    QVariantList arguments;
    Q_INVOKABLE void back() { ++backs; }
    Q_INVOKABLE bool push(const QString &path, const QVariant &argument)
    {
        pushed << path;
        arguments << argument;
        return true;
    }
};

// Receives the actions a card is given.
class Actions : public QObject
{
    Q_OBJECT
public:
    int taps = 0;
    int removals = 0;
    Q_INVOKABLE void tap() { ++taps; }
    Q_INVOKABLE void remove() { ++removals; }
};

Post postFrom(const char *json)
{
    return Post::fromJson(QJsonDocument::fromJson(json).object());
}

using quick_test::findItem;

void keep(QQuickView *view, const char *name)
{
    quick_test::keep(view, QLatin1String(name));
}

QQuickItem *child(QQuickView *view, const char *name)
{
    return findItem(view->rootObject(), QString::fromLatin1(name));
}

bool isWhite(QRgb c) { return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235; }
bool isBlack(QRgb c) { return qRed(c) < 20 && qGreen(c) < 20 && qBlue(c) < 20; }

QRect boxOf(const QImage &image, bool (*pred)(QRgb))
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pred(image.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

class TestSharedPieces : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> show(const QByteArray &qml, QObject *router = nullptr, const QVariantMap &context = {},
                                     QSize size = QSize(400, 160))
    {
        QVariantMap all = context;
        all.insert(QStringLiteral("fakeRouter"), QVariant::fromValue(router));
        return quick_test::showQml(qml, all, size, QColor(0x80, 0x80, 0x80), QQuickView::SizeViewToRootObject);
    }

private Q_SLOTS:
    void strokeTextOutlineAndScale()
    {
        QRect fill[2];
        QRect ring[2];
        const double scales[2] = {1.0, 2.0};
        for (int i = 0; i < 2; ++i) {
            const QByteArray qml = "import QtQuick\nimport Velmora.Ui\nItem { StrokeText { x: 20; y: 20; width: 360; text: \"\u0632\u06cc\u0631\u0646\u0648\u06cc\u0633 ABC\"; font.pixelSize: 20; textScale: "
                + QByteArray::number(scales[i]) + " } }";
            auto view = show(qml);
            QVERIFY(view);
            QTest::qWait(100);
            const QImage image = view->grabWindow();
            fill[i] = boxOf(image, isWhite);
            ring[i] = boxOf(image, isBlack);
            QVERIFY2(fill[i].isValid() && ring[i].isValid(), "both the fill and the outline are drawn");
            // The outline reaches about 3 pixels past the fill on every side.
            QVERIFY(fill[i].left() - ring[i].left() >= 2 && fill[i].left() - ring[i].left() <= 5);
            QVERIFY(ring[i].right() - fill[i].right() >= 2 && ring[i].right() - fill[i].right() <= 5);
            QVERIFY(fill[i].top() - ring[i].top() >= 2 && fill[i].top() - ring[i].top() <= 5);
            QVERIFY(ring[i].bottom() - fill[i].bottom() >= 2 && ring[i].bottom() - fill[i].bottom() <= 5);
        }
        // Twice the scale: about twice the height of the fill.
        QVERIFY(fill[1].height() > fill[0].height() * 17 / 10);
    }

    void backButtonAsksTheRouter()
    {
        FakeRouter router;
        auto view = show("import QtQuick\nimport Velmora.Ui\nItem { VelmoraBackButton { objectName: \"back\"; x: 10; y: 10; router: fakeRouter } }", &router);
        QVERIFY(view);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(30, 30));
        QTRY_COMPARE(router.backs, 1);
        // Without a router a click does nothing (and does not fail).
        auto lonely = show("import QtQuick\nimport Velmora.Ui\nItem { VelmoraBackButton { x: 10; y: 10 } }");
        QVERIFY(lonely);
        QTest::mouseClick(lonely.get(), Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(router.backs, 1);
    }

    // A tap on the poster or the title opens the title page with the card's own post.
    void cardOpensTheTitlePage()
    {
        FakeRouter router;
        const Post post = postFrom(R"({"id": 1042, "fa_title": "تلماسه", "title": "Dune", "imdb_rate": "8.1"})");
        auto view = show("import QtQuick\nimport Velmora.Ui\nItem { PostWidget { objectName: \"card\"; x: 10; y: 10; width: 148; posterHeight: 222; post: thePost; router: fakeRouter } }",
                         &router, {{QStringLiteral("thePost"), QVariant::fromValue(post)}}, QSize(200, 320));
        QVERIFY(view);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(84, 120));
        QTRY_COMPARE(router.pushed, QStringList{"/post-details"});
        QCOMPARE(router.arguments.at(0).metaType(), QMetaType::fromType<Post>());
        QCOMPARE(router.arguments.at(0).value<Post>(), post);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(84, 245)); // the title line
        QTRY_COMPARE(router.pushed.size(), 2);
    }

    // Given actions replace the default: the tap runs its own, and the remove button (drawn only
    // then) runs the removal without opening anything.
    void cardActions()
    {
        FakeRouter router;
        Actions actions;
        const Post post = postFrom(R"({"id": 7, "title": "Heat"})");
        const QVariantMap context{{QStringLiteral("thePost"), QVariant::fromValue(post)},
                                  {QStringLiteral("actions"), QVariant::fromValue(static_cast<QObject *>(&actions))}};
        auto view = show("import QtQuick\nimport Velmora.Ui\nItem { PostWidget { objectName: \"card\"; x: 10; y: 10; width: 148; posterHeight: 222; post: thePost; router: fakeRouter;"
                         " tapAction: () => actions.tap(); removeAction: () => actions.remove() } }",
                         &router, context, QSize(200, 320));
        QVERIFY(view);
        QVERIFY(child(view.get(), "removeButton"));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(10 + 18, 10 + 18));
        QTRY_COMPARE(actions.removals, 1);
        QCOMPARE(actions.taps, 0);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(84, 150));
        QTRY_COMPARE(actions.taps, 1);
        QCOMPARE(actions.removals, 1);
        QVERIFY(router.pushed.isEmpty());

        auto plain = show("import QtQuick\nimport Velmora.Ui\nItem { PostWidget { objectName: \"card\"; width: 148; post: thePost } }", &router, context, QSize(200, 320));
        QVERIFY(plain);
        QVERIFY(!child(plain.get(), "removeButton"));
    }

    // Hovered, a card with a summary or a year builds its details; one with neither builds
    // nothing; without the hover flag nothing either. The genre line follows TempDb.genres.
    void cardHoverDetails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hoverFlag");
        QTest::addColumn<bool>("details");
        QTest::newRow("summary and year") << QByteArray(R"({"summary": "...", "years": [2020]})") << true << true;
        QTest::newRow("year only") << QByteArray(R"({"years": [2020]})") << true << true;
        QTest::newRow("neither") << QByteArray(R"({"summary": "", "years": []})") << true << false;
        QTest::newRow("flag off") << QByteArray(R"({"summary": "...", "years": [2020]})") << false << false;
    }
    void cardHoverDetails()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, hoverFlag);
        QFETCH(bool, details);
        const QVariantMap context{{QStringLiteral("thePost"), QVariant::fromValue(postFrom(json.constData()))}};
        auto view = show("import QtQuick\nimport Velmora.Ui\nItem { PostWidget { objectName: \"card\"; x: 10; y: 10; width: 148; post: thePost; showHoverDetails: "
                             + QByteArray(hoverFlag ? "true" : "false") + " } }",
                         nullptr, context, QSize(200, 320));
        QVERIFY(view);
        QQuickItem *overlay = child(view.get(), "hoverDetails");
        QVERIFY(overlay);
        QCOMPARE(overlay->property("active").toBool(), false);
        QTest::mouseMove(view.get(), QPoint(80, 100));
        if (details) {
            QTRY_COMPARE(overlay->property("active").toBool(), true);
            QTRY_COMPARE(overlay->property("t").toDouble(), 1.0);
            QTest::mouseMove(view.get(), QPoint(190, 310));
            QTRY_COMPARE(overlay->property("active").toBool(), false);
        } else {
            QTest::qWait(300);
            QCOMPARE(overlay->property("active").toBool(), false);
        }
    }

    // The progress card: the bar filled from the reading start to the percentage (clamped), the
    // remaining time with " مانده", the title page on a click; and its placeholder.
    void watchingCard_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("fill");
        QTest::newRow("40 %") << QByteArray(R"({"id": 3, "fa_title": "تلماسه", "remaining_time": "۳۵ دقیقه", "watch_percentage": 40})") << 0.4;
        QTest::newRow("over 100") << QByteArray(R"({"id": 3, "title": "Dune", "watch_percentage": 150})") << 1.0;
        QTest::newRow("negative") << QByteArray(R"({"id": 3, "title": "Dune", "watch_percentage": -5})") << 0.0;
    }
    void watchingCard()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, fill);
        FakeRouter router;
        const PlayStatus status = PlayStatus::fromJson(QJsonDocument::fromJson(json).object());
        auto view = show("import QtQuick\nimport Velmora.Ui\nItem { LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true\n"
                         " WatchingCard { objectName: \"card\"; x: 20; y: 20; width: 260; playStatus: theStatus; router: fakeRouter }\n"
                         " WatchingCardShimmer { x: 300; y: 20; width: 260 } }",
                         &router, {{QStringLiteral("theStatus"), QVariant::fromValue(status)}}, QSize(580, 240));
        QVERIFY(view);
        QQuickItem *bar = child(view.get(), "progressFill");
        QVERIFY(bar);
        QCOMPARE(bar->width(), 260 * fill);
        // From the reading start: the right edge in this right-to-left layout.
        if (fill > 0)
            QCOMPARE(bar->mapToScene(QPointF(bar->width(), 0)).x(), 280.0);
        if (QByteArray(QTest::currentDataTag()) == "40 %")
            keep(view.get(), "watching_card");
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(150, 90));
        QTRY_COMPARE(router.pushed, QStringList{"/post-details"});
        QCOMPARE(router.arguments.at(0).value<Post>(), status.post());
    }

    // The chips and the open drop-downs report the chosen value; the locked genre drop-down
    // shows its choice, has no arrow and opens no menu.
    void filterBar()
    {
        TempDb::genres = {Genre::fromJson(QJsonObject{{"id", 3}, {"name", QStringLiteral("درام")}})};
        auto view = show("import QtQuick\nimport Velmora.Ui\nItem { LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true\n Filters { objectName: \"bar\"; width: 600; genreId: 3; genreEnabled: false; orderBy: \"date\" } }",
                         nullptr, {}, QSize(600, 420));
        QVERIFY(view);
        QObject *bar = child(view.get(), "bar");
        QSignalSpy types(bar, SIGNAL(postTypeChosen(QString)));
        QSignalSpy genres(bar, SIGNAL(genreChosen(int)));
        QSignalSpy sorts(bar, SIGNAL(orderByChosen(QString)));

        QQuickItem *series = child(view.get(), "typeChip_series");
        QVERIFY(series);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, series->mapToScene(QPointF(series->width() / 2, 18)).toPoint());
        QTRY_COMPARE(types.size(), 1);
        QCOMPARE(types.at(0).at(0).toString(), QStringLiteral("series"));

        QQuickItem *genre = child(view.get(), "genreDropDown");
        QCOMPARE(genre->property("choice").toString(), QStringLiteral("درام"));
        QVERIFY(!findItem(genre, QStringLiteral("arrow"))->isVisible());
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, genre->mapToScene(QPointF(genre->width() / 2, 22)).toPoint());
        QTest::qWait(200);
        QCOMPARE(genre->property("open").toBool(), false);

        QQuickItem *sort = child(view.get(), "sortDropDown");
        QCOMPARE(sort->property("choice").toString(), QStringLiteral("جدیدترین"));
        const QPoint sortAt = sort->mapToScene(QPointF(sort->width() / 2, 22)).toPoint();
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, sortAt);
        QTRY_COMPARE(sort->property("open").toBool(), true);
        QTest::qWait(100);
        keep(view.get(), "filters_sort_open");
        // The third item ("به‌روزترین"): 6 of padding, 36 per item, below the drop-down.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, sortAt + QPoint(0, 22 + 4 + 6 + 36 * 2 + 18));
        QTRY_COMPARE(sorts.size(), 1);
        QCOMPARE(sorts.at(0).at(0).toString(), QStringLiteral("modified"));
        QTRY_COMPARE(sort->property("open").toBool(), false);
        QCOMPARE(genres.size(), 0);
        TempDb::resetForTesting();
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    registerSharedViewTypes();
    TestSharedPieces test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shared_pieces.moc"
