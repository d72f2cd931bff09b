// libmpv is opened on first use: nothing maps it before, the application does not name it among
// the libraries loaded at its start, and threads racing to open it all get it.

#include "mpv_library.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <mpv/client.h>
#include <atomic>
#include <vector>

namespace {

// Searches the process's own memory map for the library's file name. A map that cannot be opened
// also gives false, so the check made before loading would then pass, but the one made after
// loading would fail.
bool libmpvMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/libmpv.so");
}

} // namespace

class TestMpvLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void applicationDoesNotLoadItAtStart()
    {
        const QString app = QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora");
        if (!QFile::exists(app))
            QSKIP("the application is not part of this build");
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), app});
        QVERIFY(readelf.waitForFinished(60000));
        const QByteArray dynamic = readelf.readAllStandardOutput();
        // Guards the next check: had readelf printed nothing, the absence of libmpv would prove
        // nothing. Finding Qt shows that real output was read.
        QVERIFY2(dynamic.contains("libQt6Core"), "readelf lists the needed libraries");
        QVERIFY2(!dynamic.contains("libmpv"), "libmpv is opened by the player, not at start");
    }

    void openedFromManyThreads()
    {
        // This has to come before preload(), since a library stays mapped once opened. The other
        // test reads the binary from a separate process and leaves this map alone.
        QVERIFY2(!libmpvMapped(), "nothing has opened libmpv yet");

        mpv_library::preload();
        // Shared by reference with four threads, so it is atomic and is read only after every
        // wait() has returned.
        std::atomic<int> opened{0};
        std::vector<QThread *> threads;
        for (int i = 0; i < 4; ++i) {
            threads.push_back(QThread::create([&opened] {
                if (mpv_library::load())
                    ++opened;
            }));
            threads.back()->start();
        }
        for (QThread *thread : threads) {
            QVERIFY(thread->wait(60000));
            // Deleting a QThread that still runs aborts the program, hence the wait first.
            delete thread;
        }
        QCOMPARE(opened.load(), 4);
        QVERIFY(libmpvMapped());
        QVERIFY(mpv_library::errorText().isEmpty());

        // The forwarded functions reach the library.
        mpv_handle *handle = mpv_create();
        QVERIFY(handle);
        QCOMPARE(mpv_set_option_string(handle, "vo", "null"), 0);
        QCOMPARE(mpv_initialize(handle), 0);
        QCOMPARE(QByteArray(mpv_error_string(MPV_ERROR_SUCCESS)), QByteArray("success"));
        mpv_terminate_destroy(handle);
    }
};

QTEST_GUILESS_MAIN(TestMpvLibrary)
#include "tst_mpv_library.moc"
