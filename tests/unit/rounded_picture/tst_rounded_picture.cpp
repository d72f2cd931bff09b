#include "rounded_gradient.h"
#include "rounded_picture.h"

#include <QTest>
#include <cmath>

class TestRoundedPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The middle of the picture fills the item: the longer way is cut evenly from both sides.
    void cropsTheMiddle_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSizeF>("item");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("same shape") << QSizeF(200, 300) << QSizeF(100, 150) << QRectF(0, 0, 1, 1);
        QTest::newRow("wider picture") << QSizeF(400, 200) << QSizeF(100, 100) << QRectF(0.25, 0, 0.5, 1);
        QTest::newRow("taller picture") << QSizeF(100, 400) << QSizeF(100, 200) << QRectF(0, 0.25, 1, 0.5);
        QTest::newRow("no picture yet") << QSizeF() << QSizeF(100, 100) << QRectF(0, 0, 1, 1);
    }
    void cropsTheMiddle()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QSizeF, item);
        QFETCH(QRectF, expected);
        const QRectF crop = cropToFill(picture, item);
        QVERIFY2(std::abs(crop.x() - expected.x()) < 1e-9 && std::abs(crop.y() - expected.y()) < 1e-9
                     && std::abs(crop.width() - expected.width()) < 1e-9 && std::abs(crop.height() - expected.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(crop.x()).arg(crop.y()).arg(crop.width()).arg(crop.height())));
    }

    // Every point of the strip lies inside the rounded rectangle (none in a cut corner), the
    // strip spans the full height and, between the corners, the full width; texture coordinates
    // follow the position onto the given part of the texture.
    void outlineStaysInsideTheRoundedShape_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("radius");
        QTest::newRow("poster") << QSizeF(120, 180) << qreal(12);
        QTest::newRow("circle") << QSizeF(40, 40) << qreal(20);
        QTest::newRow("radius over half clamps") << QSizeF(40, 30) << qreal(50);
        QTest::newRow("square corners") << QSizeF(50, 20) << qreal(0);
    }
    void outlineStaysInsideTheRoundedShape()
    {
        QFETCH(QSizeF, size);
        QFETCH(qreal, radius);
        const QRectF part(0.5, 0.25, 0.25, 0.5);
        const QVector<RoundedStripVertex> strip = roundedStrip(size, radius, part);
        QVERIFY(strip.size() >= 4);
        QCOMPARE(strip.size() % 2, 0);
        const qreal r = std::min({radius, size.width() / 2, size.height() / 2});
        qreal top = size.height(), bottom = 0, widest = 0;
        for (const RoundedStripVertex &p : strip) {
            // The distance from the nearest corner's centre stays within the radius.
            const qreal cx = std::clamp<qreal>(p.x, r, size.width() - r);
            const qreal cy = std::clamp<qreal>(p.y, r, size.height() - r);
            QVERIFY2(std::hypot(p.x - cx, p.y - cy) <= r + 1e-3, qPrintable(QStringLiteral("%1,%2").arg(p.x).arg(p.y)));
            QVERIFY(std::abs(p.u - (part.x() + part.width() * p.x / size.width())) < 1e-5);
            QVERIFY(std::abs(p.v - (part.y() + part.height() * p.y / size.height())) < 1e-5);
            top = std::min<qreal>(top, p.y);
            bottom = std::max<qreal>(bottom, p.y);
            widest = std::max<qreal>(widest, p.x);
        }
        QCOMPARE(top, 0.0);
        QVERIFY(std::abs(bottom - size.height()) < 1e-3);
        QVERIFY(std::abs(widest - size.width()) < 1e-3);
        // Rows go down the item: each pair is one row, left then right.
        for (int i = 0; i + 1 < strip.size(); i += 2) {
            QCOMPARE(strip[i].y, strip[i + 1].y);
            QVERIFY(strip[i].x <= strip[i + 1].x);
            if (i >= 2)
                QVERIFY(strip[i].y >= strip[i - 2].y);
        }
    }

    // The gradient runs along the diagonal: the corners it joins are its ends, the other two
    // corners and the centre lie on it by projection.
    void gradientFollowsTheDiagonal_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("top left") << QSizeF(200, 100) << QPointF(0, 0) << qreal(0);
        QTest::newRow("bottom right") << QSizeF(200, 100) << QPointF(200, 100) << qreal(1);
        QTest::newRow("centre") << QSizeF(200, 100) << QPointF(100, 50) << qreal(0.5);
        QTest::newRow("top right of a wide card") << QSizeF(200, 100) << QPointF(200, 0) << qreal(0.8);
        QTest::newRow("bottom left of a wide card") << QSizeF(200, 100) << QPointF(0, 100) << qreal(0.2);
        QTest::newRow("square: other corners halfway") << QSizeF(50, 50) << QPointF(50, 0) << qreal(0.5);
        QTest::newRow("empty item") << QSizeF(0, 0) << QPointF(0, 0) << qreal(0);
    }
    void gradientFollowsTheDiagonal()
    {
        QFETCH(QSizeF, size);
        QFETCH(QPointF, point);
        QFETCH(qreal, expected);
        QVERIFY2(std::abs(diagonalPosition(size, point) - expected) < 1e-9, qPrintable(QString::number(diagonalPosition(size, point))));
    }

    // Colours mix channel by channel; a see-through end weighs its colour by its opacity (the
    // renderer draws premultiplied colours).
    void coloursMixPremultiplied()
    {
        const QColor mid = premultipliedMix(QColor(200, 0, 100), QColor(0, 100, 200), 0.5);
        QCOMPARE(mid, QColor(100, 50, 150));
        QCOMPARE(premultipliedMix(QColor(200, 0, 100), QColor(0, 100, 200), 0), QColor(200, 0, 100));
        QCOMPARE(premultipliedMix(QColor(200, 0, 100), QColor(0, 100, 200), 7), QColor(0, 100, 200));
        const QColor faded = premultipliedMix(QColor(255, 255, 255, 0), QColor(0, 0, 255), 0.5);
        QCOMPARE(faded.alpha(), 128);
        QCOMPARE(faded.red(), 0);
        QCOMPARE(faded.blue(), 128);
    }

    void emptyItemHasNoOutline() { QVERIFY(roundedStrip(QSizeF(0, 10), 4, QRectF(0, 0, 1, 1)).isEmpty()); }
};

QTEST_GUILESS_MAIN(TestRoundedPicture)
#include "tst_rounded_picture.moc"
