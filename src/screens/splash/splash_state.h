#pragma once

// States of the start-up flow and of the update download that SplashSuccess carries. Immutable
// values; QML reads them through the gadget properties below.

#include "data/remote/model/app/startup_data.h"

#include <QObject>
#include <QString>

class UpdateDownloadState
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(qint64 received READ received CONSTANT)
    Q_PROPERTY(qint64 total READ total CONSTANT)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    enum class Kind { UpdateDownloadIdle, UpdateDownloadDownloading, UpdateDownloadReady, UpdateDownloadError };
    Q_ENUM(Kind)

    UpdateDownloadState() = default;
    static UpdateDownloadState idle() { return {}; }
    static UpdateDownloadState downloading(qint64 received, qint64 total)
    {
        UpdateDownloadState s;
        s.m_kind = Kind::UpdateDownloadDownloading;
        s.m_received = received;
        s.m_total = total;
        return s;
    }
    static UpdateDownloadState ready(QString path)
    {
        UpdateDownloadState s;
        s.m_kind = Kind::UpdateDownloadReady;
        s.m_path = std::move(path);
        return s;
    }
    static UpdateDownloadState error(QString message)
    {
        UpdateDownloadState s;
        s.m_kind = Kind::UpdateDownloadError;
        s.m_message = std::move(message);
        return s;
    }

    Kind kind() const { return m_kind; }
    qint64 received() const { return m_received; }
    qint64 total() const { return m_total; }
    QString path() const { return m_path; }
    QString message() const { return m_message; }

private:
    Kind m_kind = Kind::UpdateDownloadIdle;
    qint64 m_received = 0;
    qint64 m_total = 0;
    QString m_path;
    QString m_message;
};

class SplashState
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(AppVersion version READ version CONSTANT)
    Q_PROPERTY(UpdateDownloadState download READ download CONSTANT)
    Q_PROPERTY(bool updateAvailable READ updateAvailable CONSTANT)
    Q_PROPERTY(bool updateRequired READ updateRequired CONSTANT)
    Q_PROPERTY(QString versionName READ versionName CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    // What the update prompt's progress form shows (see progressFraction and amountText).
    Q_PROPERTY(qint64 shownReceived READ shownReceived CONSTANT)
    Q_PROPERTY(qint64 shownTotal READ shownTotal CONSTANT)
    Q_PROPERTY(int percent READ percent CONSTANT)
    Q_PROPERTY(double progressFraction READ progressFraction CONSTANT)
    Q_PROPERTY(QString amountText READ amountText CONSTANT)

public:
    enum class Kind { SplashInitial, SplashLoading, SplashSuccess, SplashError };
    Q_ENUM(Kind)

    SplashState() = default;
    static SplashState initial() { return {}; }
    static SplashState loading() { return SplashState(Kind::SplashLoading); }
    static SplashState error() { return SplashState(Kind::SplashError); }
    static SplashState success(AppVersion version, UpdateDownloadState download = {})
    {
        SplashState s(Kind::SplashSuccess);
        s.m_version = std::move(version);
        s.m_download = std::move(download);
        return s;
    }
    // The same success with another download state; the version stays.
    SplashState copyWith(UpdateDownloadState download) const
    {
        SplashState s = *this;
        s.m_download = std::move(download);
        return s;
    }

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::SplashSuccess; }
    AppVersion version() const { return m_version; }
    UpdateDownloadState download() const { return m_download; }
    bool updateAvailable() const { return m_version.updateAvailable(); }
    bool updateRequired() const { return m_version.updateRequired(); }
    QString versionName() const { return m_version.versionName(); }
    QString description() const { return m_version.description(); }

    // Downloading: the received and total bytes; ready: the installer's size on disk for both
    // (0 when it cannot be read); otherwise 0.
    qint64 shownReceived() const;
    qint64 shownTotal() const;
    // received × 100 ÷ total clamped to 0…100 when total ≥ 1, else 0; 100 when ready.
    int percent() const;
    // The bar: received ÷ total clamped to 0…1 (0 when total < 1), at least 0.02 once a byte arrived.
    double progressFraction() const;
    // "1.5 MB" without a size; otherwise "40% (2.0 MB از 5.0 MB)".
    QString amountText() const;

private:
    explicit SplashState(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::SplashInitial;
    AppVersion m_version;
    UpdateDownloadState m_download;
};

Q_DECLARE_METATYPE(UpdateDownloadState)
Q_DECLARE_METATYPE(SplashState)
