#pragma once

// Draws an MpvPlayer's frames into the Qt Quick scene through mpv's render API. Where the window
// draws with OpenGL, mpv draws into the scene with it: the player's render context is created,
// used and freed on the scene graph's render thread, ahead of the item when the window is known
// (prepareRenderContext) or at the latest once the item has both its player and a window. Where
// Qt Quick's software renderer draws the window, mpv draws each frame into an image on a thread of
// its own and the item shows the newest. Either way the player opens its stream only once its
// render context exists.

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "mpv_player.h"

class MpvVideoItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The player whose frames this item shows (an MpvPlayer made for the render API).
    Q_PROPERTY(QObject *player READ player WRITE setPlayer NOTIFY playerChanged)
    // Counts frames drawn (a view or test can wait for the first one).
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);

    // Has window's render thread make player's render context now, before any item shows the
    // player (its page may still be being built), so the player can open its stream sooner.
    static void prepareRenderContext(MpvPlayer *player, QQuickWindow *window);

    QObject *player() const;
    void setPlayer(QObject *player);
    MpvPlayer *mpvPlayer() const { return m_player; }
    int framesDrawn() const { return m_framesDrawn; }
    // From the render thread, queued: one more frame drawn.
    void noteFrameDrawn();

Q_SIGNALS:
    void playerChanged();
    void framesDrawnChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &now, const QRectF &before) override;

private:
    QQuickItem *m_surface = nullptr; // draws the frames: OpenGL or software, as the window draws
    QPointer<MpvPlayer> m_player;
    int m_framesDrawn = 0;
};
