#pragma once

#include <QColor>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Where a point of a rectangle of `size` lies on the gradient that runs from its top-left corner
// (0) to its bottom-right corner (1): the point projected onto that diagonal, clamped to 0..1.
qreal diagonalPosition(QSizeF size, QPointF point);

// The colour a premultiplied-alpha renderer draws at `position` between two colours.
QColor premultipliedMix(const QColor &from, const QColor &to, qreal position);

// A rectangle with rounded corners filled with a diagonal gradient, from `from` at its top-left
// corner to `to` at its bottom-right. Drawn without a layer: the rounded outline's strip of
// triangles carries the gradient's colour at each corner of the outline (a two-colour linear
// gradient is exact between them).
class RoundedGradient : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor from READ from WRITE setFrom NOTIFY fromChanged)
    Q_PROPERTY(QColor to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit RoundedGradient(QQuickItem *parent = nullptr);

    QColor from() const { return m_from; }
    void setFrom(const QColor &colour);
    QColor to() const { return m_to; }
    void setTo(const QColor &colour);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

Q_SIGNALS:
    void fromChanged();
    void toChanged();
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QColor m_from = Qt::black;
    QColor m_to = Qt::black;
    qreal m_radius = 0;
};
