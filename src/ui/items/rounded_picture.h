#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QVector>
#include <QtQml/qqmlregistration.h>

class QSGTextureProvider;

// One corner of the outline: x, y in the item, u, v in the texture.
struct RoundedStripVertex
{
    float x = 0, y = 0, u = 0, v = 0;
};

// The part of a picture of pictureSize that fills an item of itemSize, cut evenly from both sides
// of the longer way (normalised to the picture: 0..1).
QRectF cropToFill(QSizeF pictureSize, QSizeF itemSize);

// A rectangle of `size` with its corners rounded to `radius` (at most half the shorter side), as
// a strip of triangles spanning it row by row; u, v map the rectangle onto textureRect.
QVector<RoundedStripVertex> roundedStrip(QSizeF size, qreal radius, QRectF textureRect, int cornerSteps = 8);

// Draws the picture of `source` (an Image: any item that provides a texture; give it opacity 0,
// as it is drawn here) cropped to fill this item, with its corners rounded to `radius`. It has
// no layer and no shader of its own: the shape is a strip of triangles textured with the
// picture's own texture, drawn with the scene's stock material.
class RoundedPicture : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit RoundedPicture(QQuickItem *parent = nullptr);

    QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

Q_SIGNALS:
    void sourceChanged();
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QPointer<QQuickItem> m_source;
    qreal m_radius = 0;
    QPointer<QSGTextureProvider> m_provider;
};
