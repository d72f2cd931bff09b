#include "memory_release.h"

#include "common/logging.h"
#include "navigation/router_model.h"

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

void releaseMemoryAfterPagesClose(RouterModel *router)
{
#if defined(__GLIBC__)
    auto *later = new QTimer(router);
    later->setSingleShot(true);
    later->setInterval(3000);
    QObject::connect(later, &QTimer::timeout, [] {
        malloc_trim(0);
        if (lcUi().isDebugEnabled()) {
            const struct mallinfo2 heap = mallinfo2();
            qCDebug(lcUi).nospace() << "Heap after release: in use " << heap.uordblks / 1024 << " kB, free "
                                    << heap.fordblks / 1024 << " kB, large blocks " << heap.hblkhd / 1024 << " kB";
        }
    });
    QObject::connect(router, &RouterModel::pageRemoved, later, qOverload<>(&QTimer::start));
#else
    Q_UNUSED(router);
#endif
}
