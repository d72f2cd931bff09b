#include "mpv_video_item.h"

#include "mpv_player.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickFramebufferObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QRunnable>

#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>

#include <condition_variable>
#include <new>
#include <mutex>
#include <thread>
#include <utility>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

Q_DECLARE_LOGGING_CATEGORY(lcPlayerEngine)

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

// A player's render context: made on the render thread, as early as a window lets it (a job posted
// once the player and a window are known, so the stream opens while its page is still being built)
// or at the first frame; used there by the renderer that takes it, and freed there by that renderer
// or, when none took it, by a job posted when the player goes.
struct RenderContext
{
    std::mutex itemLock;
    QPointer<QQuickItem> item; // asked to repaint at each new frame (set on the interface thread)
    std::shared_ptr<mpv_handle> handle;
    mpv_render_context *context = nullptr;
    bool failed = false;
    bool taken = false; // by a renderer (set while the interface thread waits in a synchronisation)

    void showIn(QQuickItem *shower)
    {
        const std::lock_guard<std::mutex> guard(itemLock);
        item = shower;
    }

    // Render thread, with the window's OpenGL context current.
    bool make(std::shared_ptr<mpv_handle> player, MpvPlayer *owner)
    {
        if (context)
            return true;
        if (failed || !player)
            return false;
        mpv_opengl_init_params gl{&procAddress, nullptr};
        int advanced = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&context, player.get(), params) < 0) {
            context = nullptr;
            failed = true;
            return false;
        }
        handle = std::move(player);
        // Each new frame asks the item for a repaint on the interface thread.
        mpv_render_context_set_update_callback(context, [](void *data) {
            auto *self = static_cast<RenderContext *>(data);
            QPointer<QQuickItem> copy;
            {
                const std::lock_guard<std::mutex> guard(self->itemLock);
                copy = self->item;
            }
            QMetaObject::invokeMethod(qApp, [copy] {
                if (copy)
                    copy->update();
            }, Qt::QueuedConnection);
        }, this);
        if (owner)
            owner->renderContextReady();
        return true;
    }

    // Render thread.
    void free()
    {
        if (context)
            mpv_render_context_free(context);
        context = nullptr;
        handle.reset(); // the handle goes after its render context
    }
};

// What a player keeps for the video items that show it: its render context, and the window whose
// render thread was asked to make it ahead.
struct PlayerVideoState
{
    std::shared_ptr<RenderContext> context = std::make_shared<RenderContext>();
    QPointer<QQuickWindow> window;

    ~PlayerVideoState()
    {
        if (window && !context->taken)
            window->scheduleRenderJob(QRunnable::create([context = context] { context->free(); }), QQuickWindow::NoStage);
    }
};

// What the player keeps for its video items, made on first use: a PlayerVideoState with OpenGL, a
// SoftwareVideo under the software renderer (the renderer is one for the whole process).
template<typename State>
std::shared_ptr<State> outputStateOf(MpvPlayer *player)
{
    auto state = std::static_pointer_cast<State>(player->videoOutputState());
    if (!state) {
        state = std::make_shared<State>();
        player->setVideoOutputState(state);
    }
    return state;
}

std::shared_ptr<PlayerVideoState> videoStateOf(MpvPlayer *player)
{
    return outputStateOf<PlayerVideoState>(player);
}

// Where the window draws with OpenGL: the player's frames are drawn by mpv into this item's
// framebuffer on the render thread.
class GlVideoSurface : public QQuickFramebufferObject
{
public:
    explicit GlVideoSurface(MpvVideoItem *owner) : QQuickFramebufferObject(owner), m_owner(owner)
    {
        setMirrorVertically(false);
    }
    Renderer *createRenderer() const override;
    MpvVideoItem *owner() const { return m_owner; }

private:
    MpvVideoItem *m_owner;
};

