#include "mpv_video_item.h"

#include "mpv_player.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QRunnable>

#include <mutex>

#include <mpv/client.h>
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

std::shared_ptr<PlayerVideoState> videoStateOf(MpvPlayer *player)
{
    auto state = std::static_pointer_cast<PlayerVideoState>(player->videoOutputState());
    if (!state) {
        state = std::make_shared<PlayerVideoState>();
        player->setVideoOutputState(state);
    }
    return state;
}

// Lives on the render thread: draws with its player's render context and frees it there.
class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MpvRenderer(const MpvVideoItem *item) : m_item(const_cast<MpvVideoItem *>(item)) {}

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
        if (!m_handle && m_item->mpvPlayer()) {
            m_player = m_item->mpvPlayer();
            m_handle = m_player->handle();
            m_context = videoStateOf(m_player)->context;
            m_context->taken = true;
        }
        if (m_player && m_player == m_item->mpvPlayer())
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
        QPointer<MpvVideoItem> item(m_item);
        QMetaObject::invokeMethod(qApp, [item] {
            if (item)
                item->noteFrameDrawn();
        }, Qt::QueuedConnection);
    }

private:
    MpvVideoItem *m_item;
    std::shared_ptr<RenderContext> m_context;
    QPointer<MpvPlayer> m_player;
    QQuickWindow *m_window = nullptr;
    int m_stream = 0;      // the player's stream at the last synchronisation
    int m_shownStream = 0; // the last stream whose first frame was drawn
    std::shared_ptr<mpv_handle> m_handle;
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem *parent) : QQuickFramebufferObject(parent)
{
    setMirrorVertically(false);
}

void MpvVideoItem::prepareRenderContext(MpvPlayer *player, QQuickWindow *window)
{
    if (!player || !window || !player->handle())
        return;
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
    QQuickFramebufferObject::itemChange(change, value);
    if (change == ItemSceneChange && value.window)
        prepareRenderContext(m_player, value.window);
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    return new MpvRenderer(this);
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
    if (mpv)
        videoStateOf(mpv)->context->showIn(this);
    Q_EMIT playerChanged();
    prepareRenderContext(mpv, window());
    update();
}

void MpvVideoItem::noteFrameDrawn()
{
    ++m_framesDrawn;
    Q_EMIT framesDrawnChanged();
}
