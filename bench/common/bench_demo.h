#pragma once

// The demo service as the benchmarks start it: this build's service and generated media (unless
// the environment names others, VELMORA_DEMO_BIN and VELMORA_DEMO_MEDIA_CACHE), quiet. A
// benchmark target defines VELMORA_DEMO_BIN_PATH and VELMORA_DEMO_MEDIA_CACHE_DIR.

#include "demo_service.h"

#include <QByteArray>
#include <QStringList>
#include <cstdio>

namespace bench {

// False, with the service's words on the standard error, when it did not start. extraArguments
// go to the service after "--quiet" (a throttle: "--bandwidth", "<bytes per second>").
inline bool startDemoService(DemoService &service, const QStringList &extraArguments = {})
{
    if (qEnvironmentVariableIsEmpty("VELMORA_DEMO_BIN"))
        qputenv("VELMORA_DEMO_BIN", VELMORA_DEMO_BIN_PATH);
    if (qEnvironmentVariableIsEmpty("VELMORA_DEMO_MEDIA_CACHE"))
        qputenv("VELMORA_DEMO_MEDIA_CACHE", VELMORA_DEMO_MEDIA_CACHE_DIR);
    if (service.start(QStringList{QStringLiteral("--quiet")} + extraArguments))
        return true;
    std::fprintf(stderr, "the demo service did not start: %s\n", qPrintable(service.log()));
    return false;
}

} // namespace bench
