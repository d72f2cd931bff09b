/*
 * Draws one fixed caption as rows of palette indices, run-length codes it and wraps it in timed
 * presentation-graphics segments. The picture, its position, the window and the palette are worked
 * out once per stream from the video size, and every cue reuses them. Each cue yields two display
 * sets, one that shows the caption at its start and one that clears it at its end. Both are
 * written in cue order, so the time stamps rise only if the cues are sorted and do not overlap.
 */
#include "bitmap_subtitles.h"

#include <array>

namespace bitmap_subtitles {

namespace {

enum SegmentType : quint8 { Palette = 0x14, Object = 0x15, Composition = 0x16, Window = 0x17, End = 0x80 };
// These values go straight into the pixel rows. Clear has no palette entry and gets its own code
// form in encodeLine.
enum Index : char { Clear = 0, Letter = 1, Outline = 2, Box = 3 };

// "VELMORA" in 5 × 7 block letters.
constexpr std::array<const char *, 7> kWord[] = {
    {"X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."}, // V
    {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"}, // E
    {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"}, // L
    {"X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"}, // M
    {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}, // O
    {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}, // R
    {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}, // A
};
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kPadding = 2; // cells around the word

// High byte first; bits above the low 16 are dropped.
void put16(QByteArray &out, int v)
{
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, int(v >> 16));
    put16(out, int(v & 0xFFFF));
}

void segment(QByteArray &out, quint32 pts, SegmentType type, const QByteArray &payload)
{
    out.append("PG", 2);
    put32(out, pts);
    put32(out, 0); // decoding time stamp: unused
    out.append(char(type));
    // The size field has 16 bits, so a payload must stay below 65536 bytes.
    put16(out, int(payload.size()));
    out.append(payload);
}

bool letterAt(int cellX, int cellY)
{
    const int x = cellX - kPadding;
    const int y = cellY - kPadding;
    // Negative positions must go before the division: x = -2 would give glyph 0 and column -2, an
    // index before the string.
    if (y < 0 || y >= kGlyphHeight || x < 0)
        return false;
    const int glyph = x / (kGlyphWidth + 1);
    const int column = x % (kGlyphWidth + 1);
    // Drops the right padding and the blank column after each letter. Cell 7 gives x = 5, the gap
    // after the first letter; cell 8 gives x = 6, so glyph 1, column 0.
    if (glyph >= int(std::size(kWord)) || column == kGlyphWidth)
        return false;
    return kWord[glyph][y][column] == 'X';
}

// The caption as palette indices, `scale` pixels per cell, an outline of `outline` pixels.
QList<QByteArray> caption(int scale, int outline, int &width)
{
    // The last letter has no gap after it: 7 * 6 - 1 + 4 = 45 cells.
    const int cellsWide = int(std::size(kWord)) * (kGlyphWidth + 1) - 1 + 2 * kPadding;
    const int cellsHigh = kGlyphHeight + 2 * kPadding;
    width = cellsWide * scale;
    const auto isLetter = [scale](int x, int y) { return x >= 0 && y >= 0 && letterAt(x / scale, y / scale); };
    QList<QByteArray> rows;
    for (int y = 0; y < cellsHigh * scale; ++y) {
        QByteArray row(width, Box);
        for (int x = 0; x < width; ++x) {
            if (isLetter(x, y)) {
                row[x] = Letter;
                continue;
            }
            // A box pixel becomes outline when a letter pixel lies within `outline` pixels in both
            // directions. The break leaves only the inner loop; the test on row[x] ends the outer
            // one.
            for (int dy = -outline; dy <= outline && row[x] == Box; ++dy)
                for (int dx = -outline; dx <= outline; ++dx)
                    if (isLetter(x + dx, y + dy)) {
                        row[x] = Outline;
                        break;
                    }
        }
        rows.append(row);
    }
    return rows;
}

} // namespace

QByteArray encodeLine(const QByteArray &indices)
{
    QByteArray out;
    int i = 0;
    while (i < indices.size()) {
        const char colour = indices[i];
        int run = 1;
        // A run length has at most 14 bits, so a longer run is split into several codes.
        while (i + run < indices.size() && indices[i + run] == colour && run < 0x3FFF)
            ++run;
        i += run;
        // One or two pixels are cheaper as plain bytes. Clear cannot be written that way, because
        // a zero byte opens a code.
        if (colour != Clear && run <= 2) {
            out.append(QByteArray(run, colour));
        } else if (colour == Clear) {
            out.append('\0');
            if (run < 64) {
                out.append(char(run));
            } else {
                out.append(char(0x40 | (run >> 8)));
                out.append(char(run & 0xFF));
            }
        } else {
            // 405 box pixels (0x195) become 00 C1 95 03: the marker, the flags with the high bits,
            // the low byte, the colour.
            out.append('\0');
            if (run < 64) {
                out.append(char(0x80 | run));
            } else {
                out.append(char(0xC0 | (run >> 8)));
                out.append(char(run & 0xFF));
            }
            out.append(colour);
        }
    }
    return out;
}

QByteArray pgsStream(const QList<Cue> &cues, QSize video)
{
    // A height of 1080 gives scale 9, outline 3 and a caption of 405 x 99 pixels at (757, 891).
    const int scale = qMax(2, video.height() / 120);
    int width = 0;
    const QList<QByteArray> rows = caption(scale, qMax(1, scale / 3), width);
    const int height = int(rows.size());
    const int x = (video.width() - width) / 2;
    const int y = video.height() - height - video.height() / 12;

    QByteArray rle;
    for (const QByteArray &row : rows)
        rle += encodeLine(row) + QByteArray(2, '\0');

    QByteArray window;
    window.append(char(1));
    window.append(char(0));
    put16(window, x);
    put16(window, y);
    put16(window, width);
    put16(window, height);

    QByteArray palette;
    palette.append(char(0)); // palette id
    palette.append(char(0)); // version
    // Index, Y, Cr, Cb, alpha (studio range).
    const unsigned char entries[][5] = {{Letter, 235, 128, 128, 255}, {Outline, 16, 128, 128, 255}, {Box, 32, 128, 128, 170}};
    for (const auto &e : entries)
        palette.append(reinterpret_cast<const char *>(e), 5);

    QByteArray out;
    int composition = 0;
    const auto compose = [&](quint32 pts, bool show) {
        QByteArray pcs;
        put16(pcs, video.width());
        put16(pcs, video.height());
        pcs.append(char(0x10)); // frame rate: unused
        // Counts display sets, not cues: the first cue takes 0 and 1, the second 2 and 3.
        put16(pcs, composition++);
        pcs.append(char(show ? 0x80 : 0x00)); // epoch start, or a normal case that clears
        pcs.append(char(0));                  // no palette-only update
        pcs.append(char(0));                  // palette id
        pcs.append(char(show ? 1 : 0));
        if (show) {
            put16(pcs, 0); // object id
            pcs.append(char(0)); // window id
            pcs.append(char(0)); // not cropped
            put16(pcs, x);
            put16(pcs, y);
        }
        segment(out, pts, Composition, pcs);
        // Sent when clearing too, so that the set with no objects still names the area to empty.
        segment(out, pts, Window, window);
        if (show) {
            segment(out, pts, Palette, palette);
            QByteArray ods;
            put16(ods, 0);         // object id
            ods.append(char(0));   // version
            ods.append(char(0xC0)); // first and last fragment
            // The length also covers the four bytes of width and height that follow it.
            const int length = int(rle.size()) + 4;
            ods.append(char((length >> 16) & 0xFF));
            put16(ods, length & 0xFFFF);
            put16(ods, width);
            put16(ods, height);
            ods.append(rle);
            segment(out, pts, Object, ods);
        }
        segment(out, pts, End, {});
    };
    for (const Cue &cue : cues) {
        // Time stamps tick at 90 kHz, so 1000 ms becomes 90000.
        compose(quint32(cue.startMs) * 90, true);
        compose(quint32(cue.endMs) * 90, false);
    }
    return out;
}

} // namespace bitmap_subtitles
