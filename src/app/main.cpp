#include "bootstrap.h"
#include "desktop_window.h"
#include "fonts.h"
#include "ui/snackbar_controller.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <clocale>

Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    // The player renders through OpenGL into the scene; the window must be created for it.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // Debug lines of our own categories only when asked for (QT_LOGGING_RULES).
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=false"));
    // libmpv refuses to start under a locale whose decimal point is not ".".
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerApplicationFonts();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    qmlRegisterSingletonInstance("Velmora.Core", 1, 0, "Snackbar", &SnackbarController::instance());

    BootstrapController bootstrap;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("bootstrap"), QVariant::fromValue(static_cast<QObject *>(&bootstrap))}});
    engine.load(QUrl(QStringLiteral("qrc:/Velmora/qml/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    initDesktopWindow(window);
    bootstrap.start(window);
    return app.exec();
}
