#pragma once

// Draws an MpvPlayer's frames into the Qt Quick scene through mpv's render API (OpenGL). The
// render context is created, used and freed on the scene graph's render thread, as soon as the
// item has both its player and a window; the player opens its stream only once that context exists.

#include <QPointer>
#include <memory>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include "mpv_player.h"

class MpvVideoItem : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    // The player whose frames this item shows (an MpvPlayer made for the render API).
    Q_PROPERTY(QObject *player READ player WRITE setPlayer NOTIFY playerChanged)
    // Counts frames drawn (a view or test can wait for the first one).
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    Renderer *createRenderer() const override;

    QObject *player() const;
    void setPlayer(QObject *player);
    MpvPlayer *mpvPlayer() const { return m_player; }
    int framesDrawn() const { return m_framesDrawn; }
    // From the render thread, queued: one more frame drawn.
    void noteFrameDrawn();

    // The render context, shared with the render thread's jobs and renderer (render thread only,
    // or while the interface thread waits in a synchronisation).
    struct RenderContext;
    std::shared_ptr<RenderContext> renderContext() const { return m_renderContext; }

Q_SIGNALS:
    void playerChanged();
    void framesDrawnChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void prepareRenderContext();
    void releaseUntakenContext();

    QPointer<MpvPlayer> m_player;
    int m_framesDrawn = 0;
    std::shared_ptr<RenderContext> m_renderContext;
    QPointer<QQuickWindow> m_contextWindow; // where a context was asked for ahead of the first frame
};
