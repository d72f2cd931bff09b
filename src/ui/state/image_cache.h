#pragma once

// One network image cache for every poster, background and avatar the views load. The QML engine
// asks the factory for a network manager per loading thread; every manager it makes keeps its
// answers in the same size-bounded disk cache (the cache location's "images" folder), and a
// request for an address already on disk is answered from there without asking the server again
// (an image address names one picture: a new picture comes with a new address).

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class ImageCacheFactory : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr qint64 kDefaultMaximumBytes = 256LL * 1024 * 1024;

    // folder empty: the user's cache location + "/images".
    explicit ImageCacheFactory(QString folder = {}, qint64 maximumBytes = kDefaultMaximumBytes);

    QNetworkAccessManager *create(QObject *parent) override;

    QString folder() const { return m_folder; }
    qint64 maximumBytes() const { return m_maximumBytes; }

    static QString defaultFolder();

private:
    QString m_folder;
    qint64 m_maximumBytes;
};

// The manager the factory makes: images come from the disk cache when they are there, are
// fetched over http and https only, and follow redirects only to an address at least as safe.
class CachingImageManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    CachingImageManager(const QString &folder, qint64 maximumBytes, QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;
};
