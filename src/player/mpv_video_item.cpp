#include "mpv_video_item.h"

#include "mpv_player.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QRunnable>

#include <mpv/client.h>
#include <mpv/render_gl.h>

Q_DECLARE_LOGGING_CATEGORY(lcPlayerEngine)

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

// Lives on the render thread: owns the render context and frees it there.
class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MpvRenderer(const MpvVideoItem *item) : m_item(const_cast<MpvVideoItem *>(item)) {}

    ~MpvRenderer() override
    {
        if (m_context)
            mpv_render_context_free(m_context);
        m_context = nullptr;
        m_handle.reset(); // the handle goes after its render context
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
        }
        if (m_player && m_player == m_item->mpvPlayer())
            m_stream = m_player->streamSerial();
    }

    void render() override
    {
        if (!m_handle)
            return;
        if (!m_context && !createContext())
            return;
        // A picture of a stream whose first one is still to come (mpv marks the first picture
        // shown while paused as a redraw: any picture counts).
        mpv_render_frame_info next{};
        mpv_render_param info{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next};
        const bool firstOfStream = m_stream != m_shownStream && mpv_render_context_get_info(m_context, info) >= 0
            && (next.flags & MPV_RENDER_FRAME_INFO_PRESENT);
        QOpenGLFramebufferObject *target = framebufferObject();
        mpv_opengl_fbo fbo{static_cast<int>(target->handle()), target->width(), target->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_context, params);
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
    bool createContext()
    {
        mpv_opengl_init_params gl{&procAddress, nullptr};
        int advanced = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&m_context, m_handle.get(), params) < 0) {
            m_context = nullptr;
            m_handle.reset();
            return false;
        }
        // Each new frame asks the item for a repaint on the interface thread.
        mpv_render_context_set_update_callback(m_context, [](void *data) {
            auto *item = static_cast<QPointer<MpvVideoItem> *>(data);
            QPointer<MpvVideoItem> copy = *item;
            QMetaObject::invokeMethod(qApp, [copy] {
                if (copy)
                    copy->update();
            }, Qt::QueuedConnection);
        }, &m_itemRef);
        if (m_player)
            m_player->renderContextReady();
        return true;
    }

    MpvVideoItem *m_item;
    QPointer<MpvVideoItem> m_itemRef{m_item};
    QPointer<MpvPlayer> m_player;
    QQuickWindow *m_window = nullptr;
    int m_stream = 0;      // the player's stream at the last synchronisation
    int m_shownStream = 0; // the last stream whose first frame was drawn
    std::shared_ptr<mpv_handle> m_handle;
    mpv_render_context *m_context = nullptr;
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem *parent) : QQuickFramebufferObject(parent)
{
    setMirrorVertically(false);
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
    Q_EMIT playerChanged();
    update();
}

void MpvVideoItem::noteFrameDrawn()
{
    ++m_framesDrawn;
    Q_EMIT framesDrawnChanged();
}
