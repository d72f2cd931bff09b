/*
 * Downloads an installer and its detached signature into the updates folder, then checks and
 * starts it in a separate step. Both downloads go through one streaming coroutine that writes
 * chunks to a file as they arrive and records in a Transfer why it stopped, which the caller turns
 * into a result kind and a text. A process-wide counter decides which download may delete files. A
 * finished download is not yet a verified one: the signature is checked only when the installer is
 * about to be opened.
 */
#include "app_update_helper.h"

#include "common/logging.h"
#include "net/dio_helper.h"
#include "net/http_types.h"
#include "platform/installer_verifier.h"
#include "platform/update_files.h"
#include "utils/web_address.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QCoroSignal>
#include <QUrl>

namespace {

const QString kDefaultFileName = QStringLiteral("velmora_setup.exe");
constexpr qint64 kStepWithoutSize = 262144; // 256 KiB

// One GET streamed into a file, with progress steps. Runs until the reply finishes.
struct Transfer
{
    // Borrowed: the file and this struct must outlive the stream call, which holds plain pointers
    // to them while it is suspended.
    QFile *file = nullptr;
    AppUpdateHelper::ProgressCallback onProgress; // may be empty
    qint64 received = 0;
    // Stays 0 when the server gives no usable length; progress then goes by bytes instead of
    // percent.
    qint64 total = 0;
    // Starts at -1 so that the first chunk is reported even though its step is 0.
    int lastStep = -1;
    int status = 0;
    bool badStatus = false;
    bool writeFailed = false;
};

// The newest download of this process. Each download owns the updates folder until a newer one
// starts; only the owner may clean up there, so the clean-up of a download that was reset and
// replaced never deletes its successor's file.
quint64 latestDownload = 0;

// A GET. Redirects are followed (statuses below 400 are not failures), never from HTTPS to HTTP;
// Qt itself follows them only to http and https addresses.
QNetworkReply *get(QNetworkAccessManager &nam, const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Zero turns the transfer timeout off, so a slow download is not cut short; it can still be
    // ended through the cancel token.
    request.setTransferTimeout(0);
    return nam.get(request);
}

// Streams the reply into transfer.file; true when the body arrived whole with a 2xx status.
QCoro::Task<bool> stream(QNetworkReply *reply, Transfer *t)
{
    // Reads the status and length once, on the first call that finds an answer; later calls return
    // at the first test. It runs before any byte is written, so the body of an error page does not
    // end up in the file.
    auto checkStatus = [reply, t]() {
        if (t->status != 0)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || status.toInt() == 0)
            return; // no answer (yet)
        t->status = status.toInt();
        if (t->status < 200 || t->status > 299) {
            t->badStatus = true;
            return;
        }
        bool ok = false;
        const qint64 length = reply->rawHeader("content-length").trimmed().toLongLong(&ok);
        t->total = ok && length > 0 ? length : 0;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, t, checkStatus]() {
        checkStatus();
        if (t->badStatus || t->writeFailed) {
            // Aborting makes the reply finish, which wakes the coroutine below; the flag set
            // beforehand tells this abort from a cancellation or a network error.
            reply->abort();
            return;
        }
        const QByteArray chunk = reply->readAll();
        // A short write, as on a full disk, counts as a failure, since the file would have a gap.
        if (t->file->write(chunk) != chunk.size()) {
            t->writeFailed = true;
            reply->abort();
            return;
        }
        t->received += chunk.size();
        int step = 0;
        // With a length of 1000, 505 received bytes give step 50; without a length, 600000 bytes
        // give step 2. The bound keeps the percentage at 100 if more arrives than was announced.
        if (t->total >= 1)
            step = static_cast<int>(qBound(qint64(0), t->received * 100 / t->total, qint64(100)));
        else
            step = static_cast<int>(t->received / kStepWithoutSize);
        // Only a change of step is reported, which limits a download of known length to about a
        // hundred calls instead of one per chunk.
        if (step != t->lastStep) {
            t->lastStep = step;
            if (t->onProgress)
                t->onProgress(t->received, t->total);
        }
    });
    // A reply that has already finished does not emit the signal again, so waiting for it then
    // would never end.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    checkStatus(); // an empty body gives no readyRead, and an error status may come without one
    co_return !t->badStatus && !t->writeFailed && reply->error() == QNetworkReply::NoError;
}

