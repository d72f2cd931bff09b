#include "bootstrap.h"
#include "qr_image_provider.h"
#include "desktop_window.h"
#include "fonts.h"
#include "platform/secure_store.h"
#include "common/logging.h"
#include "frame_log.h"
#include "memory_release.h"
#include "navigation/router_model.h"
#include "common/service_locator.h"
#include "config/app_config.h"
#include "platform/single_instance.h"
#include "platform/window_renderer.h"
#include "splash/splash_state.h"
#include "state/image_cache.h"
#include "state/snackbar_controller.h"
#include "state/view_types.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QCoroTask>
#include <QSGRendererInterface>
#include <clocale>

Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ScreensPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PlayerPlugin)

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    // OpenGL where the machine has a graphics device (the player draws into the scene with it),
    // Qt Quick's own software renderer where OpenGL would be drawn by the processor.
    QQuickWindow::setGraphicsApi(window_renderer::forThisMachine() == window_renderer::Renderer::Software
                                     ? QSGRendererInterface::Software
                                     : QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // Debug lines of our own categories only when asked for (QT_LOGGING_RULES).
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=false"));
    // libmpv refuses to start under a locale whose decimal point is not ".".
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerApplicationFonts();
    KeychainSecureStore::prepare();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QCoreApplication::setApplicationVersion(QString::fromLatin1(config::kVersion));
    qmlRegisterSingletonInstance("Velmora.Core", 1, 0, "Snackbar", &SnackbarController::instance());
    registerSharedViewTypes();
    qmlRegisterUncreatableMetaObject(SplashState::staticMetaObject, "Velmora.Core", 1, 0, "SplashState", QString());
    qmlRegisterUncreatableMetaObject(UpdateDownloadState::staticMetaObject, "Velmora.Core", 1, 0, "UpdateDownloadState", QString());

    // One running instance: a second start hands its link to the first and ends.
    const QStringList links = SingleInstance::linksFromArguments(app.arguments().mid(1));
    SingleInstance single;
    if (QCoro::waitFor(single.handOver(links)) == SingleInstance::HandOver::Forwarded)
        return 0;

    int code = 0;
    {
        RouterModel router;
        router.start();
        BootstrapController bootstrap(&router, &single, links.value(0));
        // Every picture the views load goes through one size-bounded disk cache.
        ImageCacheFactory images;
        QQmlApplicationEngine engine;
        engine.setNetworkAccessManagerFactory(&images);
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.addImageProvider(QStringLiteral("qr"), new QrImageProvider);
        engine.setInitialProperties({{QStringLiteral("bootstrap"), QVariant::fromValue(static_cast<QObject *>(&bootstrap))}});
        qCDebug(lcUi) << "Loading the window";
        engine.load(QUrl(QStringLiteral("qrc:/Velmora/qml/Main.qml")));
        qCDebug(lcUi) << "Window loaded";
        auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        if (!window)
            return 1; // the window could not be made
        initDesktopWindow(window);
        keepPicturesAsTexturesOnly(window);
        installFrameLog(window);
        releaseMemoryAfterPagesClose(&router, window, &engine);
        QObject::connect(&single, &SingleInstance::activationRequested, window, [window] {
            ensureDesktopWindowVisible(window);
            window->raise();
        });
        bootstrap.start(window);
        code = app.exec();
    }
    // The registry's services (database connection, network, state holders) end while the
    // application object still exists, after the window that used them.
    locator().reset();
    return code;
}
