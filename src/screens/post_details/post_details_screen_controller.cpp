/*
 * Turns the bloc's state into the values the title page shows, and the page's calls into bloc
 * events or navigation requests. Getters compute their answer afresh from the current state and
 * the opening card, so nothing derived is cached and changed() is what makes the page read again.
 * Data flows one way: an action adds an event, the bloc moves to a new state, and onState() turns
 * raised counters into one-shot signals before announcing the change. List getters and the open
 * calls that take an index work on the same order, so an index from the page must refer to the
 * list as it stands now.
 */
#include "post_details_screen_controller.h"

#include "continue_watch.h"
#include "data/local/temp_db.h"
#include "navigation/search_launch_args.h"
#include "navigation/taxonomy_posts_args.h"
#include "player/player_args.h"
#include "post_details_texts.h"
#include "report_cubit.h"
#include "utils/poster_file.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <cmath>

namespace texts = post_details_texts;

// Any argument that is not exactly a Post leaves m_post default-constructed and loads nothing, so
// the page then stays without a view unless another party feeds the bloc.
PostDetailsScreenController::PostDetailsScreenController(PostDetailsBloc *bloc, const QVariant &argument, QObject *parent)
    : QObject(parent)
    , m_bloc(bloc)
{
    // Connected before the load is added, so that even a state emitted during add() reaches
    // onState().
    connect(m_bloc, &BlocBase::stateChanged, this, &PostDetailsScreenController::onState);
    if (argument.metaType() == QMetaType::fromType<Post>()) {
        m_post = argument.value<Post>();
        m_bloc->add(LoadPostDetailsEvent{m_post});
    }
}

// Compares the state's running counters with the last ones seen here, because the text alone
// cannot tell a new failure from an old one. If likeErrorCount goes from 1 to 2 with the same
// text, the message is sent again; a later state that still says 2 stays silent.
void PostDetailsScreenController::onState()
{
    if (const auto *v = view()) {
        // Each failure once, when it happens; each kind on its own.
        if (v->likeErrorCount > m_seenLikeErrors && v->likeError)
            Q_EMIT messageRequested(*v->likeError);
        if (v->watchlistErrorCount > m_seenWatchlistErrors && v->watchlistError)
            Q_EMIT messageRequested(*v->watchlistError);
        if (v->commentErrorCount > m_seenCommentErrors && v->commentError)
            Q_EMIT messageRequested(*v->commentError);
        if (v->commentPostedCount > m_seenCommentPosts)
            Q_EMIT commentPosted();
        if (v->watchStatusErrorCount > m_seenStatusErrors && v->watchStatusError)
            Q_EMIT watchStatusFailed(*v->watchStatusError);
        if (v->watchStatusSavedTick > m_seenStatusSaves)
            Q_EMIT watchStatusSaved();
        // Taken over even when a counter rose without a text, so that such a rise is not announced
        // later by an unrelated state.
        m_seenLikeErrors = v->likeErrorCount;
        m_seenWatchlistErrors = v->watchlistErrorCount;
        m_seenCommentErrors = v->commentErrorCount;
        m_seenCommentPosts = v->commentPostedCount;
        m_seenStatusErrors = v->watchStatusErrorCount;
        m_seenStatusSaves = v->watchStatusSavedTick;
    }
    // Sent for states without a view too, and after the one-shot signals, since the getters must
    // be read again on every state.
    Q_EMIT changed();
}

// The pointer leads into the bloc's current state, not to a copy: fetch it again after a wait or a
// new state instead of keeping it. Null means no view yet or a view whose record is not there, and
// callers treat both alike.
const PostDetails *PostDetailsScreenController::details() const
{
    const auto *v = view();
    return v && v->details ? &*v->details : nullptr;
}

bool PostDetailsScreenController::detailsLoading() const
{
    return view() && view()->isDetailsLoading;
}

