#pragma once

class QQmlEngine;
class QQuickWindow;
class RouterModel;

// How the application gives memory back to the system (glibc; nothing elsewhere).
//
// Large blocks — decoded pictures, the textures of a software renderer — are always mapped on
// their own, so they go back to the system as soon as they are released; without this the
// allocator raises that size bound to the largest block released so far and keeps such blocks in
// its heap, where a page that showed many pictures leaves them after it has closed (browsing
// grows about 20 MB higher). Called once the home page has shown, not at the start: mapping each
// large block afresh costs page faults, and at the start, which makes and drops many (the first
// frames, fonts, pictures), it took about a tenth of the time to the home page.
void keepLargeBlocksReturnable();

// A picture is kept once: as the texture it is drawn from. By default the picture cache keeps the
// decoded picture beside its texture for as long as the picture is in use (on a software renderer
// the texture is in memory too, so every poster and background was there twice: about 25 MB more
// at the peak of browsing long listings). Qt lets go of the decoded copy once the texture is made
// (QSG_TRANSIENT_IMAGES; a value already in the environment is left as it is); a texture is only
// made again from that copy when the window loses its scene graph, which the one window of the
// application keeps (persistent scene graph and graphics) until it is destroyed. Called before the
// window's first frame.
void keepPicturesAsTexturesOnly(QQuickWindow *window);

// Once pages of the router have closed, the person has stayed on the next page two seconds and
// the window has been still for a moment (ReleaseAfterPagesClose; the closed pages' views and
// state are released by then), the memory they used goes back to the system:
//   - the script engine collects the closed pages' objects;
//   - the window's renderer drops what it keeps for reuse: its pools of geometry buffers, which
//     only grow while pages of many pictures scroll, and its compiled shader pipelines (a frame
//     drawn at once builds again those the page draws, while nothing moves);
//   - the allocator returns the free parts of its heaps, and says what they then hold in the
//     debug log (velmora.ui): in use, free inside them, and large blocks mapped alone.
void releaseMemoryAfterPagesClose(RouterModel *router, QQuickWindow *window, QQmlEngine *engine);

inline constexpr int kQuietAfterPagesCloseMs = 2000;
inline constexpr int kStillBeforeReleaseMs = 300;
inline constexpr int kTrimAfterReleaseMs = 300;
