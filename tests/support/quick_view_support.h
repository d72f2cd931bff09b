#pragma once

// Views drawn for real in a test (software scene graph, offscreen): an inline QML text shown in a
// window with context values, items found by object name through the visual tree, and pictures
// kept in the build folder's "screenshots/" for a person to look at. Header only: include it from
// a test that links Qt Quick.

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

namespace quick_test {

// The QML shown in a window of `size` on `background` (by default the root item is sized to the
// window); null (with the errors logged) when it does not load or show.
inline std::unique_ptr<QQuickView> showQml(const QByteArray &qml, const QVariantMap &context, QSize size,
                                           QColor background = QColor(0x80, 0x80, 0x80),
                                           QQuickView::ResizeMode mode = QQuickView::SizeRootObjectToView)
{
    auto view = std::make_unique<QQuickView>();
    view->setResizeMode(mode);
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    for (auto it = context.cbegin(); it != context.cend(); ++it)
        view->rootContext()->setContextProperty(it.key(), it.value());
    view->setColor(background);
    QQmlComponent component(view->engine());
    component.setData(qml, QUrl(QStringLiteral("inline.qml")));
    QObject *root = component.isError() ? nullptr : component.create();
    if (!root) {
        qWarning() << component.errors();
        return nullptr;
    }
    view->setContent(QUrl(), &component, root);
    view->resize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// The first item (breadth first) of that name, or with `skip` the one after that many others;
// with `visibleOnly` hidden items are passed over. Items a Repeater made have no QObject parent
// to search, so the visual tree is walked.
inline QQuickItem *findItem(QQuickItem *root, const QString &name, int skip = 0, bool visibleOnly = false)
{
    QList<QQuickItem *> queue{root};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        if (item->objectName() == name && (!visibleOnly || item->isVisible()) && skip-- == 0)
            return item;
        queue.append(item->childItems());
    }
    return nullptr;
}

inline void keep(QQuickWindow *window, const QString &name)
{
    const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace quick_test