QString PostDetailsScreenController::detailsError() const
{
    return view() ? view()->detailsError.value_or(QString()) : QString();
}

// Falls back in three steps: the record's background, the card's background, the card's thumbnail.
// The result is empty only when all three are.
QString PostDetailsScreenController::backgroundImage() const
{
    if (const auto *d = details(); d && !d->bgThumbnail().isEmpty())
        return d->bgThumbnail();
    return m_post.bgThumbnail().isEmpty() ? m_post.thumbnail() : m_post.bgThumbnail();
}

// Prefers the card's thumbnail, so the poster does not change when the record arrives.
// backgroundImage() must not call back here, or a card without a thumbnail would recurse forever.
QString PostDetailsScreenController::posterImage() const
{
    return m_post.thumbnail().isEmpty() ? backgroundImage() : m_post.thumbnail();
}

// Looks the ids up in TempDb::genres and keeps at most four that have a name. Unknown or nameless
// ids take no slot: for ids 5, 6, 7, 8, 9 with 6 unknown, the result is 5, 7, 8, 9. Positions here
// can therefore differ from those in genresId(), which is why openGenre() indexes this list and
// not the ids.
QVariantList PostDetailsScreenController::genres() const
{
    const auto *d = details();
    const QList<qint64> ids = d && !d->genresId().isEmpty() ? d->genresId() : m_post.genresId();
    QVariantList out;
    for (const qint64 id : ids) {
        if (out.size() >= 4)
            break;
        for (const Genre &g : TempDb::genres) {
            if (g.id() == id) {
                if (!g.name().isEmpty())
                    out.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("name"), g.name()}});
                break;
            }
        }
    }
    return out;
}

// An empty title falls back to the card's faTitle, even when the record is loaded.
QString PostDetailsScreenController::mainTitle() const
{
    const auto *d = details();
    const QString title = d ? d->title() : m_post.title();
    return title.isEmpty() ? m_post.faTitle() : title;
}

// Empty when it would repeat the main title. With an empty title and the same faTitle in card and
// record, mainTitle() already shows faTitle and nothing is left for this line.
QString PostDetailsScreenController::secondTitle() const
{
    const auto *d = details();
    const QString second = d ? d->faTitle() : m_post.faTitle();
    return second == mainTitle() ? QString() : second;
}

bool PostDetailsScreenController::dubbed() const
{
    const auto *d = details();
    return d ? d->hasDubbed() : m_post.hasDubbed();
}

// Assumed true until the record is there, since the card is not asked; dubbed() does ask the card.
bool PostDetailsScreenController::subtitled() const
{
    const auto *d = details();
    return d ? d->hasSubtitle() : true;
}

QString PostDetailsScreenController::runningTime() const
{
    const auto *d = details();
    return d ? d->getTime() : QString();
}

QString PostDetailsScreenController::rating() const
{
    const auto *d = details();
    return d ? d->imdbRate() : m_post.imdbRate();
}

QString PostDetailsScreenController::ratingSuffix() const
{
    const auto *d = details();
    return texts::ratingSuffix(d ? d->imdbVotes() : 0);
}

QString PostDetailsScreenController::summary() const
{
    const auto *d = details();
    return d ? d->summary() : QString();
}

bool PostDetailsScreenController::isSeries() const
{
    const auto *d = details();
    return d && d->isSeries();
}

bool PostDetailsScreenController::hasLikeInfo() const
{
    const auto *d = details();
    return d && d->likeInfo();
}

qint64 PostDetailsScreenController::likes() const
{
    return hasLikeInfo() ? details()->likeInfo()->likes() : 0;
}

qint64 PostDetailsScreenController::dislikes() const
{
    return hasLikeInfo() ? details()->likeInfo()->dislikes() : 0;
}