// Lives on the render thread: draws with its player's render context and frees it there.
class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MpvRenderer(const GlVideoSurface *item) : m_item(const_cast<GlVideoSurface *>(item)) {}

    ~MpvRenderer() override
    {
        if (m_context)
            m_context->free();
    }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        return new QOpenGLFramebufferObject(size, format);
    }

    // The interface thread is blocked here: the item and the player may be read.
    void synchronize(QQuickFramebufferObject *) override
    {
        m_window = m_item->window();
        MpvPlayer *shown = m_item->owner()->mpvPlayer();
        if (!m_handle && shown) {
            m_player = shown;
            m_handle = m_player->handle();
            m_context = videoStateOf(m_player)->context;
            m_context->taken = true;
        }
        if (m_player && m_player == shown)
            m_stream = m_player->streamSerial();
    }

    void render() override
    {
        if (!m_handle || !m_context->make(m_handle, m_player))
            return;
        mpv_render_context *context = m_context->context;
        // A picture of a stream whose first one is still to come (mpv marks the first picture
        // shown while paused as a redraw: any picture counts).
        mpv_render_frame_info next{};
        mpv_render_param info{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next};
        const bool firstOfStream = m_stream != m_shownStream && mpv_render_context_get_info(context, info) >= 0
            && (next.flags & MPV_RENDER_FRAME_INFO_PRESENT);
        QOpenGLFramebufferObject *target = framebufferObject();
        mpv_opengl_fbo fbo{static_cast<int>(target->handle()), target->width(), target->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(context, params);
        QQuickOpenGLUtils::resetOpenGLState();
        if (firstOfStream) {
            m_shownStream = m_stream;
            // Said once the window has put the frame on screen (bench_first_frame waits for it).
            if (m_window)
                m_window->scheduleRenderJob(QRunnable::create([] { qCDebug(lcPlayerEngine) << "First video frame shown"; }),
                                            QQuickWindow::AfterSwapStage);
        }
        QPointer<MpvVideoItem> item(m_item->owner());
        QMetaObject::invokeMethod(qApp, [item] {
            if (item)
                item->noteFrameDrawn();
        }, Qt::QueuedConnection);
    }

private:
    GlVideoSurface *m_item;
    std::shared_ptr<RenderContext> m_context;
    QPointer<MpvPlayer> m_player;
    QQuickWindow *m_window = nullptr;
    int m_stream = 0;      // the player's stream at the last synchronisation
    int m_shownStream = 0; // the last stream whose first frame was drawn
    std::shared_ptr<mpv_handle> m_handle;
};

QQuickFramebufferObject::Renderer *GlVideoSurface::createRenderer() const
{
    return new MpvRenderer(this);
}

// Where the window is drawn by Qt Quick's software renderer: mpv draws each frame into an image in
// main memory on a thread of its own (scaling and colour conversion are work of some milliseconds
// a frame, which the interface thread, which draws this window, should not wait for); the newest
// image is handed to the item, which shows it.
class SoftwareVideo
{
public:
    ~SoftwareVideo() { stop(); }

    // Interface thread: the item frames are handed to (the newest is kept until it takes it).
    void showIn(QQuickItem *surface)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_surface = surface;
    }

    // Interface thread: the size frames are drawn at (device pixels); a new size redraws.
    void setTargetSize(QSize size)
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (m_target == size)
                return;
            m_target = size;
            m_dirty = true;
        }
        m_wake.notify_one();
    }

    // Interface thread: makes the render context (once) and starts the drawing thread.
    bool make(std::shared_ptr<mpv_handle> player, MpvPlayer *owner)
    {
        if (m_context)
            return true;
        if (m_failed || !player)
            return false;
        int advanced = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
                                     {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&m_context, player.get(), params) < 0) {
            m_context = nullptr;
            m_failed = true;
            return false;
        }
        m_handle = std::move(player);
        mpv_render_context_set_update_callback(m_context, [](void *data) {
            auto *self = static_cast<SoftwareVideo *>(data);
            {
                const std::lock_guard<std::mutex> guard(self->m_lock);
                self->m_dirty = true;
            }
            self->m_wake.notify_one();
        }, this);
        m_thread = std::thread([this] { run(); });
        if (owner)
            owner->renderContextReady();
        return true;
    }

    // Interface thread: the newest frame drawn, once; a null image when there is none.
    QImage takeFrame(bool *firstPicture)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_posted = false;
        *firstPicture = m_framePresents;
        m_framePresents = false;
        return std::exchange(m_frame, QImage());
    }

