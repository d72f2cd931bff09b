#pragma once

// When a growing grid asks for its next page: when it cannot scroll at all (a page that does not
// fill the screen pulls the next one), or when its end is within 400 pixels of the viewport's.

#include <QtGlobal>

struct GridScroll
{
    qreal contentY = 0;      // top of the viewport in content coordinates
    qreal originY = 0;       // top of the content
    qreal contentHeight = 0; // height of the content
    qreal height = 0;        // height of the viewport
};

inline constexpr qreal kGridPagingDistance = 400;

// The distance from the viewport's bottom to the content's end (0 or less at the end).
inline qreal distanceToGridEnd(const GridScroll &s)
{
    return s.originY + s.contentHeight - (s.contentY + s.height);
}

inline bool gridWantsNextPage(const GridScroll &s)
{
    const bool canScroll = s.contentHeight > s.height;
    return !canScroll || distanceToGridEnd(s) <= kGridPagingDistance;
}