QUrl signatureUrl(const QUrl &url)
{
    QUrl sig = url;
    // The suffix goes on the path, so a query stays behind it: "/a.exe?v=2" becomes
    // "/a.exe.sig?v=2". Taking the path encoded and setting it in strict mode keeps its percent
    // escapes as they were.
    sig.setPath(url.path(QUrl::FullyEncoded) + QStringLiteral(".sig"), QUrl::StrictMode);
    return sig;
}

} // namespace

QString AppUpdateHelper::updatesDir()
{
    return update_files::updatesFolder();
}

QString AppUpdateHelper::fileNameFromUrl(const QString &url)
{
    QString name;
    const QUrl parsed(url, QUrl::StrictMode);
    if (parsed.isValid() && !parsed.path().isEmpty()) {
        const QString rawPath = parsed.path(QUrl::FullyEncoded);
        // The split comes before the decoding, so an escaped separator can still be inside the
        // segment: "/dl/..%5Csetup.exe" gives "..\setup.exe", which the cut below reduces to
        // "setup.exe".
        const QString segment = QUrl::fromPercentEncoding(rawPath.section(QLatin1Char('/'), -1).toUtf8());
        if (segment.contains(QLatin1Char('.')))
            name = segment;
    }
    // Only the last component of the decoded name: "../", "..\\" and directories are dropped.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    name.remove(QChar(0));
    // Tested again because the cut may have removed the part with the dot: "v1.2/setup" leaves
    // "setup", which falls back to the default name.
    if (!name.contains(QLatin1Char('.')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return kDefaultFileName;
    return name;
}

QCoro::Task<AppUpdateHelper::DownloadResult> AppUpdateHelper::downloadUpdate(QPointer<CancelToken> cancelToken,
                                                                              ProgressCallback onProgress, QString url)
{
    using Kind = DownloadResult::Kind;
    // Only a web address is fetched: never a local file, a resource or another handler's link.
    const std::optional<QUrl> parsed = web_address::parse(url);
    if (!parsed) {
        qCWarning(lcDownload) << "Update address refused: not a web address";
        co_return DownloadResult{Kind::Refused, {}, invalidLinkMessage()};
    }
    const QUrl address = *parsed;
    // The number is taken before the folder is touched, so an older download that resumes later
    // finds a higher one and leaves the files alone. A refused address returns above without
    // taking one.
    const quint64 download = ++latestDownload;
    // What this download leaves behind is its own to remove only while no newer one has started.
    auto removeOwn = [download](const QString &path) {
        if (latestDownload == download)
            QFile::remove(path);
    };

    const QString folder = updatesDir();
    update_files::removeFolder(folder);
    QString folderProblem;
    if (!update_files::prepareUpdatesFolder(&folderProblem)) {
        qCWarning(lcDownload) << "Update folder cannot be used:" << folderProblem;
        co_return DownloadResult{Kind::OtherError, {}, downloadFailedMessage()};
    }
    const QString target = QDir(folder).filePath(fileNameFromUrl(url));

    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcDownload) << "Update file cannot be written";
        co_return DownloadResult{Kind::OtherError, {}, downloadFailedMessage()};
    }
    // A cancellation that came before the signal is connected would go unnoticed, so the state is
    // checked once by hand.
    if (cancelToken && cancelToken->isCancelled()) {
        file.close();
        removeOwn(target);
        co_return DownloadResult{Kind::Cancelled, {}, {}};
    }

    // The manager owns its replies and lives in the coroutine frame, so it must stay declared out
    // here, where it outlasts both transfers.
    QNetworkAccessManager nam;
    Transfer transfer;
    transfer.file = &file;
    transfer.onProgress = onProgress;
    QNetworkReply *reply = get(nam, address);
    QMetaObject::Connection cancelConnection;
    if (cancelToken)
        cancelConnection = QObject::connect(cancelToken, &CancelToken::cancelled, reply, &QNetworkReply::abort);

    const bool ok = co_await stream(reply, &transfer);
    QObject::disconnect(cancelConnection);
    // The error details are copied before the reply is released, because the branches below still
    // need them.
    const QString errorText = reply->errorString();
    const QNetworkReply::NetworkError transportError = reply->error();
    reply->deleteLater();
    // Closing comes before any removal, since Windows does not normally delete an open file; it
    // also flushes the last bytes.
    file.close();

    // The order of these tests matters: a cancellation, a bad status and a failed write all end in
    // an aborted reply, so the specific causes are ruled out before the transport error is used
    // for the text.
    if (!ok) {
        removeOwn(target);
        if (cancelToken && cancelToken->isCancelled())
            co_return DownloadResult{Kind::Cancelled, {}, {}};
        if (transfer.badStatus)
            co_return DownloadResult{Kind::ClientError, {},
                                     QStringLiteral("دانلود با خطا مواجه شد (%1)").arg(transfer.status)};
        if (transfer.writeFailed)
            co_return DownloadResult{Kind::OtherError, {}, downloadFailedMessage()};
        qCWarning(lcDownload) << "Update download failed:" << logging::redactUrl(address) << errorText;
        co_return DownloadResult{Kind::ClientError, {}, DioHelper::transportErrorText(transportError)};
    }

    // A closing report, whatever the last step was. Without a known length the received count
    // stands in for the total, so 600000 bytes are shown as 600000 of 600000.
    if (onProgress) {
        if (transfer.total >= 1)
            onProgress(transfer.received, transfer.total);
        else
            onProgress(transfer.received, transfer.received);
    }

    // The detached signature, when the server publishes one; without it the check refuses the file.
    const QString sigPath = Ed25519InstallerVerifier::signaturePath(target);
    QFile sigFile(sigPath);
    if (sigFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Transfer sigTransfer;
        sigTransfer.file = &sigFile;
        QNetworkReply *sigReply = get(nam, signatureUrl(address));
        if (cancelToken)
            cancelConnection = QObject::connect(cancelToken, &CancelToken::cancelled, sigReply, &QNetworkReply::abort);
        const bool sigOk = co_await stream(sigReply, &sigTransfer);
        QObject::disconnect(cancelConnection);
        sigReply->deleteLater();
        sigFile.close();
        // A partial or error answer must not stay behind as a signature. Only a cancellation takes
        // the installer with it; otherwise the download still ends as Done.
        if (!sigOk) {
            removeOwn(sigPath);
            if (cancelToken && cancelToken->isCancelled()) {
                removeOwn(target);
                co_return DownloadResult{Kind::Cancelled, {}, {}};
            }
            qCInfo(lcDownload) << "No detached signature for the update";
        }
    }
    co_return DownloadResult{Kind::Done, target, {}};
}