private:
    void stop()
    {
        if (!m_context)
            return;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
        mpv_render_context_free(m_context);
        m_context = nullptr;
        m_handle.reset(); // the handle goes after its render context
    }

    // An image mpv can draw into at full speed: rows and start on 64-byte boundaries.
    static QImage alignedImage(QSize size)
    {
        constexpr std::align_val_t kAlignment{64};
        const qsizetype stride = (qsizetype(size.width()) * 4 + 63) / 64 * 64;
        void *data = ::operator new(size_t(stride) * size_t(size.height()), kAlignment, std::nothrow);
        if (!data)
            return {};
        return QImage(static_cast<uchar *>(data), size.width(), size.height(), stride, QImage::Format_RGBX8888,
                      [](void *memory) { ::operator delete(memory, kAlignment); }, data);
    }

    // The drawing thread.
    void run()
    {
        QSize drawn;
        for (;;) {
            QSize size;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_wake.wait(lock, [this] { return m_stopping || m_dirty; });
                if (m_stopping)
                    return;
                m_dirty = false;
                size = m_target;
            }
            const uint64_t flags = mpv_render_context_update(m_context);
            if ((!(flags & MPV_RENDER_UPDATE_FRAME) && size == drawn) || size.isEmpty())
                continue;
            mpv_render_frame_info next{};
            mpv_render_param info{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next};
            const bool presents = mpv_render_context_get_info(m_context, info) >= 0
                && (next.flags & MPV_RENDER_FRAME_INFO_PRESENT);
            QImage image = alignedImage(size);
            if (image.isNull())
                continue;
            int dimensions[2] = {size.width(), size.height()};
            size_t stride = size_t(image.bytesPerLine());
            char format[] = "rgb0";
            mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, dimensions},
                                         {MPV_RENDER_PARAM_SW_FORMAT, format},
                                         {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                         {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            if (mpv_render_context_render(m_context, params) < 0)
                continue;
            drawn = size;
            QPointer<QQuickItem> surface;
            bool post = false;
            {
                const std::lock_guard<std::mutex> guard(m_lock);
                m_frame = std::move(image);
                m_framePresents = m_framePresents || presents;
                surface = m_surface;
                post = !std::exchange(m_posted, true);
            }
            // One hand-over waits at a time: a slow interface thread gets the newest frame.
            if (post)
                QMetaObject::invokeMethod(qApp, [surface] {
                    if (surface)
                        surface->update();
                }, Qt::QueuedConnection);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_dirty = false;
    bool m_stopping = false;
    bool m_posted = false;
    bool m_framePresents = false;
    QSize m_target;
    QImage m_frame;
    QPointer<QQuickItem> m_surface;
    mpv_render_context *m_context = nullptr;
    bool m_failed = false;
    std::shared_ptr<mpv_handle> m_handle;
    std::thread m_thread;
};

std::shared_ptr<SoftwareVideo> softwareVideoOf(MpvPlayer *player)
{
    return outputStateOf<SoftwareVideo>(player);
}

// Chosen for the whole process before its first window (QQuickWindow::setGraphicsApi).
bool drawnBySoftware()
{
    return QQuickWindow::sceneGraphBackend() == QLatin1String("software");
}

// Holds the frame's texture: the image node shows it, and it goes when the next frame's comes.
class FrameNode : public QSGNode
{
public:
    std::unique_ptr<QSGTexture> texture;
    QSGImageNode *image = nullptr;
};

class SoftwareVideoSurface : public QQuickItem
{
public:
    explicit SoftwareVideoSurface(MpvVideoItem *owner) : QQuickItem(owner), m_owner(owner)
    {
        setFlag(ItemHasContents);
    }

    void show(std::shared_ptr<SoftwareVideo> video)
    {
        m_video = std::move(video);
        m_frame = QImage();
        if (m_video) {
            m_video->showIn(this);
            m_video->setTargetSize(targetSize());
        }
        update();
    }

protected:
    void geometryChange(const QRectF &now, const QRectF &before) override
    {
        QQuickItem::geometryChange(now, before);
        if (m_video)
            m_video->setTargetSize(targetSize());
        update();
    }

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        bool firstPicture = false;
        QImage next = m_video ? m_video->takeFrame(&firstPicture) : QImage();
        const bool fresh = !next.isNull();
        if (fresh)
            m_frame = std::move(next);
        auto *node = static_cast<FrameNode *>(old);
        if (m_frame.isNull() || width() <= 0 || height() <= 0) {
            delete node;
            return nullptr;
        }
        if (!node) {
            node = new FrameNode;
            node->image = window()->createImageNode();
            node->image->setOwnsTexture(false);
            node->image->setFiltering(QSGTexture::Linear);
            node->appendChildNode(node->image);
        }
        if (fresh || !node->texture) {
            std::unique_ptr<QSGTexture> texture(window()->createTextureFromImage(m_frame));
            node->image->setTexture(texture.get());
            node->texture = std::move(texture);
        }
        node->image->setRect(boundingRect());
        if (fresh)
            noteFrame(firstPicture);
        return node;
    }

private:
    QSize targetSize() const
    {
        const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        return QSize(qMax(0, qRound(width() * ratio)), qMax(0, qRound(height() * ratio)));
    }

    void noteFrame(bool firstPicture)
    {
        MpvPlayer *player = m_owner->mpvPlayer();
        const int stream = player ? player->streamSerial() : 0;
        if (firstPicture && stream != m_shownStream && window()) {
            m_shownStream = stream;
            // Said once the window has put the frame on screen (bench_first_frame waits for it).
            auto *connection = new QMetaObject::Connection;
            *connection = QObject::connect(window(), &QQuickWindow::frameSwapped, window(), [connection] {
                QObject::disconnect(*connection);
                delete connection;
                qCDebug(lcPlayerEngine) << "First video frame shown";
            }, Qt::QueuedConnection);
        }
        QPointer<MpvVideoItem> item(m_owner);
        QMetaObject::invokeMethod(qApp, [item] {
            if (item)
                item->noteFrameDrawn();
        }, Qt::QueuedConnection);
    }

    MpvVideoItem *m_owner;
    std::shared_ptr<SoftwareVideo> m_video;
    QImage m_frame;
    int m_shownStream = 0;
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem *parent) : QQuickItem(parent)
{
    if (drawnBySoftware())
        m_surface = new SoftwareVideoSurface(this);
    else
        m_surface = new GlVideoSurface(this);
}

