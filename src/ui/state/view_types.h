#pragma once

// Registers the view-side helpers that the shared QML pieces use, in the module Velmora.Core:
// the singletons `Cards` (PostCardRules) and `FilterMenus` (FilterChoices). Call once before the
// first engine loads a view (the application and the tests that draw the pieces).
void registerSharedViewTypes();
