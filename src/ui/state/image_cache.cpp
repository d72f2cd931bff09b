#include "image_cache.h"

#include <QDateTime>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace {

// Keeps answers that carry no expiry for a month: without one the manager would ask the server
// again every time, whatever the request prefers.
class ImageDiskCache : public QNetworkDiskCache
{
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override
    {
        if (metaData.expirationDate().isValid())
            return QNetworkDiskCache::prepare(metaData);
        QNetworkCacheMetaData kept(metaData);
        kept.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
        return QNetworkDiskCache::prepare(kept);
    }
};

} // namespace

ImageCacheFactory::ImageCacheFactory(QString folder, qint64 maximumBytes)
    : m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder)), m_maximumBytes(maximumBytes)
{
}

QString ImageCacheFactory::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

QNetworkAccessManager *ImageCacheFactory::create(QObject *parent)
{
    // Called on the engine's loading threads: everything made here belongs to that thread.
    return new CachingImageManager(m_folder, m_maximumBytes, parent);
}

CachingImageManager::CachingImageManager(const QString &folder, qint64 maximumBytes, QObject *parent)
    : QNetworkAccessManager(parent)
{
    auto *cache = new ImageDiskCache(this);
    cache->setCacheDirectory(folder);
    cache->setMaximumCacheSize(maximumBytes);
    setCache(cache);
    setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    setTransferTimeout(30000);
}

QNetworkReply *CachingImageManager::createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    const QString scheme = request.url().scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // The views load their own artwork from resources without a network manager; anything
        // else reaching here (file:, data:, other handlers) is not ours to fetch.
        // The manager answers an address of no known protocol with ProtocolUnknownError.
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QStringLiteral("refused:")));
        return QNetworkAccessManager::createRequest(op, refused, outgoingData);
    }
    QNetworkRequest cached(request);
    if (op == GetOperation)
        cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    return QNetworkAccessManager::createRequest(op, cached, outgoingData);
}
