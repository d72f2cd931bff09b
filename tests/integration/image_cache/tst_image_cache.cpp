// The shared image cache against a loopback server: managers made for different loading threads
// answer a picture already fetched from the disk cache without asking the server again; the
// cache stays within its size; only http and https are fetched; and a picture that fails (404,
// broken bytes) leaves the page background showing, never a broken image.

#include "fixture_server.h"
#include "state/image_cache.h"

#include <QBuffer>
#include <QDirIterator>
#include <QGuiApplication>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// A statically linked QML plugin has to be imported by name or the linker may drop it; the scene
// in failedPictureShowsTheBackground needs it for its "import Velmora.Ui".
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)

namespace {

// Paints a noisy square and returns its PNG bytes. The noise touches only columns that are
// multiples of 7, so the pixel at (32, 32) keeps the plain colour (28 and 35 are the nearest noisy
// columns). failedPictureShowsTheBackground samples exactly that pixel.
QByteArray pngOf(const QColor &color, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    // Noise so the bytes do not compress to nothing.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; x += 7)
            image.setPixel(x, y, qRgb((x * 31 + y * 17) % 256, (x * 13) % 256, (y * 7) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Fetches an address with a manager the factory made on another thread, as the QML engine does.
QNetworkReply::NetworkError fetchOnThread(ImageCacheFactory &factory, const QUrl &url, QByteArray *body = nullptr)
{
    // Starts as an error that no case expects, so a fetch that never ran cannot pass for NoError
    // or for ProtocolUnknownError.
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    QThread thread;
    // The connection has no receiver object, so the lambda runs on the new thread, where started
    // is emitted. The manager and its reply are thereby created, used and deleted on one thread,
    // as QObject affinity demands.
    QObject::connect(&thread, &QThread::started, [&] {
        QNetworkAccessManager *manager = factory.create(nullptr);
        QNetworkReply *reply = manager->get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        error = reply->error();
        if (body)
            *body = reply->readAll();
        // Both objects go while their own thread still runs, the reply first because its manager
        // must outlive it.
        delete reply;
        delete manager;
        thread.quit();
    });
    // Waiting in an event loop, not in thread.wait() alone, lets objects of the calling thread go
    // on handling events during the fetch.
    QEventLoop wait;
    QObject::connect(&thread, &QThread::finished, &wait, &QEventLoop::quit);
    thread.start();
    wait.exec();
    // Joins the thread before the locals it captured by reference go out of scope; after this,
    // error and body can be read without a lock.
    thread.wait();
    return error;
}

// Sums the files in all subfolders, so whatever the cache keeps beside the pictures counts towards
// the bound as well.
qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

} // namespace

// All cases share one server and one temporary folder. Each gives its factory a subfolder of its
// own, so a picture cached by one case cannot answer a request of another.
class TestImageCache : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    QTemporaryDir m_dir;

    // Compares the path alone, so a query string would not separate two requests.
    int requestsFor(const QString &path) const
    {
        int n = 0;
        for (const RecordedRequest &r : m_server.requests())
            n += r.url.path() == path ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        // Plain answers without any caching headers, as many image hosts send them.
        m_server.setResponse(QStringLiteral("/poster.png"), CannedResponse{200, "image/png", pngOf(Qt::red, 64)});
        // Status 200 with bytes that are no PNG: the transfer succeeds and only decoding fails,
        // whereas /missing.png already fails as a request.
        m_server.setResponse(QStringLiteral("/broken.png"), CannedResponse{200, "image/png", QByteArray(500, '\x7f')});
        m_server.setResponse(QStringLiteral("/missing.png"), CannedResponse{404, "text/html", "<h1>404</h1>"});
        // The hue follows the length of the path: "/big/0.png" has 10 characters and gets 200,
        // "/big/10.png" has 11 and gets 220. The address is what tells the thirty requests apart.
        m_server.setFallback([](const RecordedRequest &r) {
            // /big/<n>.png: distinct pictures of about 60 KiB for the size bound.
            return CannedResponse{200, "image/png", pngOf(QColor::fromHsv(r.url.path().size() * 20 % 360, 200, 200), 180)};
        });
    }

    // Runs before the scene case, which also asks for /poster.png through another cache folder and
    // would raise the count above 1.
    void secondThreadReadsTheFirstThreadsCopy()
    {
        ImageCacheFactory factory(m_dir.filePath(QStringLiteral("shared")));
        const QUrl url(m_server.baseUrl() + QStringLiteral("/poster.png"));
        QByteArray first, second;
        QCOMPARE(fetchOnThread(factory, url, &first), QNetworkReply::NoError);
        QCOMPARE(fetchOnThread(factory, url, &second), QNetworkReply::NoError);
        QCOMPARE(second, first);
        QCOMPARE(requestsFor(QStringLiteral("/poster.png")), 1);
    }

    void diskCopyStaysWithinItsBound()
    {
        const QString folder = m_dir.filePath(QStringLiteral("bounded"));
        const qint64 bound = 512 * 1024;
        ImageCacheFactory factory(folder, bound);
        for (int i = 0; i < 30; ++i) {
            const QUrl url(m_server.baseUrl() + QStringLiteral("/big/%1.png").arg(i));
            QCOMPARE(fetchOnThread(factory, url), QNetworkReply::NoError);
        }
        const qint64 used = folderBytes(folder);
        // The lower limit matters too: a cache that stored nothing would otherwise pass.
        QVERIFY2(used > 0 && used <= bound, qPrintable(QString::number(used)));
    }

    // Qt's own manager can serve file and data addresses, so those rows show that the factory's
    // manager refuses them itself.
    void onlyWebAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("data") << QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x.png");
    }
    void onlyWebAddressesAreFetched()
    {
        QFETCH(QString, address);
        ImageCacheFactory factory(m_dir.filePath(QStringLiteral("schemes")));
        QByteArray body;
        QCOMPARE(fetchOnThread(factory, QUrl(address), &body), QNetworkReply::ProtocolUnknownError);
        QVERIFY(body.isEmpty());
    }

    // In a real scene: the loaded picture shows; a missing or broken one leaves the placeholder.
    void failedPictureShowsTheBackground_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shows");
        QTest::newRow("picture") << QStringLiteral("/poster.png") << true;
        QTest::newRow("404") << QStringLiteral("/missing.png") << false;
        QTest::newRow("broken bytes") << QStringLiteral("/broken.png") << false;
    }
    void failedPictureShowsTheBackground()
    {
        QFETCH(QString, path);
        QFETCH(bool, shows);
        // Declared before the view so that it is destroyed after it: the engine uses the factory
        // but does not own it.
        ImageCacheFactory factory(m_dir.filePath(QStringLiteral("scene")));
        QQuickView view;
        view.engine()->setNetworkAccessManagerFactory(&factory);
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        // White, the red picture and the blue placeholder are three different colours, so the
        // sampled pixel tells which of them is on screen.
        view.setColor(Qt::white);
        const QByteArray qml = "import QtQuick\nimport Velmora.Ui\nNetworkImage { width: 64; height: 64; "
                               "placeholderColor: \"#0000ff\"; source: \""
            + (m_server.baseUrl() + path).toUtf8() + "\" }";
        QQmlComponent component(view.engine());
        component.setData(qml, QUrl(QStringLiteral("inline.qml")));
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        view.setContent(QUrl(), &component, component.create());
        view.resize(64, 64);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem *root = view.rootObject();
        QTRY_VERIFY_WITH_TIMEOUT(root->property("status").toInt() == (shows ? 1 : 3), 10000); // Ready : Error
        // The status can change before the next frame is drawn; this leaves time for that frame
        // before the grab.
        QTest::qWait(50);
        const QRgb centre = view.grabWindow().pixel(32, 32);
        if (shows)
            QCOMPARE(QColor(centre).red() > 200 && QColor(centre).blue() < 60, true);
        else
            QCOMPARE(QColor(centre), QColor(0, 0, 255));
    }
};

QTEST_MAIN(TestImageCache)
#include "tst_image_cache.moc"
