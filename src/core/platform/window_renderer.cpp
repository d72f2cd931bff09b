/*
 * Turns the observed facts into one renderer, with an explicit setting tested before the machine's
 * own facts.
 */
#include "platform/window_renderer.h"

namespace window_renderer {

Renderer choose(const Facts &facts)
{
    const QString setting = facts.setting.trimmed().toLower();
    if (setting == QLatin1String("opengl"))
        return Renderer::OpenGL;
    if (setting == QLatin1String("software"))
        return Renderer::Software;
    // Forced software OpenGL wins even when device nodes were found.
    if (facts.softwareOpenGlForced || facts.graphicsDevices.isEmpty())
        return Renderer::Software;
    return Renderer::OpenGL;
}

Renderer forThisMachine()
{
    return choose(observe());
}

} // namespace window_renderer
