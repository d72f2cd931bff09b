#pragma once

// The start-up bundle: genres, version information, subscription status and a few settings.

#include "data/remote/model/record_field.h"
#include "data/remote/model/videos/genre.h"
#include "data/remote/model/videos/post.h"
#include "vip_info.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class AppVersion
{
    Q_GADGET
    // Build number of the newest release.
    VELMORA_PROPERTY(qint64, version)
    // Lowest build number that may still run.
    VELMORA_PROPERTY(qint64, requiresVersion)
    VELMORA_PROPERTY(QString, versionName)
    // Release notes shown in the update prompt.
    VELMORA_PROPERTY(QString, description)
    // Address of the Windows installer of the newest release.
    VELMORA_PROPERTY(QString, directDownloadLink)
    VELMORA_PROPERTY(QString, playstoreDownloadLink)
    // Derived by comparing with the application's own build number (see withBuildNumber).
    VELMORA_PROPERTY(bool, updateAvailable)
    VELMORA_PROPERTY(bool, updateRequired)

public:
    // Both derived flags are false when read.
    static AppVersion fromJson(const QJsonObject &obj);
    // The application's build number as text parsed as a decimal integer, 0 when it is not one.
    static qint64 parseBuildNumber(const QString &buildNumber);
    // A copy with the derived flags set against the application's own build number:
    // updateAvailable when it is below `version`, updateRequired when below `requiresVersion`.
    AppVersion withBuildNumber(qint64 ownBuildNumber) const;

    bool operator==(const AppVersion &) const = default;
};

class AboutUs
{
    Q_GADGET
    VELMORA_PROPERTY(QString, about)
    VELMORA_PROPERTY(QString, instagramPage)
    VELMORA_PROPERTY(QString, telegramChannel)

public:
    static AboutUs fromJson(const QJsonObject &obj);

    bool operator==(const AboutUs &) const = default;
};

class StartupData
{
    Q_GADGET
    VELMORA_FIELD(QList<Genre>, genres)
    VELMORA_PROPERTY(AppVersion, version)
    VELMORA_PROPERTY(AboutUs, aboutUs)
    VELMORA_PROPERTY(VipInfo, vipInfo)
    VELMORA_FIELD(QList<Post>, promotions)
    VELMORA_PROPERTY(QString, supportLink)
    // Whether the API key sent with the request is valid.
    VELMORA_PROPERTY(bool, isAuth)
    VELMORA_PROPERTY(bool, haveUnreadNotif)

public:
    // "url_hash", "new_token" and "app_type" are checked to be texts and not kept.
    static StartupData fromJson(const QJsonObject &obj);
    // A copy with the version's derived flags set (see AppVersion::withBuildNumber).
    StartupData withBuildNumber(qint64 ownBuildNumber) const;

    bool operator==(const StartupData &) const = default;
};
