#pragma once

class QQuickWindow;

// With VELMORA_FRAME_LOG=1 in the environment, logs under velmora.ui (debug) how evenly the
// window's frames come: for each run of frames, once a second and when the run ends, the number
// of frames, the longest gap between two of them, and the longest time the interface thread was
// held up since the last line ("Frames: 58 in 1004 ms, longest frame gap 34 ms, interface thread
// held up at most 12 ms"). A run ends when no frame has come for a quarter of a second while the
// interface thread was free (nothing to draw); when the interface thread itself was held up past
// that, the wait counts as a gap. A gap shorter than that quarter of a second may also be a pause
// with nothing to draw (the pointer resting between two moves); the held-up time tells the two
// apart: it is measured by a 10 ms beat on the interface thread, and is how late the beat came.
// Does nothing otherwise.
void installFrameLog(QQuickWindow *window);
