#pragma once

// The download chooser of a title ("باکس دانلود"): a film's files or a series' episodes by season,
// version type and quality, each to queue for download or to copy its link, and a whole group of
// episodes at once. The filters (season option, quality, the two toggles) and the open cards are
// those of the online-play chooser, all closed at first and without the stored quality preference.
//
// Every action that hands out a file passes the media access gate ("دانلود"); a refusal goes to the
// view (accessRefused) with the gate's dialog texts. Questions the view asks on the chooser's
// behalf (download or copy, which quality) arrive as downloadOrCopyAsked and pickAsked and are
// answered with answerDownload / answerCopy, pick or dismiss; answers after close() are ignored.
// Queued files leave through enqueueRequested.

#include "data/remote/model/videos/post_details.h"
#include "post_download_rules.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

class StreamChoiceController;

class PostDownloadController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)
    Q_PROPERTY(bool isSeries READ isSeries CONSTANT)

public:
    // Whether the title is a series, the film's box, the title's id, poster address, seasons and
    // title text.
    PostDownloadController(bool isSeries, std::optional<MovieDownloadBox> box, qint64 postId, QString posterUrl,
                           QList<Season> seasons, QString title, QObject *parent = nullptr);
    static PostDownloadController *forDetails(const PostDetails &details, const QString &title,
                                              const QString &posterUrl, QObject *parent = nullptr);

    bool isSeries() const { return m_isSeries; }
    QVariantMap view() const;
    // The chooser's filters and open cards.
    StreamChoiceController *filters() const { return m_filters; }

    // The filter row and the cards, as in the online-play chooser.
    Q_INVOKABLE void stepSeason(int step);
    Q_INVOKABLE void chooseSeasonOption(int option);
    Q_INVOKABLE void chooseQuality(const QString &value);
    Q_INVOKABLE void setSubtitleToggle(bool on);
    Q_INVOKABLE void setDubbedToggle(bool on);
    Q_INVOKABLE void toggleSeason(int season);
    Q_INVOKABLE void toggleSection(const QString &key, int position);

    // A film file's "دانلود" (its position in the type's full list): asks download or copy.
    Q_INVOKABLE void downloadFilm(int type, int position);
    // An episode tile (its position in the shown group) and its copy icon.
    Q_INVOKABLE void downloadEpisode(int season, int type, int position);
    Q_INVOKABLE void copyEpisode(int season, int type, int position);
    // "دانلود تمامی لینک ها" and "کپی تمامی لینک ها" of a version-type card.
    Q_INVOKABLE void downloadAll(int season, int type);
    Q_INVOKABLE void copyAll(int season, int type);

    // Answers to the questions.
    Q_INVOKABLE void answerDownload() { answer(int(post_download::DownloadOrCopyAction::download)); }
    Q_INVOKABLE void answerCopy() { answer(int(post_download::DownloadOrCopyAction::copy)); }
    // A row of the offered menu (its value).
    Q_INVOKABLE void pick(int value) { answer(value); }
    Q_INVOKABLE void dismiss() { m_pending = nullptr; }
    // The view is gone: pending questions lapse.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void enqueueRequested(const QString &url, const QString &title, qint64 postId, const QString &posterUrl,
                          const QString &quality, const QString &sizeLabel);
    // A snackbar text.
    void message(const QString &text);
    // The gate refused: its dialog ({text, confirmText, cancelText, route}).
    void accessRefused(const QVariantMap &answer);
    void downloadOrCopyAsked(const QString &question);
    // Rows {text, value} of the dark menu.
    void pickAsked(const QVariantList &rows);

private:
    struct Shown
    {
        MovieType type = MovieType::subtitle;
        QualityInfo group;
        // The groups the tile's file may come from (see typeGroups), and where each tile comes from.
        QList<QualityInfo> groups;
        QList<int> sources;
        bool qualityChosen = false;
    };
    std::optional<Shown> shown(int season, int type) const;
    QVariantList seasonsView() const;
    QVariantList sectionsView(int season) const;

    void answer(int value);
    void ask(const QVariantList &rows, std::function<void(int)> then);
    bool passGate();
    void enqueue(const MovieInfo &file, std::optional<QString> seasonName, std::optional<int> episode);
    void send(const post_download::DownloadRequest &request);
    void copyLink(const QString &link);
    // The tile's file (enriched) and its episode number, asking for the quality when several
    // groups offer it.
    void chooseEpisodeFile(int season, int type, int position, std::function<void(const MovieInfo &, int)> then);
    void chooseGroup(int season, int type, std::function<void(const QualityInfo &)> then);
    post_download::RequestOrigin origin(std::optional<QString> seasonName, std::optional<int> episode) const;

    bool m_isSeries = false;
    std::optional<MovieDownloadBox> m_box;
    qint64 m_postId = 0;
    QString m_posterUrl;
    QList<Season> m_seasons;
    QString m_title;
    StreamChoiceController *m_filters = nullptr;
    bool m_open = true;
    std::function<void(int)> m_pending;
};
