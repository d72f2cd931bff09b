#pragma once

// libmpv is opened when a player first needs it, not when the process starts: with the decoders
// it brings in, a program linked to it spends about 170 ms and 40 MB of resident memory on it
// before its first line runs, whether or not anything is played. This file's source defines the
// functions of <mpv/client.h> and <mpv/render.h> that the program calls; each forwards to the
// opened library. mpv_create() answers null (and mpv_error_string() says why) when the library
// cannot be opened, as when mpv cannot be created.

#include <QString>

namespace mpv_library {

// Opens the library on the calling thread, once; later calls (from any thread) wait for that
// first opening and give its result.
bool load();

// Starts opening the library on a worker thread and returns at once: for a player that is likely
// to open soon (a title page is showing), so that it finds the library ready.
void preload();

// Why the library could not be opened; empty when it was opened or has not been tried.
QString errorText();

} // namespace mpv_library
