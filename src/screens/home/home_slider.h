#pragma once

// The home slider: which slide shows, how the slides move, when they move by themselves, and the
// layout of a slide's information panel and poster.
//
// Position: the slides stand on a line, slide k at position k; `position` is where the view
// stands on it (a real number, unbounded, so the slides loop). Slide k is drawn `offset(k)` slide
// widths to the right of the view (in the reading direction the next slide waits on the left),
// and the current index is the slide nearest to the position. The view animates `position`
// towards the target of each moveRequested and calls moveFinished when it arrives.
//
// Automatic play: with more than one slide, every 5 s the slider moves to the next slide in
// 700 ms. A press on the slider holds it until the release; a manual move (arrow, dot, drag)
// holds it until that move has arrived; both then wait the full 5 s again. A move asked for while
// another is under way starts from that one's target (two quick arrow clicks go two slides on).

#include "data/remote/model/videos/genre.h"
#include "data/remote/model/videos/home_section.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

namespace home {

// The information panel and the poster of a slide.
struct SlideLayout
{
    double panelWidth = 0;
    // A narrow panel: titles at 82 %, the poster under the text.
    bool compact = false;
    double titleScale = 1;
    int summaryLines = 3;
    bool posterVisible = false;
    double posterWidth = 0;
    double posterHeight = 0;
    double posterRadius = 0;
};

// The panel takes the slide width less 160, or 55 % of it when that is at least 628. It is compact
// under 520. The summary has 2 lines when compact or lower than 420, 3 otherwise. The poster keeps
// 44:67: compact, 42 % of the panel width clamped to 100..308 and at most the panel height less
// 196; otherwise the panel width less 220 clamped to 120..308 and at most 92 % of the panel
// height. It shows from 100 × 80 (compact, a height bound under 80 hides it); its corner radius
// is 32 scaled by width / 308, clamped to 16..32.
SlideLayout slideLayout(double slideWidth, double panelHeight);

// The scale that fits content of this height into the available height (at most 1).
double fitScale(double contentHeight, double availableHeight);

} // namespace home

class HomeSliderController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count CONSTANT)
    // One map per slide: {post, mainTitle, secondTitle, genres, meta, summary, picture, poster}.
    Q_PROPERTY(QVariantList slides READ slides CONSTANT)
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    // More than one slide: looping, automatic play, arrows and dots.
    Q_PROPERTY(bool loops READ loops CONSTANT)
    Q_PROPERTY(bool autoPlaying READ autoPlaying NOTIFY autoPlayingChanged)
    // Whether the slider is on a page that shows (the view sets it): a hidden slider does not
    // play, and a move under way when it hides ends at once.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    static constexpr int kAutoPlayIntervalMs = 5000;
    static constexpr int kAutoPlayMoveMs = 700;
    static constexpr int kManualMoveMs = 400;
    // A drag released past this share of a slide moves on; a shorter one goes back.
    static constexpr double kDragThreshold = 0.2;

    HomeSliderController(const QList<SliderPost> &posts, const QList<Genre> &genres, QObject *parent = nullptr);

    int count() const { return int(m_slides.size()); }
    QVariantList slides() const { return m_slides; }
    double position() const { return m_position; }
    void setPosition(double position);
    int currentIndex() const { return m_currentIndex; }
    bool loops() const { return count() > 1; }
    bool autoPlaying() const { return m_timer.isActive(); }
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    const QTimer &autoPlayTimer() const { return m_timer; }

    // Slide k's distance from the view in slide widths, in [-count/2, count/2): 0 shows it, -1
    // is the next slide waiting on the left, 1 the previous one on the right.
    Q_INVOKABLE double offset(int k) const;
    // The same at a given position (the view binds it to `position`).
    Q_INVOKABLE double offsetAt(int k, double position) const { return offsetOf(k, position, count()); }
    static double offsetOf(int k, double position, int count);
    // The slide nearest to a position.
    static int indexAt(double position, int count);

    // The left arrow, the right arrow and a dot.
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void goTo(int index);
    // The pointer pressed and released on the slider.
    Q_INVOKABLE void pressed();
    Q_INVOKABLE void released();
    // A drag moved the slides by this many pixels (positive to the right) of a slide this wide;
    // its end moves on to the next or previous slide or back to the one it started from.
    Q_INVOKABLE void dragBy(double dx, double slideWidth);
    Q_INVOKABLE void dragEnded();
    // The view's animation arrived at the target.
    Q_INVOKABLE void moveFinished();

    Q_INVOKABLE QVariantMap layout(double slideWidth, double panelHeight) const;
    Q_INVOKABLE double fitScale(double contentHeight, double availableHeight) const;

Q_SIGNALS:
    void positionChanged();
    void currentIndexChanged();
    void autoPlayingChanged();
    void shownChanged();
    // Animate `position` to target over durationMs (ease in and out).
    void moveRequested(double target, int durationMs);

private:
    // Where the next move starts from: the target of the move under way, or the nearest slide.
    double base() const;
    void requestMove(double target, int durationMs);
    void moveManually(double target);
    void holdAutoPlay();
    void resumeAutoPlay();

    QVariantList m_slides;
    double m_position = 0;
    double m_dragStart = 0;
    double m_target = 0;
    bool m_moving = false;
    int m_currentIndex = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_manualMove = false;
    bool m_shown = true;
    QTimer m_timer;
};
