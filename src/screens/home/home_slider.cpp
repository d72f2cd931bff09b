/*
 * Works out slide geometry and holds the state of a looping slider, while the view does the
 * animating. Arrows, dots, drag ends and the timer all lead to requestMove(), which records the
 * target and signals it; the view then drives setPosition() and reports moveFinished(). The timer
 * is started only in resumeAutoPlay(), which refuses while the slider is hidden, pressed or in a
 * manual move. A manual move therefore holds automatic play until moveFinished() is called or the
 * slider is hidden.
 */
#include "home/home_slider.h"

#include "home/home_texts.h"

#include <algorithm>
#include <cmath>

namespace home {

SlideLayout slideLayout(double slideWidth, double panelHeight)
{
    constexpr double kRatio = 44.0 / 67.0; // width over height
    SlideLayout l;
    // The switch comes at a slide width of about 1142, where the panel drops from about 981 to
    // 628. A width of 1000 gives 840, and 1200 gives 660.
    l.panelWidth = 0.55 * slideWidth >= 628 ? 0.55 * slideWidth : slideWidth - 160;
    l.compact = l.panelWidth < 520;
    l.titleScale = l.compact ? 0.82 : 1.0;
    l.summaryLines = l.compact || panelHeight < 420 ? 2 : 3;

    double width = 0;
    double heightBound = 0;
    if (l.compact) {
        width = std::clamp(0.42 * l.panelWidth, 100.0, 308.0);
        heightBound = panelHeight - 196;
        if (heightBound < 80)
            return l; // no room under the text
    } else {
        width = std::clamp(l.panelWidth - 220, 120.0, 308.0);
        heightBound = 0.92 * panelHeight;
    }
    double height = width / kRatio;
    // The height bound wins and the width follows, keeping the ratio: a width of 308 asks for a
    // height of 469, but a panel 400 high allows 368, so the width becomes about 242.
    if (height > heightBound) {
        height = heightBound;
        width = height * kRatio;
    }
    // Tested after the bound has been applied, as that can narrow the poster below its minimum: a
    // height of 150 leaves a width of about 98.5, so it is hidden.
    l.posterVisible = width >= 100 && height >= 80;
    if (l.posterVisible) {
        l.posterWidth = width;
        l.posterHeight = height;
        l.posterRadius = std::clamp(32.0 * width / 308.0, 16.0, 32.0);
    }
    return l;
}

double fitScale(double contentHeight, double availableHeight)
{
    // Also keeps a zero height out of the division below. Content of 300 in 240 gives 0.8, and a
    // negative available height gives 0.
    if (contentHeight <= 0 || contentHeight <= availableHeight)
        return 1;
    return std::max(0.0, availableHeight) / contentHeight;
}

} // namespace home

HomeSliderController::HomeSliderController(const QList<SliderPost> &posts, const QList<Genre> &genres, QObject *parent)
    : QObject(parent)
{
    for (const SliderPost &slide : posts)
        m_slides.append(home::slideView(slide, genres));
    m_timer.setInterval(kAutoPlayIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { requestMove(base() + 1, kAutoPlayMoveMs); });
    // m_shown starts out true, so with two or more slides play begins here without waiting for
    // setShown().
    resumeAutoPlay();
}

int HomeSliderController::indexAt(double position, int count)
{
    if (count <= 0)
        return 0;
    const auto nearest = static_cast<long long>(std::llround(position));
    // The remainder of a negative number is negative, hence the added count and second remainder:
    // of 5 slides, position -1 gives 4 and position 7 gives 2.
    return int(((nearest % count) + count) % count);
}

double HomeSliderController::offsetOf(int k, double position, int count)
{
    if (count <= 0)
        return 0;
    // Shifting by half the count before the wrap and back afterwards centres the range on 0. With
    // 5 slides at position 0, slide 4 gives -1.5, wrapped to 3.5, less 2.5 is 1: one slide to the
    // right.
    const double d = std::fmod(position - k + count / 2.0, count);
    return (d < 0 ? d + count : d) - count / 2.0;
}

double HomeSliderController::offset(int k) const
{
    return offsetOf(k, m_position, count());
}

void HomeSliderController::setPosition(double position)
{
    // A position that is not finite has no nearest slide for indexAt() to round to.
    if (!loops() || position == m_position || !std::isfinite(position))
        return;
    m_position = position;
    Q_EMIT positionChanged();
    const int index = indexAt(m_position, count());
    if (index != m_currentIndex) {
        m_currentIndex = index;
        Q_EMIT currentIndexChanged();
    }
}