// Rounded to a whole number with halves away from zero: 66.5 gives 67, 66.4 gives 66. Without like
// info the text shows 0.
QString PostDetailsScreenController::likePercentText() const
{
    const double percent = hasLikeInfo() ? details()->likeInfo()->likePercent() : 0;
    return QString::number(std::llround(percent)) + QStringLiteral("% پسند");
}

QString PostDetailsScreenController::userVote() const
{
    const auto *d = details();
    return d ? d->userRate().value_or(QString()) : QString();
}

QString PostDetailsScreenController::voteSending() const
{
    return view() ? view()->likeActionLoading.value_or(QString()) : QString();
}

// Decides both the label and the action of the primary button, so the two cannot disagree for one
// state.
bool PostDetailsScreenController::continues() const
{
    const auto *v = view();
    return v && continue_watch::canContinue(v->details, v->continueWatchData, isSeries());
}

// The continues() check is the only guard for the dereferences that follow. canContinue() must
// stay false whenever the record or the stored progress is absent, or playerArgsFor() has no
// result to give.
void PostDetailsScreenController::continueWatching()
{
    const auto *v = view();
    if (!continues())
        return;
    const auto resume = continue_watch::playerArgsFor(*v->details, *v->continueWatchData, isSeries());
    PlayerArgs args;
    args.postDetails = resume->postDetails;
    args.movieType = resume->movieType;
    args.seasonIndex = resume->seasonIndex;
    args.episodeIndex = resume->episodeIndex;
    args.autoResume = resume->autoResume;
    Q_EMIT pushRequested(QStringLiteral("/player"), QVariant::fromValue(args));
}

QString PostDetailsScreenController::primaryLabel() const
{
    return continues() ? QStringLiteral("ادامه تماشا") : QStringLiteral("تماشای آنلاین");
}

// A series counts as having media as soon as one season has an episode: seasons with 0, 0 and 4
// episodes give true. An empty season list, or one with only empty seasons, gives false, just as
// an empty movie list does.
bool PostDetailsScreenController::hasMedia() const
{
    const auto *d = details();
    if (!d)
        return false;
    if (d->isSeries()) {
        if (!d->seriesDlbox())
            return false;
        for (const Season &s : *d->seriesDlbox()) {
            if (s.items().getEpisodesCount() > 0)
                return true;
        }
        return false;
    }
    return d->moviesDlbox() && !d->moviesDlbox()->isEmpty();
}

bool PostDetailsScreenController::inWatchlist() const
{
    const auto *d = details();
    return d && d->isInWatchlist();
}

bool PostDetailsScreenController::watchlistLoading() const
{
    return view() && view()->isWatchlistLoading;
}

// Adds one entry for each agent and skips none, even a nameless one, because openCast() uses the
// entry's position as an index into agents().
QVariantList PostDetailsScreenController::cast() const
{
    QVariantList out;
    const auto *d = details();
    if (!d)
        return out;
    for (const Metadata &m : d->agents()) {
        const QString name = m.name().trimmed();
        // The initial comes from the trimmed name, so a name of blanks shows "?" and not a space.
        // The clickable flag uses the same test that openCast() repeats before it navigates.
        out.append(QVariantMap{
            {QStringLiteral("name"), m.name()},
            {QStringLiteral("avatar"), m.avatar()},
            {QStringLiteral("initial"), name.isEmpty() ? QStringLiteral("?") : name.left(1)},
            {QStringLiteral("role"), texts::roleLabel(m.type())},
            {QStringLiteral("clickable"), texts::castClickable(m.id(), m.type())},
        });
    }
    return out;
}

namespace {
// Shared by comments and replies, so both offer the page the same keys. With equal counts, 3 likes
// and 3 dislikes for instance, likesAhead is false.
QVariantMap commentItem(const Comment &c)
{
    return {
        {QStringLiteral("id"), c.id()},
        {QStringLiteral("author"), c.author()},
        {QStringLiteral("date"), c.convertedCreatedAt()},
        {QStringLiteral("content"), c.content()},
        {QStringLiteral("hasSpoil"), c.hasSpoil()},
        {QStringLiteral("likes"), c.likeInfo().likes()},
        {QStringLiteral("dislikes"), c.likeInfo().dislikes()},
        {QStringLiteral("likesAhead"), c.likeInfo().likes() > c.likeInfo().dislikes()},
    };
}
} // namespace