void AppUpdateHelper::cleanupLeftoverUpdates()
{
    if (!update_files::removeFolder(updatesDir()))
        qCWarning(lcDownload) << "Leftover updates could not be removed completely";
}

QString AppUpdateHelper::openInstallerAndExit(const QString &path)
{
    const auto verifier = InstallerVerifier::createDefault();
    Launcher launcher{[](const QString &p) { return update_files::startInstallerDetached(p); },
                      [](int code) {
                          // This only asks the event loop to end, so control comes back and the
                          // caller receives an empty text.
                          QCoreApplication::exit(code);
                      }};
    return openInstallerAndExit(path, *verifier, launcher);
}

// The order is fixed: the file must exist, then verify, then start, and only then does the
// application end. A failed check deletes the installer and its signature, while a failed start
// leaves both in place.
QString AppUpdateHelper::openInstallerAndExit(const QString &path, const InstallerVerifier &verifier,
                                              const Launcher &launcher)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return fileMissingMessage();
    QString reason;
    if (!verifier.verify(path, &reason)) {
        qCWarning(lcDownload) << "Update installer refused:" << reason;
        QFile::remove(path);
        QFile::remove(Ed25519InstallerVerifier::signaturePath(path));
        return signatureInvalidMessage();
    }
    if (!launcher.startDetached(path)) {
        qCWarning(lcDownload) << "Update installer could not be started";
        return QStringLiteral("اجرای فایل نصب ممکن نشد");
    }
    launcher.exit(0);
    return {};
}

// Units change at powers of 1024 and the limit is tested before rounding, so 1048575 bytes read
// "1024.0 KB" and one byte more reads "1.0 MB".
QString AppUpdateHelper::formatBytes(qint64 n)
{
    if (n < 1024)
        return QStringLiteral("%1 B").arg(n);
    if (n < 1048576)
        return QStringLiteral("%1 KB").arg(static_cast<double>(n) / 1024.0, 0, 'f', 1);
    if (n < 1073741824)
        return QStringLiteral("%1 MB").arg(static_cast<double>(n) / 1048576.0, 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(static_cast<double>(n) / 1073741824.0, 0, 'f', 2);
}
