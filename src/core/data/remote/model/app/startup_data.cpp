/*
 * Assembles the start-up record from nested JSON objects and arrays, then lets the caller add what
 * JSON cannot tell: whether this build is outdated. The order is fromJson first, then
 * withBuildNumber, which passes the number down to AppVersion and returns a changed copy.
 */
#include "startup_data.h"

#include "common/json.h"

AppVersion AppVersion::fromJson(const QJsonObject &obj)
{
    AppVersion v;
    v.m_version = json::integer(obj, u"version");
    v.m_requiresVersion = json::integer(obj, u"requires_version");
    v.m_versionName = json::text(obj, u"version_name");
    v.m_description = json::text(obj, u"description");
    v.m_directDownloadLink = json::text(obj, u"direct_download_link");
    v.m_playstoreDownloadLink = json::text(obj, u"playstore_download_link");
    return v;
}

// Text that does not parse counts as build 0, which is below any positive version.
qint64 AppVersion::parseBuildNumber(const QString &buildNumber)
{
    return json::parseDecimal(buildNumber).value_or(0);
}

// Both tests are strict. Build 120 against version 125 and required version 110 gives available
// but not required; build 125 gives neither.
AppVersion AppVersion::withBuildNumber(qint64 ownBuildNumber) const
{
    AppVersion v = *this;
    v.m_updateAvailable = ownBuildNumber < m_version;
    v.m_updateRequired = ownBuildNumber < m_requiresVersion;
    return v;
}

AboutUs AboutUs::fromJson(const QJsonObject &obj)
{
    AboutUs a;
    a.m_about = json::text(obj, u"about");
    a.m_instagramPage = json::text(obj, u"instagram_page");
    a.m_telegramChannel = json::text(obj, u"telegram_channel");
    return a;
}

StartupData StartupData::fromJson(const QJsonObject &obj)
{
    StartupData s;
    s.m_genres = json::objectList<Genre>(obj, u"genres");
    s.m_version = AppVersion::fromJson(json::object(obj, u"version"));
    s.m_aboutUs = AboutUs::fromJson(json::object(obj, u"about_us"));
    s.m_vipInfo = VipInfo::fromJson(json::object(obj, u"vip_info"));
    s.m_promotions = json::objectList<Post>(obj, u"promotions");
    s.m_supportLink = json::text(obj, u"support_link");
    s.m_isAuth = json::boolean(obj, u"is_auth");
    s.m_haveUnreadNotif = json::boolean(obj, u"have_unread_notif");
    // These three keys are only checked; their values are not stored in the record.
    json::checkText(obj, u"url_hash");
    json::checkText(obj, u"new_token");
    json::checkText(obj, u"app_type");
    return s;
}

// Leaves this object unchanged, so the caller must keep the returned copy.
StartupData StartupData::withBuildNumber(qint64 ownBuildNumber) const
{
    StartupData s = *this;
    s.m_version = m_version.withBuildNumber(ownBuildNumber);
    return s;
}