// Each thread becomes its top comment's map plus its replies as a nested list; the replies
// themselves get no "replies" or "replyText" key.
QVariantList PostDetailsScreenController::commentThreads() const
{
    QVariantList out;
    if (!view())
        return out;
    for (const texts::CommentThread &t : texts::commentThreads(view()->comments)) {
        QVariantMap item = commentItem(t.comment);
        QVariantList replies;
        for (const Comment &r : t.replies)
            replies.append(commentItem(r));
        item.insert(QStringLiteral("replies"), replies);
        item.insert(QStringLiteral("replyText"), QString::number(t.replies.size()) + QStringLiteral(" پاسخ"));
        out.append(item);
    }
    return out;
}

bool PostDetailsScreenController::commentsLoading() const
{
    return view() && view()->isCommentsLoading;
}

bool PostDetailsScreenController::hasMoreComments() const
{
    return view() && view()->hasMoreComments;
}

bool PostDetailsScreenController::loadingMoreComments() const
{
    return view() && view()->isLoadingMoreComments;
}

bool PostDetailsScreenController::submittingComment() const
{
    return view() && view()->isSubmittingComment;
}

QString PostDetailsScreenController::composerName() const
{
    return currentUsername;
}

QString PostDetailsScreenController::composerAvatar() const
{
    return currentAvatar;
}

QString PostDetailsScreenController::composerInitial() const
{
    const QString name = currentUsername.trimmed();
    return name.isEmpty() ? QStringLiteral("ک") : name.left(1);
}

// Keeps the order and length of relatedPosts(), which openRelated() indexes.
QVariantList PostDetailsScreenController::related() const
{
    QVariantList out;
    if (const auto *d = details()) {
        for (const Post &p : d->relatedPosts())
            out.append(QVariant::fromValue(p));
    }
    return out;
}

bool PostDetailsScreenController::watchStatusLoading() const
{
    return view() && view()->isWatchStatusLoading;
}

int PostDetailsScreenController::watchStatusSavedTick() const
{
    return view() ? view()->watchStatusSavedTick : 0;
}

// The result comes back only through the state: voteSending() while the vote is under way,
// messageRequested() if it fails.
void PostDetailsScreenController::vote(const QString &action)
{
    m_bloc->add(LikePostEvent{postId(), action});
}

// The loading test comes first, so a tap during a running request does nothing at all, without
// even the sign-in message.
void PostDetailsScreenController::toggleWatchlist()
{
    if (watchlistLoading())
        return;
    if (!TempDb::isLoggedIn().value()) {
        Q_EMIT messageRequested(QStringLiteral("برای افزودن به علاقه‌مندی‌ها ابتدا وارد حساب کاربری شوید"));
        return;
    }
    m_bloc->add(ToggleWatchlistEvent{postId()});
}

void PostDetailsScreenController::loadMoreComments()
{
    m_bloc->add(LoadMoreCommentsEvent{postId()});
}

// True means the comment was handed to the bloc, not that it was accepted; the page must wait for
// commentPosted() before it empties the field. "  hi " is sent as "hi", while "   " returns false.
// Without a view nothing is sent either.
bool PostDetailsScreenController::submitComment(const QString &text)
{
    const QString comment = text.trimmed();
    if (comment.isEmpty() || submittingComment() || !view())
        return false;
    m_bloc->add(SubmitCommentEvent{postId(), comment});
    return true;
}

