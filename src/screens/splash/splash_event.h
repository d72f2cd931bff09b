#pragma once

// Events of SplashBloc.

#include <QtGlobal>
#include <variant>

struct GetStartupData
{
};
struct StartAppUpdateDownload
{
};
struct AppUpdateDownloadProgress
{
    qint64 received = 0;
    qint64 total = 0; // 0 when the server gives no size
};
struct ResetAppUpdateDownload
{
};

using SplashEvent = std::variant<GetStartupData, StartAppUpdateDownload, AppUpdateDownloadProgress, ResetAppUpdateDownload>;
