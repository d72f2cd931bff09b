#pragma once

class QQuickWindow;

// With VELMORA_FRAME_LOG=1 in the environment, logs under velmora.ui (debug) how evenly the
// window's frames come: for each run of frames, once a second and when the run ends, the number
// of frames and the longest gap between two of them ("Frames: 58 in 1004 ms, longest frame gap
// 34 ms"). A run ends when no frame has come for a quarter of a second while the interface thread
// was free (nothing to draw); when the interface thread itself was held up past that, the wait
// counts as a gap. Does nothing otherwise.
void installFrameLog(QQuickWindow *window);
