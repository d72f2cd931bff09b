#pragma once

// The layout of the listing grids, and when a growing grid asks for its next page: when it cannot scroll at all (a page that does not
// fill the screen pulls the next one), or when its end is within 400 pixels of the viewport's.

#include <QtGlobal>
#include <cmath>

// The columns of a grid whose cells are at most `maxCellWidth` wide with `spacing` between
// them: as few as keep every cell within that width, at least one.
inline int gridColumnCount(qreal width, qreal maxCellWidth, qreal spacing)
{
    if (width <= 0 || maxCellWidth <= 0)
        return 1;
    return qMax(1, int(std::ceil(width / (maxCellWidth + spacing))));
}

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
