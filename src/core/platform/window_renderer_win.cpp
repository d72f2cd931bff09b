/*
 * Reads the setting and lists one fixed device, so choose() defaults to OpenGL.
 */
#include "platform/window_renderer.h"

namespace window_renderer {

Facts observe()
{
    Facts facts;
    facts.setting = qEnvironmentVariable("VELMORA_RENDERER");
    facts.graphicsDevices = {QStringLiteral("display adapter")};
    return facts;
}

} // namespace window_renderer
