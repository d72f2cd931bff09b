#pragma once

// The state of one stream chooser for its view: the online-play overlay of a title page (a film's
// files or a series' episodes, closed with the PlayerArgs to play) or the seasons modal inside the
// player (closed by choosing an episode, reported through episodeSelected). Season option, open
// season, open version-type card per list, quality filter, the two toggles and the watched marks;
// the view reads one `view` map rebuilt from them and sends the user's actions as calls.

#include "data/remote/model/videos/post_details.h"
#include "stream_choice_rules.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <functional>
#include <optional>

class VideoRepository;

class StreamChoiceController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)
    Q_PROPERTY(bool isSeries READ isSeries CONSTANT)
    Q_PROPERTY(bool isSeasonsModal READ isSeasonsModal CONSTANT)

public:
    // The overlay over a title: its record (absent while the page has none), whether it is a
    // series, the film's box and the series' seasons.
    StreamChoiceController(std::optional<PostDetails> details, bool isSeries, std::optional<MovieDownloadBox> box,
                           QList<Season> seasons, QObject *parent = nullptr);
    // The overlay for a title record: its own box or seasons.
    static StreamChoiceController *forDetails(const PostDetails &details, QObject *parent = nullptr);

    // The seasons modal: where the player is, which episodes are watched (season index, episode
    // position), and the series' seasons.
    using WatchedPredicate = std::function<bool(int season, int position)>;
    StreamChoiceController(QList<Season> seasons, int currentSeason, int currentEpisode, MovieType currentType,
                           WatchedPredicate watched, QObject *parent = nullptr);

    // The overlay's two reads at open: the quality filter from the stored preference (at once),
    // and the watched episodes of a series from the history (when it answers, if still open).
    void open(int qualityPreference, VideoRepository *history);
    // The view is gone: later answers change nothing.
    Q_INVOKABLE void close() { m_open = false; }

    bool isSeries() const { return m_isSeries; }
    bool isSeasonsModal() const { return m_modal; }
    QVariantMap view() const;
    // The filter row of the view: quality pill and menu, the two toggles and, for a series, the
    // season options and pill (the download chooser shows the same row).
    QVariantMap filterView() const;
    // A film's version-type cards with their files' lines.
    QVariantList filmView(const std::optional<QString> &quality) const;

    // Season pill and chevrons.
    Q_INVOKABLE void stepSeason(int step);
    Q_INVOKABLE void chooseSeasonOption(int option);
    // Quality menu: "__all__" for all qualities or a label.
    Q_INVOKABLE void chooseQuality(const QString &value);
    Q_INVOKABLE void setSubtitleToggle(bool on);
    Q_INVOKABLE void setDubbedToggle(bool on);
    // Expanding: a season card, a version-type card of a list ("movie" or "s" and the season).
    Q_INVOKABLE void toggleSeason(int season);
    Q_INVOKABLE void toggleSection(const QString &key, int position);

    // What the overlay closes with after the access gate let it through: PlayerArgs for a film's
    // file (its position in the type's full list) or an episode; nothing when the file has no link
    // or the title's record is absent.
    Q_INVOKABLE QVariant filmArgs(int type, int position) const;
    Q_INVOKABLE QVariant episodeArgs(int season, int type, int episodeIndex) const;
    // The seasons modal's tile: announces the choice.
    Q_INVOKABLE void selectEpisode(int season, int position, int type);

    // For tests and the view.
    std::optional<QString> selectedQuality() const { return m_selectedQuality; }
    std::optional<QString> currentQuality() const;
    QStringList qualityOptions() const;
    int seasonOption() const { return m_seasonOption; }
    std::optional<int> expandedSeason() const { return m_expandedSeason; }
    std::optional<int> expandedSection(const QString &key) const;
    const QSet<QString> &watched() const { return m_watched; }
    stream_choice::TypeToggles toggles() const { return {m_subtitleOn, m_dubbedOn}; }

    // The key of a season's version-type cards ("s" and the season index), and one card's view
    // {key, position, type, label, icon, expanded}.
    static QString seasonKey(int season);
    static QVariantMap cardView(const QString &key, int position, MovieType type, bool expanded);

Q_SIGNALS:
    void changed();
    void episodeSelected(int season, int position, int type);

private:
    QCoro::Task<> loadWatched(VideoRepository *history, qint64 postId);
    stream_choice::GroupChoice groupChoice() const;
    int seasonOptionCount() const { return int(m_seasons.size()) + 1; }
    QVariantList seasonsView(const std::optional<QString> &quality) const;
    QVariantList sectionsView(int season, const std::optional<QString> &quality) const;
    bool tileWatched(int season, int position, int episodeIndex) const;

    std::optional<PostDetails> m_details;
    bool m_isSeries = false;
    bool m_modal = false;
    std::optional<MovieDownloadBox> m_box;
    QList<Season> m_seasons;
    int m_currentSeason = -1;
    int m_currentEpisode = -1;
    MovieType m_currentType = MovieType::subtitle;
    WatchedPredicate m_watchedPredicate;

    bool m_open = true;
    int m_seasonOption = 0;
    std::optional<int> m_expandedSeason;
    QHash<QString, int> m_expandedSections;
    QSet<QString> m_watched;
    std::optional<QString> m_selectedQuality;
    bool m_subtitleOn = false;
    bool m_dubbedOn = false;
};
