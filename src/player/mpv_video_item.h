#pragma once

// Draws an MpvPlayer's frames into the Qt Quick scene through mpv's render API (OpenGL). The
// render context is created, used and freed on the scene graph's render thread; the player opens
// its stream only once that context exists.

#include <QPointer>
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

    Renderer *createRenderer() const override;

    QObject *player() const;
    void setPlayer(QObject *player);
    MpvPlayer *mpvPlayer() const { return m_player; }
    int framesDrawn() const { return m_framesDrawn; }
    // From the render thread, queued: one more frame drawn.
    void noteFrameDrawn();

Q_SIGNALS:
    void playerChanged();
    void framesDrawnChanged();

private:
    QPointer<MpvPlayer> m_player;
    int m_framesDrawn = 0;
};
