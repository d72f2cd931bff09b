#pragma once

#include "http_server.h"

#include <QDir>
#include <QHash>
#include <QString>

struct Service;

// The media server: generated clips ("/media/..."), subtitles, images ("/img/...") and the update
// installer ("/updates/..."), all with byte ranges, ETag and Last-Modified.
class MediaSite
{
public:
    explicit MediaSite(Service &service);

    // Generates the clips once (ffmpeg) into the media folder; quick when they exist.
    bool prepare(QString &error);
    HttpResponse handle(HttpRequest &request);

    static QStringList qualityCodes();
    QString clipPath(const QString &qualityCode) const;
    // "clip" (a few seconds, for trailers), "film" or "episode" (full length) at a quality.
    QString mediaPath(const QString &kind, const QString &qualityCode) const;
    QByteArray installer() const { return m_installer; }

    // Renders (or reuses) an image file for an "/img/..." path; empty when the path names none.
    QString imageFile(const QString &path);

private:
    bool generate(const QDir &work, QString &error);
    HttpResponse serveFile(HttpRequest &request, const QString &path, const QByteArray &type);
    HttpResponse serveBytes(HttpRequest &request, const QByteArray &data, const QByteArray &type, const QDateTime &modified);

    Service &m_service;
    QByteArray m_installer;
    QByteArray m_installerSignature;
    QDateTime m_started;
    int m_etagGeneration = 0;
};
