/*
 * Draws another item's texture cropped to fill this item, with rounded corners where the renderer
 * takes custom geometry. updatePaintNode follows the source's texture provider, turns the crop
 * from cropToFill into texture coordinates and has roundedStrip build the vertices, which it
 * copies into a reused node. A change of source, radius or texture schedules an update, and the
 * whole strip is computed again. With no texture or no area the node is dropped until a later
 * update. roundedStrip also serves the gradient item, which ignores its u and v.
 */
#include "rounded_picture.h"

#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QQuickWindow>
#include <QSGTexture>
#include <QSGTextureMaterial>
#include <QSGTextureProvider>
#include <QtMath>
#include <algorithm>

// The larger of the two ratios is the scale at which the picture covers the item. A 200 by 100
// picture in a 100 by 100 item has ratios 0.5 and 1, so the scale is 1, w is 100 / 200 = 0.5 and h
// is 1: the result is (0.25, 0, 0.5, 1), the middle half.
QRectF cropToFill(QSizeF pictureSize, QSizeF itemSize)
{
    // An empty size would lead to a division by zero below, so the whole picture is returned
    // instead.
    if (pictureSize.isEmpty() || itemSize.isEmpty())
        return {0, 0, 1, 1};
    const qreal scale = std::max(itemSize.width() / pictureSize.width(), itemSize.height() / pictureSize.height());
    // The way that fits exactly should give 1; the cap stops rounding from pushing it past the
    // picture's edge.
    const qreal w = std::min(1.0, itemSize.width() / (pictureSize.width() * scale));
    const qreal h = std::min(1.0, itemSize.height() / (pictureSize.height() * scale));
    return {(1 - w) / 2, (1 - h) / 2, w, h};
}

// Yields 2 * (steps + 1) rows of two vertices: 36 vertices for the default 8 steps, or 4 for a
// plain rectangle when the radius is 0. An empty size yields an empty strip.
QVector<RoundedStripVertex> roundedStrip(QSizeF size, qreal radius, QRectF textureRect, int cornerSteps)
{
    QVector<RoundedStripVertex> strip;
    if (size.isEmpty())
        return strip;
    // A radius of 50 on a 100 by 40 item becomes 20. Beyond half the shorter side the corner arcs
    // would overlap and the rows would no longer run downwards.
    const qreal r = std::clamp(radius, 0.0, std::min(size.width(), size.height()) / 2);
    const int steps = r > 0 ? std::max(1, cornerSteps) : 0;
    // Rows: down the top corners' arc, then down the bottom corners' arc (a row where both meet
    // is kept twice, which draws nothing between them).
    QVector<std::pair<qreal, qreal>> rows; // y, inset from each side
    // The angle runs from the corner's vertical side (0) to its horizontal side (90°).
    for (int i = steps; i >= 0; --i) {
        // The first row is at y = 0 with inset r, the last at y = r with inset 0. With no steps
        // the angle is fixed at 0, which avoids dividing by zero.
        const qreal angle = steps ? (M_PI / 2) * i / steps : 0;
        rows.append({r - r * std::sin(angle), r - r * std::cos(angle)});
    }
    for (int i = 0; i <= steps; ++i) {
        const qreal angle = steps ? (M_PI / 2) * i / steps : 0;
        rows.append({size.height() - r + r * std::sin(angle), r - r * std::cos(angle)});
    }
    strip.reserve(rows.size() * 2);
    const auto vertex = [&](qreal x, qreal y) {
        return RoundedStripVertex{float(x), float(y), float(textureRect.x() + textureRect.width() * x / size.width()),
                                  float(textureRect.y() + textureRect.height() * y / size.height())};
    };
    // Left then right in every row, the zigzag order a triangle strip needs to fill the space
    // between neighbouring rows.
    for (const auto &[y, inset] : rows) {
        strip.append(vertex(inset, y));
        strip.append(vertex(size.width() - inset, y));
    }
    return strip;
}

RoundedPicture::RoundedPicture(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void RoundedPicture::setSource(QQuickItem *source)
{
    if (m_source == source)
        return;
    m_source = source;
    update();
    Q_EMIT sourceChanged();
}

void RoundedPicture::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    update();
    Q_EMIT radiusChanged();
}

QSGNode *RoundedPicture::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGGeometryNode *>(old);
    QSGTextureProvider *provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    // Signals are rewired only when the provider changes, so repeated calls add no duplicate
    // connections, and a former provider no longer triggers updates. The queued connection runs
    // update() in this item's thread.
    if (provider != m_provider) {
        if (m_provider)
            disconnect(m_provider, nullptr, this, nullptr);
        m_provider = provider;
        // The picture's texture is made and replaced on the render thread.
        if (provider)
            connect(provider, &QSGTextureProvider::textureChanged, this, &QQuickItem::update, Qt::QueuedConnection);
    }
    // A source still loading has no texture yet; the connection above brings another call once it
    // does.
    QSGTexture *texture = provider ? provider->texture() : nullptr;
    if (!texture || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    // Qt Quick's software renderer draws no geometry of ours: there the picture is drawn whole,
    // cropped the same way, with square corners.
    if (window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto *image = static_cast<QSGImageNode *>(old);
        if (!image) {
            image = window()->createImageNode();
            image->setFiltering(QSGTexture::Linear);
        }
        // The texture belongs to the provider, so the image node is not given ownership, unlike in
        // the gradient item.
        image->setTexture(texture);
        image->setRect(boundingRect());
        // This node takes its source rectangle in pixels: a crop x of 0.25 in a picture 200 wide
        // becomes 50.
        const QRectF crop = cropToFill(texture->textureSize(), size());
        const QSizeF pixels = texture->textureSize();
        image->setSourceRect(QRectF(crop.x() * pixels.width(), crop.y() * pixels.height(), crop.width() * pixels.width(),
                                    crop.height() * pixels.height()));
        return image;
    }
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGTextureMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    auto *material = static_cast<QSGTextureMaterial *>(node->material());
    material->setTexture(texture);
    material->setFiltering(QSGTexture::Linear);
    // The texture may occupy only part of a shared atlas, so the crop is scaled into that part.
    // With an atlas x of 0.5 and width of 0.25, a crop x of 0.25 lands at 0.5 + 0.25 * 0.25 =
    // 0.5625. Using the crop directly would show neighbouring pictures.
    const QRectF atlas = texture->normalizedTextureSubRect();
    const QRectF crop = cropToFill(texture->textureSize(), size());
    const QRectF part(atlas.x() + crop.x() * atlas.width(), atlas.y() + crop.y() * atlas.height(),
                      crop.width() * atlas.width(), crop.height() * atlas.height());
    const QVector<RoundedStripVertex> strip = roundedStrip(size(), m_radius, part);
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(strip.size());
    QSGGeometry::TexturedPoint2D *points = geometry->vertexDataAsTexturedPoint2D();
    for (int i = 0; i < strip.size(); ++i)
        points[i].set(strip[i].x, strip[i].y, strip[i].u, strip[i].v);
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}
