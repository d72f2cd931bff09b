/*
 * Builds the menus' rows and works out rectangles purely from the arguments, with no state but a
 * constant rate list. Row numbers link the parts: a speed row indexes speedRates(), a track row
 * indexes the list passed in, and subtitleRow() decodes the layout that subtitles() lays out.
 */
#include "player_menus.h"

#include "player_texts.h"

#include <QtMath>
#include <algorithm>

namespace player_menus {

namespace {

// Keeps the order and skips none, so a row number is also the track's index.
QStringList names(const QList<PlayerTrack> &tracks)
{
    QStringList out;
    for (const PlayerTrack &t : tracks)
        out << player_texts::trackName(t.title, t.lang, t.id);
    return out;
}

constexpr double kMinWidth = 140;
constexpr double kEdge = 8;
constexpr double kGap = 8;

} // namespace

int currentTrack(const QList<PlayerTrack> &tracks, const QString &currentId)
{
    for (int i = 0; i < tracks.size(); ++i) {
        // "auto" is matched by the default mark instead of an id. Callers replace -1 with their
        // own fallback.
        if (currentId == QLatin1String("auto") ? tracks[i].isDefault : tracks[i].id == currentId)
            return i;
    }
    return -1;
}

const QList<double> &speedRates()
{
    // Built on the first call and kept, so the returned reference stays valid. The order must
    // match the labels in speed().
    static const QList<double> rates{0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};
    return rates;
}

MenuRows speed(double rate)
{
    MenuRows menu{{QStringLiteral("0.5x"), QStringLiteral("0.75x"), QStringLiteral("1.0x"), QStringLiteral("1.25x"),
                   QStringLiteral("1.5x"), QStringLiteral("2.0x"), QStringLiteral("3.0x")},
                  2}; // "1.0x" unless the rate is one of the list
    for (int i = 0; i < speedRates().size(); ++i) {
        // The rates lie at least 0.25 apart, so at most one matches: 1.255 picks row 3, while 1.1
        // matches none and leaves row 2.
        if (qAbs(speedRates()[i] - rate) <= 0.01)
            menu.current = i;
    }
    return menu;
}

MenuRows subtitles(const QList<PlayerTrack> &usable, const QString &currentId)
{
    MenuRows menu{names(usable), -1};
    // Taken before the two fixed rows are added, so it equals the track count.
    const int off = int(menu.rows.size());
    menu.rows << QStringLiteral("خاموش") << QStringLiteral("بارگذاری از دستگاه");
    if (currentId == QLatin1String("no"))
        menu.current = off;
    else if (const int at = currentTrack(usable, currentId); at >= 0)
        menu.current = at;
    else
        menu.current = usable.isEmpty() ? off : 0;
    return menu;
}

MenuRows audio(const QList<PlayerTrack> &usable, const QString &currentId)
{
    MenuRows menu{names(usable), -1};
    if (!usable.isEmpty())
        menu.current = qMax(0, currentTrack(usable, currentId));
    return menu;
}

MenuRows quality(const QStringList &labels, int qualityIndex)
{
    // The empty case must be split off, since std::clamp is undefined when its upper bound (-1) is
    // below its lower.
    return {labels, labels.isEmpty() ? -1 : std::clamp(qualityIndex, 0, int(labels.size()) - 1)};
}

// With 2 tracks, rows 0 and 1 are tracks, 2 is off, 3 loads a file and 4 is None.
SubtitleRow subtitleRow(int row, int trackCount)
{
    if (row < 0 || row > trackCount + 1)
        return SubtitleRow::None;
    if (row < trackCount)
        return SubtitleRow::Track;
    return row == trackCount ? SubtitleRow::Off : SubtitleRow::LoadFile;
}

QRectF menuRect(const QRectF &button, const QSizeF &content, const QSizeF &window)
{
    const double width = qMax(kMinWidth, qMin(content.width(), window.width() - 2 * kEdge));
    const double height = qMin(content.height(), window.height() * 0.55);
    // The inner qMax keeps the bounds in order in a narrow window: at 100 wide the upper one would
    // be 100 - 8 - 140 = -48.
    const double x = std::clamp(button.center().x() - width / 2, kEdge, qMax(kEdge, window.width() - kEdge - width));
    const double y = qMax(kEdge, button.top() - kGap - height);
    return {x, y, width, height};
}

QRectF pictureRect(int mode, const QSizeF &view, double aspect)
{
    const QRectF whole(QPointF(0, 0), view);
    // Also guards the divisions by the view's height and by the aspect below.
    if (aspect <= 0 || view.isEmpty())
        return whole;
    const double viewAspect = view.width() / view.height();
    const bool wider = aspect > viewAspect; // the picture is wider than the view
    // Must keep the order of PlayerControls::PictureMode, whose values arrive as plain ints.
    enum { FitInside, Cover, Stretch, FitHeight, FitWidth };
    bool byHeight = false;
    switch (mode) {
    case Stretch:
        return whole;
    case Cover:
        // For a 16:9 picture in an 800 x 600 view, cover sizes by height to about 1067 x 600,
        // while fit inside sizes by width to 800 x 450.
        byHeight = wider;
        break;
    case FitHeight:
        byHeight = true;
        break;
    case FitWidth:
        byHeight = false;
        break;
    default:
        byHeight = !wider;
        break;
    }
    const QSizeF size = byHeight ? QSizeF(view.height() * aspect, view.height()) : QSizeF(view.width(), view.width() / aspect);
    // Centres the picture; an oversized one gets a negative offset, about -133 in the cover
    // example, so both sides are cut equally.
    return {(view.width() - size.width()) / 2, (view.height() - size.height()) / 2, size.width(), size.height()};
}

} // namespace player_menus
