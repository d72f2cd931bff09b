#pragma once

// Which renderer draws the window. Where the machine has a graphics device, OpenGL (the player's
// pictures go straight into the scene). Where it has none (a virtual machine, a remote session, a
// virtual display), OpenGL would be drawn by the processor through Mesa's llvmpipe, which compiles
// every shader with LLVM and keeps its compiled shaders and textures in main memory: there Qt
// Quick's own software renderer starts in about half the time, draws twice as many frames while
// scrolling and needs about half the memory. The person can choose with VELMORA_RENDERER.

#include <QString>
#include <QStringList>

namespace window_renderer {

enum class Renderer { OpenGL, Software };

// What the choice is made from.
struct Facts
{
    QString setting; // VELMORA_RENDERER: "opengl", "software", or "auto"/empty
    bool softwareOpenGlForced = false; // LIBGL_ALWAYS_SOFTWARE is on
    QStringList graphicsDevices; // graphics device nodes this user may open
};

// "opengl" and "software" are obeyed (any case, spaces around ignored); anything else chooses by
// the machine: software when OpenGL would be drawn by the processor, OpenGL otherwise.
Renderer choose(const Facts &facts);

// This machine's facts. Linux: the environment and the device nodes under /dev/dri (render nodes
// and cards) and /dev/nvidia*. Windows: OpenGL drivers come with the graphics device, which is
// taken to be there.
Facts observe();

// choose(observe()).
Renderer forThisMachine();

} // namespace window_renderer