void HomeSliderController::holdAutoPlay()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    Q_EMIT autoPlayingChanged();
}

void HomeSliderController::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    if (m_shown) {
        resumeAutoPlay();
        return;
    }
    holdAutoPlay();
    // No view animates the move any more: it arrives at once.
    if (m_moving)
        setPosition(m_target);
    // A hidden view may never report the release or the arrival; a flag left set would keep play
    // held after the slider shows again.
    m_moving = false;
    m_manualMove = false;
    m_dragging = false;
    m_pressed = false;
}

void HomeSliderController::resumeAutoPlay()
{
    if (!loops() || !m_shown || m_pressed || m_manualMove)
        return;
    // Starting a running timer begins its interval afresh, so the signal can go out with
    // autoPlaying already true.
    m_timer.start();
    Q_EMIT autoPlayingChanged();
}

double HomeSliderController::base() const
{
    // At 0.4 on the way to 1, a further next() must aim for 2; rounding the position would give 1
    // again.
    return m_moving ? m_target : std::round(m_position);
}

void HomeSliderController::requestMove(double target, int durationMs)
{
    m_moving = true;
    m_target = target;
    Q_EMIT moveRequested(target, durationMs);
}

void HomeSliderController::moveManually(double target)
{
    if (!loops())
        return;
    m_manualMove = true;
    holdAutoPlay();
    requestMove(target, kManualMoveMs);
}

void HomeSliderController::next()
{
    moveManually(base() + 1);
}

void HomeSliderController::previous()
{
    moveManually(base() - 1);
}

void HomeSliderController::goTo(int index)
{
    const double from = base();
    const int fromIndex = indexAt(from, count());
    if (index < 0 || index >= count() || index == fromIndex)
        return;
    // Steps within the current round of the unbounded position: with 5 slides at position 7 (index
    // 2), dot 4 goes to 9 and dot 0 to 5.
    moveManually(from + (index - fromIndex));
}

void HomeSliderController::pressed()
{
    m_pressed = true;
    holdAutoPlay();
}

void HomeSliderController::released()
{
    // Cleared first because resumeAutoPlay() checks it. If a manual move is still under way, play
    // stays held until moveFinished().
    m_pressed = false;
    resumeAutoPlay();
}

void HomeSliderController::dragBy(double dx, double slideWidth)
{
    if (!loops() || slideWidth <= 0)
        return;
    if (!m_dragging) {
        // A drag takes over from any move under way.
        m_dragging = true;
        m_moving = false;
        m_dragStart = std::round(m_position);
        holdAutoPlay();
    }
    // dx counts from the start of the drag, not from the last call: 150 pixels of a 600 wide
    // slide, started at 2, give 2.25.
    setPosition(m_dragStart + dx / slideWidth);
}

void HomeSliderController::dragEnded()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const double moved = m_position - m_dragStart;
    // Past the threshold at least one whole slide is moved: 0.25 rounds to 0 but is raised to 1,
    // and 1.6 goes to 2. A move of 0.15 keeps this starting value and slides back.
    double target = m_dragStart;
    if (moved > kDragThreshold)
        target = m_dragStart + std::max(1.0, std::round(moved));
    else if (moved < -kDragThreshold)
        target = m_dragStart + std::min(-1.0, std::round(moved));
    moveManually(target);
}

void HomeSliderController::moveFinished()
{
    m_moving = false;
    if (!m_manualMove)
        return; // an automatic move: the period goes on
    m_manualMove = false;
    resumeAutoPlay();
}

QVariantMap HomeSliderController::layout(double slideWidth, double panelHeight) const
{
    const home::SlideLayout l = home::slideLayout(slideWidth, panelHeight);
    return {
        {QStringLiteral("panelWidth"), l.panelWidth},
        {QStringLiteral("compact"), l.compact},
        {QStringLiteral("titleScale"), l.titleScale},
        {QStringLiteral("summaryLines"), l.summaryLines},
        {QStringLiteral("posterVisible"), l.posterVisible},
        {QStringLiteral("posterWidth"), l.posterWidth},
        {QStringLiteral("posterHeight"), l.posterHeight},
        {QStringLiteral("posterRadius"), l.posterRadius},
    };
}

double HomeSliderController::fitScale(double contentHeight, double availableHeight) const
{
    return home::fitScale(contentHeight, availableHeight);
}
