#pragma once

// The file work of an application update: the download into the user's private "velmora_updates"
// folder, its clean-up, the signature check and the launch of the installer.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>

class CancelToken;
class InstallerVerifier;

class AppUpdateHelper
{
public:
    using ProgressCallback = std::function<void(qint64 received, qint64 total)>;

    struct DownloadResult
    {
        enum class Kind {
            Done,        // path holds the installer
            Cancelled,   // the cancellation handle was used
            ClientError, // the HTTP client failed (status outside 200…299, network); message set
            OtherError,  // anything else (the file could not be written); message set
            Refused,     // the address is not a web address: nothing fetched; message set
        };
        Kind kind = Kind::OtherError;
        QString path;
        QString message;
        bool ok() const { return kind == Kind::Done; }
    };

    // What starting the installer and ending the application take; replaced in tests.
    struct Launcher
    {
        std::function<bool(const QString &path)> startDetached;
        std::function<void(int code)> exit;
    };

    // The user's private updates folder, "velmora_updates" (platform/update_files.h).
    static QString updatesDir();
    // The installer's file name for a download address; never leaves the updates folder.
    static QString fileNameFromUrl(const QString &url);

    // Empties the updates folder and downloads the installer into it (and, beside it, the detached
    // signature at the address + ".sig" when the server has one). Only http and https addresses
    // are fetched. A download cleans up only while it is the newest one. Never throws.
    static QCoro::Task<DownloadResult> downloadUpdate(QPointer<CancelToken> cancelToken, ProgressCallback onProgress,
                                                      QString url);

    // Deletes the updates folder with everything in it; ignores every failure.
    static void cleanupLeftoverUpdates();

    // Checks the installer at path, starts it detached and ends the application with code 0.
    // Returns only on failure, with the text for the user. A file that does not verify is removed.
    static QString openInstallerAndExit(const QString &path);
    static QString openInstallerAndExit(const QString &path, const InstallerVerifier &verifier, const Launcher &launcher);

    // "512 B", "1.5 KB", "5.0 MB", "1.25 GB".
    static QString formatBytes(qint64 n);

    static QString fileMissingMessage() { return QStringLiteral("فایل نصب پیدا نشد"); }
    static QString signatureInvalidMessage()
    {
        return QStringLiteral("امضای فایل نصب معتبر نیست؛ این فایل اجرا نمی‌شود.");
    }
    static QString downloadFailedMessage() { return QStringLiteral("دانلود با خطا مواجه شد"); }
    static QString invalidLinkMessage() { return QStringLiteral("لینک دانلود معتبر نیست"); }
};
