/*
 * Builds the full record of a title from JSON, delegating files, seasons, votes, people and
 * related cards to their own readers. Once built, a record is not edited: the with... methods
 * return a changed copy and leave the original as it was. Some keys are read without being kept,
 * just to check their kinds.
 */
#include "post_details.h"

#include "common/json.h"

namespace {

void checkTexts(const QJsonObject &obj, std::initializer_list<QStringView> keys)
{
    for (QStringView k : keys)
        json::checkText(obj, k);
}

} // namespace

PostDetails PostDetails::fromJson(const QJsonObject &obj)
{
    PostDetails d;
    d.m_id = json::integer(obj, u"id");
    d.m_title = json::text(obj, u"title");
    d.m_faTitle = json::text(obj, u"fa_title");
    d.m_link = json::text(obj, u"link");
    d.m_bgThumbnail = json::text(obj, u"bg_thumbnail");
    d.m_imdbRate = json::text(obj, u"imdb_rate");
    d.m_imdbVotes = json::integer(obj, u"imdb_votes");
    d.m_hasDubbed = json::boolean(obj, u"has_dubbed");
    d.m_hasSubtitle = json::boolean(obj, u"has_subtitle");
    d.m_summary = json::text(obj, u"summary");
    d.m_postType = json::text(obj, u"post_type");
    // The guard keeps "nothing sent" apart from "sent but empty": without the key the optional
    // stays unset, while a box with no files is set and reports isEmpty().
    if (json::has(obj, u"movies_dlbox"))
        d.m_moviesDlbox = MovieDownloadBox::fromJson(json::object(obj, u"movies_dlbox"));
    if (json::has(obj, u"series_dlbox"))
        d.m_seriesDlbox = json::objectList<Season>(obj, u"series_dlbox");
    if (json::has(obj, u"like_info"))
        d.m_likeInfo = LikeInfo::fromJson(json::object(obj, u"like_info"));
    d.m_isInWatchlist = json::boolean(obj, u"is_in_watchlist");
    d.m_agents = json::objectList<Metadata>(obj, u"agents");
    d.m_relatedPosts = json::objectList<Post>(obj, u"related_posts");
    d.m_watchStatus = json::text(obj, u"watch_status");
    d.m_watchSeasonId = json::textFormInt(obj, u"watch_season_id");
    d.m_watchEpisodeId = json::textFormInt(obj, u"watch_episode_id");
    // Stays unset without the key, so that "not voted" differs from an empty text.
    if (json::has(obj, u"user_rate"))
        d.m_userRate = json::text(obj, u"user_rate");
    d.m_time = json::integer(obj, u"time");
    d.m_genresId = json::integerList(obj, u"genres_id");
    d.m_type = json::text(obj, u"type");

    // Read for their types only.
    checkTexts(obj, {u"trailer", u"status", u"movie_status", u"update_text", u"age_rate",
                     u"awards_summary", u"top250movie", u"rotten_tomatometer", u"metacritic", u"mal",
                     u"mdl", u"message"});
    json::checkBoolean(obj, u"is_free");
    // The lists are parsed in full and thrown away, so an entry of the wrong kind is met here even
    // though no field holds it.
    for (QStringView k : {u"years", u"countries", u"languages", u"networks"})
        json::objectList<Metadata>(obj, k);
    json::checkArray(obj, u"play_days");
    json::objectList<Post>(obj, u"collection_posts");
    return d;
}

bool PostDetails::isSeries() const
{
    // Depends on "type" alone, not on "post_type" or on whether seasons were sent, so a series may
    // still have no seriesDlbox.
    return m_type == u"series";
}

QString PostDetails::getTime() const
{
    // Integer division drops the remaining seconds: 5399 gives "89 دقیقه", and anything from 0 to
    // 59 gives "0 دقیقه".
    return QString::number(m_time / 60) + QStringLiteral(" دقیقه");
}

PostDetails PostDetails::withVote(const LikeInfo &likeInfo, const QString &userRate) const
{
    // The copy is cheap, because Qt's strings and lists share their data until one side changes.
    PostDetails d = *this;
    d.m_likeInfo = likeInfo;
    // Sets the optional even when the text is empty, so this method cannot return a record to the
    // state of no vote.
    d.m_userRate = userRate;
    return d;
}

PostDetails PostDetails::withInWatchlist(bool isInWatchlist) const
{
    PostDetails d = *this;
    d.m_isInWatchlist = isInWatchlist;
    return d;
}

PostDetails PostDetails::withWatchStatus(const QString &status, qint64 seasonId, qint64 episodeId) const
{
    // Status, season and episode are replaced together, so the copy never pairs a new status with
    // the old position.
    PostDetails d = *this;
    d.m_watchStatus = status;
    d.m_watchSeasonId = seasonId;
    d.m_watchEpisodeId = episodeId;
    return d;
}