void MpvVideoItem::prepareRenderContext(MpvPlayer *player, QQuickWindow *window)
{
    if (!player || !window || !player->handle())
        return;
    if (drawnBySoftware()) {
        softwareVideoOf(player)->make(player->handle(), player);
        return;
    }
    const auto state = videoStateOf(player);
    if (state->window)
        return;
    state->window = window;
    // Run by the render thread at once when it is idle.
    window->scheduleRenderJob(QRunnable::create([context = state->context, handle = player->handle(),
                                                 owner = QPointer<MpvPlayer>(player)] { context->make(handle, owner); }),
                              QQuickWindow::NoStage);
}

void MpvVideoItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange && value.window)
        prepareRenderContext(m_player, value.window);
}

void MpvVideoItem::geometryChange(const QRectF &now, const QRectF &before)
{
    QQuickItem::geometryChange(now, before);
    m_surface->setSize(now.size());
}

QObject *MpvVideoItem::player() const
{
    return m_player;
}

void MpvVideoItem::setPlayer(QObject *player)
{
    auto *mpv = qobject_cast<MpvPlayer *>(player);
    if (mpv == m_player)
        return;
    m_player = mpv;
    if (drawnBySoftware()) {
        static_cast<SoftwareVideoSurface *>(m_surface)->show(mpv ? softwareVideoOf(mpv) : nullptr);
    } else if (mpv) {
        videoStateOf(mpv)->context->showIn(m_surface);
    }
    Q_EMIT playerChanged();
    prepareRenderContext(mpv, window());
    m_surface->update();
}

void MpvVideoItem::noteFrameDrawn()
{
    ++m_framesDrawn;
    Q_EMIT framesDrawnChanged();
}
