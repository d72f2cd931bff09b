/*
 * Checks how the window renderer is picked. choice() runs the table rows through
 * window_renderer::choose, while settingFromEnvironment() goes through forThisMachine() with the
 * variable set. The rows fix the precedence: a recognised setting wins over the other two facts,
 * and without one either the forced flag or an empty device list leads to software.
 */
#include "platform/window_renderer.h"

#include <QTest>

using window_renderer::Facts;
using window_renderer::Renderer;

class TestWindowRenderer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<bool>("software");
        const QStringList gpu{QStringLiteral("/dev/dri/renderD128")};
        QTest::newRow("a graphics device") << QString() << false << gpu << false;
        QTest::newRow("no graphics device") << QString() << false << QStringList() << true;
        QTest::newRow("software OpenGL forced") << QString() << true << gpu << true;
        QTest::newRow("auto with a device") << QStringLiteral("auto") << false << gpu << false;
        QTest::newRow("opengl without a device") << QStringLiteral("opengl") << false << QStringList() << false;
        QTest::newRow("opengl, any case and spaces") << QStringLiteral(" OpenGL ") << true << QStringList() << false;
        QTest::newRow("software with a device") << QStringLiteral("software") << false << gpu << true;
        QTest::newRow("unknown word chooses by the machine") << QStringLiteral("vulkan") << false << gpu << false;
        QTest::newRow("unknown word, no device") << QStringLiteral("vulkan") << false << QStringList() << true;
    }

    void choice()
    {
        QFETCH(QString, setting);
        QFETCH(bool, forced);
        QFETCH(QStringList, devices);
        QFETCH(bool, software);
        const Facts facts{setting, forced, devices};
        // The column is a bool, so a false row asserts just that the result differs from
        // Renderer::Software.
        QCOMPARE(window_renderer::choose(facts) == Renderer::Software, software);
    }

    // The setting reaches the choice from the environment.
    void settingFromEnvironment()
    {
        qputenv("VELMORA_RENDERER", "software");
        QCOMPARE(window_renderer::forThisMachine(), Renderer::Software);
        // qputenv replaces the first value, and the answer has to follow it, so a result cached by
        // the first call would fail here.
        qputenv("VELMORA_RENDERER", "opengl");
        QCOMPARE(window_renderer::forThisMachine(), Renderer::OpenGL);
        // The environment belongs to the whole process; removing the variable keeps it from
        // reaching code that runs later.
        qunsetenv("VELMORA_RENDERER");
    }
};

QTEST_GUILESS_MAIN(TestWindowRenderer)
#include "tst_window_renderer.moc"