// Builds the list again and checks the index against it, so an index that no longer exists is
// ignored.
void PostDetailsScreenController::openGenre(int index)
{
    const QVariantList list = genres();
    if (index < 0 || index >= list.size())
        return;
    const QVariantMap g = list[index].toMap();
    Q_EMIT pushRequested(QStringLiteral("/taxonomy-posts"),
                         QVariant::fromValue(TaxonomyPostsArgs::forTaxonomy(QStringLiteral("genres"), g.value("id").toLongLong(),
                                                                            g.value("name").toString())));
}

void PostDetailsScreenController::openCast(int index)
{
    const auto *d = details();
    if (!d || index < 0 || index >= d->agents().size())
        return;
    const Metadata &m = d->agents()[index];
    if (!texts::castClickable(m.id(), m.type()))
        return;
    // The agent's type serves as the taxonomy name once trimmed and in lower case: " Actor "
    // becomes "actor".
    Q_EMIT pushRequested(QStringLiteral("/taxonomy-posts"),
                         QVariant::fromValue(TaxonomyPostsArgs::forTaxonomy(m.type().trimmed().toLower(), m.id(), m.name())));
}

void PostDetailsScreenController::openDubbed()
{
    SearchLaunchArgs args;
    args.title = QStringLiteral("دوبله فارسی");
    args.filters.isDubbed = true;
    Q_EMIT pushRequested(QStringLiteral("/search"), QVariant::fromValue(args));
}

void PostDetailsScreenController::openSubtitled()
{
    SearchLaunchArgs args;
    args.title = QStringLiteral("زیرنویس فارسی");
    Q_EMIT pushRequested(QStringLiteral("/search"), QVariant::fromValue(args));
}

void PostDetailsScreenController::openRelated(int index)
{
    const auto *d = details();
    if (!d || index < 0 || index >= d->relatedPosts().size())
        return;
    // Passes the related Post as the argument, the type this class's constructor expects before it
    // loads.
    Q_EMIT pushRequested(QStringLiteral("/post-details"), QVariant::fromValue(d->relatedPosts()[index]));
}

void PostDetailsScreenController::watchStatus()
{
    if (!TempDb::isLoggedIn().value()) {
        Q_EMIT messageRequested(QStringLiteral("برای ثبت وضعیت تماشا ابتدا وارد حساب کاربری شوید"));
        return;
    }
    // Before the record is there the call ends silently, because watchStatusStart() takes the
    // form's starting values from it.
    if (details())
        Q_EMIT openWatchStatusRequested();
}

// A record not yet loaded and a record with a blank link end the same way, with the message and an
// empty string.
QString PostDetailsScreenController::shareLink()
{
    const auto *d = details();
    const QString link = d ? d->link().trimmed() : QString();
    if (link.isEmpty())
        Q_EMIT messageRequested(QStringLiteral("لینک اشتراک‌گذاری موجود نیست"));
    return link;
}

QString PostDetailsScreenController::posterExtension() const
{
    return poster_file::extension(posterImage());
}

// Built from the current title and poster address, so the name can change once the record replaces
// the card's title.
QString PostDetailsScreenController::posterFileName() const
{
    return poster_file::fileName(mainTitle(), posterExtension());
}

QUrl PostDetailsScreenController::posterSuggestedFile() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt returns an empty string when it cannot determine the pictures folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).filePath(posterFileName()));
}

// Drops the returned task on purpose of being callable without a result: a QCoro task starts at
// once and runs on after its Task object is gone.
void PostDetailsScreenController::savePoster(const QUrl &fileUrl)
{
    doSavePoster(fileUrl);
}

