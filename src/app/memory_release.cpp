#include "memory_release.h"

#include "common/logging.h"
#include "navigation/release_after_pages_close.h"
#include "navigation/router_model.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepLargeBlocksReturnable()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void keepPicturesAsTexturesOnly(QQuickWindow *window)
{
    if (!qEnvironmentVariableIsSet("QSG_TRANSIENT_IMAGES"))
        qputenv("QSG_TRANSIENT_IMAGES", "1");
    if (window) {
        window->setPersistentSceneGraph(true);
        window->setPersistentGraphics(true);
    }
}

void releaseMemoryAfterPagesClose(RouterModel *router, QQuickWindow *window, QQmlEngine *engine)
{
    auto release = [window = QPointer(window), engine = QPointer(engine)] {
        // The closed pages' script objects, then what the renderer keeps for reuse.
        if (engine)
            engine->collectGarbage();
        if (window) {
            window->releaseResources();
            // The renderer builds again what the page draws now, while nothing moves, rather
            // than in the frame of the person's next step.
            window->update();
        }
#if defined(__GLIBC__)
        // Once the objects the collection let go of have been deleted (deferred deletes run when
        // control is back in the event loop), the free parts of the heaps go back.
        QTimer::singleShot(kTrimAfterReleaseMs, [] {
            malloc_trim(0);
            if (lcUi().isDebugEnabled()) {
                const struct mallinfo2 heap = mallinfo2();
                qCDebug(lcUi).nospace() << "Heap after release: in use " << heap.uordblks / 1024 << " kB, free "
                                        << heap.fordblks / 1024 << " kB, large blocks " << heap.hblkhd / 1024 << " kB";
            }
        });
#endif
    };
    auto *when = new ReleaseAfterPagesClose(router, release, kQuietAfterPagesCloseMs, kStillBeforeReleaseMs, router);
    if (window) // frames may come from the render thread: noted on this one
        QObject::connect(window, &QQuickWindow::frameSwapped, when, &ReleaseAfterPagesClose::noteFrame, Qt::QueuedConnection);
}
