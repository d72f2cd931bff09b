// Shared view pieces drawn for real (software scene graph, offscreen): the outlined text keeps a
// black ring of about 3 pixels around its fill and grows with its scale; the back button sends
// its click to the router it was given.

#include <QGuiApplication>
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

// Stands in for the router: counts back() calls.
class FakeRouter : public QObject
{
    Q_OBJECT
public:
    int backs = 0;
    Q_INVOKABLE void back() { ++backs; }
};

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

    std::unique_ptr<QQuickView> show(const QByteArray &qml, QObject *router = nullptr)
    {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->rootContext()->setContextProperty(QStringLiteral("fakeRouter"), router);
        view->setColor(QColor(0x80, 0x80, 0x80));
        QQmlComponent component(view->engine());
        component.setData(qml, QUrl(QStringLiteral("inline.qml")));
        if (component.isError()) {
            qWarning() << component.errors();
            return nullptr;
        }
        view->setContent(QUrl(), &component, component.create());
        view->resize(400, 160);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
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
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    TestSharedPieces test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shared_pieces.moc"
