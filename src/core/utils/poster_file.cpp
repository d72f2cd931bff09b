/*
 * Turns a poster's address and title into a file name, fetches the picture and stores it. The
 * functions share no state; download() relies on web_address::parse() to turn away other kinds of
 * address, and its bytes are what write() takes.
 */
#include "poster_file.h"

#include "web_address.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <memory>

namespace poster_file {

QString extension(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // Using the path alone keeps a query out of the extension: "/a/b.PNG?w=300" gives "png". Text
    // that is no valid URL, or has no path, is searched whole.
    const QString path = url.isValid() && !url.path().isEmpty() ? url.path() : address;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : path.mid(dot + 1).toLower();
    if (ext == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    static const QStringList known{QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("webp"), QStringLiteral("gif")};
    return known.contains(ext) ? ext : QStringLiteral("jpg");
}

QString fileName(const QString &title, const QString &extension)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // White space is folded before the replacement below, so a tab or line break becomes a blank
    // and not "_".
    QString spaced = title;
    spaced.replace(blanks, QStringLiteral(" "));
    QString name;
    name.reserve(spaced.size());
    for (const QChar c : spaced) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"<>:\"/\\|?*").contains(c))
            name.append(QLatin1Char('_'));
        else
            name.append(c);
    }
    auto trimEnds = [](QString &s) {
        while (!s.isEmpty() && (s.front().isSpace() || s.front() == QLatin1Char('.')))
            s.remove(0, 1);
        while (!s.isEmpty() && (s.back().isSpace() || s.back() == QLatin1Char('.')))
            s.chop(1);
    };
    trimEnds(name);
    if (name.size() > 120) {
        name.truncate(120);
        // The cut may leave a blank or dot at the new end, so the ends are trimmed again.
        trimEnds(name);
    }
    static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (reserved.match(name).hasMatch())
        name.prepend(QLatin1Char('_'));
    if (name.isEmpty())
        name = QStringLiteral("poster");
    return name + QLatin1Char('.') + extension;
}

QCoro::Task<std::optional<QByteArray>> download(QString address, qint64 maxBytes)
{
    const auto url = web_address::parse(address);
    if (!url)
        co_return std::nullopt;
    QNetworkAccessManager nam;
    QNetworkRequest request(*url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    QNetworkReply *raw = nam.get(request);
    // Declared after the manager, so the reply is destroyed first.
    std::unique_ptr<QNetworkReply> reply(raw);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, maxBytes, tooLarge](qint64 received, qint64 total) {
        // The total is -1 while the size is unknown; then the received count alone stops the
        // transfer. A declared size over the limit stops it at the first report.
        if (received > maxBytes || total > maxBytes) {
            *tooLarge = true;
            raw->abort();
        }
    });
    co_await raw;
    if (*tooLarge || reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        co_return std::nullopt;
    co_return bytes;
}

bool write(const QString &filePath, const QByteArray &bytes)
{
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Returning without commit() discards the temporary file and leaves an existing file at that
    // path unchanged.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace poster_file
