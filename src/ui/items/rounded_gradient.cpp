/*
 * Paints a rounded rectangle with a two-colour diagonal gradient into the Qt Quick scene graph.
 * The setters store a value and call update(), which leads the scene graph to call
 * updatePaintNode. There a hardware renderer gets the triangle strip from roundedStrip, each
 * vertex coloured through diagonalPosition and premultipliedMix, while the software renderer gets
 * a painted image. The strip's node is kept and refilled between calls; the image node is rebuilt
 * each time.
 */
#include "rounded_gradient.h"

#include "rounded_picture.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>
#include <QtMath>
#include <algorithm>

// Dot product of the point with the diagonal, divided by the diagonal's squared length. For a 100
// by 50 size the divisor is 12500, so the top-right corner (100, 0) gives 10000 / 12500 = 0.8 and
// the bottom-left (0, 50) gives 0.2.
qreal diagonalPosition(QSizeF size, QPointF point)
{
    const qreal length = size.width() * size.width() + size.height() * size.height();
    if (length <= 0)
        return 0;
    return std::clamp((point.x() * size.width() + point.y() * size.height()) / length, 0.0, 1.0);
}

// Each channel is weighted by its own colour's alpha before mixing, so a transparent end adds no
// tint: halfway from opaque red to transparent blue gives red 0.5, blue 0, alpha 0.5. The returned
// QColor holds premultiplied channels and must not be multiplied by alpha again.
QColor premultipliedMix(const QColor &from, const QColor &to, qreal position)
{
    const qreal t = std::clamp(position, 0.0, 1.0);
    const auto mix = [t](qreal a, qreal b) { return a + (b - a) * t; };
    const qreal alpha = mix(from.alphaF(), to.alphaF());
    return QColor::fromRgbF(float(mix(from.redF() * from.alphaF(), to.redF() * to.alphaF())),
                            float(mix(from.greenF() * from.alphaF(), to.greenF() * to.alphaF())),
                            float(mix(from.blueF() * from.alphaF(), to.blueF() * to.alphaF())), float(alpha));
}

RoundedGradient::RoundedGradient(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void RoundedGradient::setFrom(const QColor &colour)
{
    if (m_from == colour)
        return;
    m_from = colour;
    update();
    Q_EMIT fromChanged();
}

void RoundedGradient::setTo(const QColor &colour)
{
    if (m_to == colour)
        return;
    m_to = colour;
    update();
    Q_EMIT toChanged();
}

void RoundedGradient::setRadius(qreal radius)
{
    // The comparison is relative, so going from 0 to another radius, however small, counts as a
    // change.
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    update();
    Q_EMIT radiusChanged();
}

QSGNode *RoundedGradient::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    // Qt Quick's software renderer draws no geometry of ours: there the same shape is painted
    // into a picture of the item's size, made again when the item changes.
    if (window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        delete old;
        const qreal ratio = window()->effectiveDevicePixelRatio();
        // Rounded up so a fractional size keeps its last pixels: 10.5 at ratio 1.5 is 15.75, hence
        // 16.
        QImage picture(QSize(qCeil(width() * ratio), qCeil(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, m_from);
        gradient.setColorAt(1, m_to);
        QPainterPath outline;
        const qreal r = std::clamp(m_radius, 0.0, std::min(width(), height()) / 2);
        outline.addRoundedRect(QRectF(0, 0, width(), height()), r, r);
        painter.fillPath(outline, gradient);
        painter.end();
        QSGImageNode *image = window()->createImageNode();
        image->setTexture(window()->createTextureFromImage(picture));
        // The texture is made for this node alone, so the node has to free it; otherwise each
        // repaint would leak one.
        image->setOwnsTexture(true);
        image->setRect(boundingRect());
        image->setFiltering(QSGTexture::Linear);
        return image;
    }
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    const QVector<RoundedStripVertex> strip = roundedStrip(size(), m_radius, QRectF(0, 0, 1, 1));
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(strip.size());
    QSGGeometry::ColoredPoint2D *points = geometry->vertexDataAsColoredPoint2D();
    for (int i = 0; i < strip.size(); ++i) {
        const QColor c = premultipliedMix(m_from, m_to, diagonalPosition(size(), QPointF(strip[i].x, strip[i].y)));
        points[i].set(strip[i].x, strip[i].y, uchar(c.red()), uchar(c.green()), uchar(c.blue()), uchar(c.alpha()));
    }
    // The vertices were rewritten in place, which the renderer learns only through this flag.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