// Takes the URL by value, since a reference could dangle once the coroutine is suspended. The
// download may outlast the page: the file is then still written and only the message is left out,
// as the QPointer has become null.
QCoro::Task<> PostDetailsScreenController::doSavePoster(QUrl fileUrl)
{
    QPointer<PostDetailsScreenController> self(this);
    // Read before the wait, because this object may no longer exist after it.
    const QString address = posterImage();
    const std::optional<QByteArray> bytes = co_await poster_file::download(address);
    // The order matters: the bytes are tested before they are dereferenced, and nothing is written
    // unless the target is a local file. A failed download, a non-local URL and a failed write all
    // lead to the same failure text.
    const bool saved = bytes && fileUrl.isLocalFile() && poster_file::write(fileUrl.toLocalFile(), *bytes);
    const QString text = saved ? QStringLiteral("تصویر ذخیره شد") : QStringLiteral("ذخیره تصویر ناموفق بود");
    if (self)
        Q_EMIT self->messageRequested(text);
}

// Gives the dialog only values it can show: a status outside watchStatusValues() becomes
// "not_watched", and season and episode stay 0 for a movie or a series without seasons.
QVariantMap PostDetailsScreenController::watchStatusStart() const
{
    const auto *d = details();
    QString status = d ? d->watchStatus() : QString();
    if (!texts::watchStatusValues().contains(status))
        status = QStringLiteral("not_watched");
    int season = 0;
    int episode = 0;
    if (d && isSeries() && seasonCount() > 0) {
        // The season is clamped first, because the episode's limit depends on the season that
        // results.
        season = texts::clampSeason(d->watchSeasonId(), seasonCount());
        episode = texts::clampEpisode(d->watchEpisodeId(), texts::episodeCount(*d, season));
    }
    return {{QStringLiteral("status"), status}, {QStringLiteral("season"), season}, {QStringLiteral("episode"), episode}};
}

QVariantList PostDetailsScreenController::watchStatusChoices() const
{
    QVariantList out;
    for (const QString &v : texts::watchStatusValues())
        out.append(QVariantMap{{QStringLiteral("value"), v}, {QStringLiteral("label"), texts::watchStatusLabel(v)}});
    return out;
}

// Zero without a record or without a series list, which also switches off the season and episode
// part of the form.
int PostDetailsScreenController::seasonCount() const
{
    const auto *d = details();
    return d && d->seriesDlbox() ? int(d->seriesDlbox()->size()) : 0;
}

// Answers 1, not 0, while there is no record.
int PostDetailsScreenController::episodeCountOf(int season) const
{
    const auto *d = details();
    return d ? texts::episodeCount(*d, season) : 1;
}

bool PostDetailsScreenController::needsSeasonAndEpisode(const QString &status) const
{
    return isSeries() && seasonCount() > 0 && status == QLatin1String("watching");
}

// Season and episode go out only for a series being watched. With "watching", 2 and 5 on a series
// that has seasons, 2 and 5 are sent; with another status, or for a movie, both become 0 whatever
// the form held. The outcome arrives as watchStatusSaved() or watchStatusFailed().
void PostDetailsScreenController::saveWatchStatus(const QString &status, int season, int episode)
{
    const bool needed = needsSeasonAndEpisode(status);
    m_bloc->add(SaveWatchStatusEvent{postId(), status, needed ? season : 0, needed ? episode : 0});
}

// Null until setAppRepository() has supplied a repository, so the caller must check the result.
QObject *PostDetailsScreenController::createReportCubit(QObject *owner) const
{
    if (!m_app)
        return nullptr;
    return new ReportCubit(m_app, postId(), owner);
}

// Holds a copy of the record, so the receiver may keep it after the bloc moves on; without a
// record the variant is invalid.
QVariant PostDetailsScreenController::detailsRecord() const
{
    const PostDetails *d = details();
    return d ? QVariant::fromValue(*d) : QVariant();
}

QString PostDetailsScreenController::playUnavailableText() const
{
    return QStringLiteral("پخش آنلاین در این نسخه هنوز آماده نیست");
}

QString PostDetailsScreenController::noMediaText() const
{
    return QStringLiteral("برای این عنوان هنوز فایلی برای پخش یا دانلود ثبت نشده است");
}
