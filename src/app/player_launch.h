#pragma once

class RouterModel;
class SplashBloc;

// A developer's launch option for timing the player: with VELMORA_OPEN_PLAYER in the environment
// (a file's path, or an http or https address), the player opens on it once, three seconds after
// the main window first shows (its home page settled): a file as a downloaded one, an address as
// a film with that one file. Just before, "Opening the player" is logged under velmora.player
// (debug); the video item logs "First video frame shown" there once the stream's first frame is on
// screen. Does nothing without the variable.
void openPlayerFromEnvironment(SplashBloc *splash, RouterModel *router);
