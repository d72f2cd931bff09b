#pragma once

// The title page's view state: every value the page shows, derived from PostDetailsBloc's state
// (the full record once it is there, the card before), the page's actions as calls, and its
// one-shot messages as signals. Every failure is announced once, when it happens: a second equal
// failure too, and a vote failure never hides a later watchlist failure. The composer is cleared
// only after its comment was accepted.

#include "post_details_bloc.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

class AppRepository;

class PostDetailsScreenController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *bloc READ bloc CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(qint64 postId READ postId CONSTANT)
    Q_PROPERTY(bool detailsLoading READ detailsLoading NOTIFY changed)
    Q_PROPERTY(QString detailsError READ detailsError NOTIFY changed)
    // Hero.
    Q_PROPERTY(QString backgroundImage READ backgroundImage NOTIFY changed)
    Q_PROPERTY(QString posterImage READ posterImage NOTIFY changed)
    Q_PROPERTY(QVariantList genres READ genres NOTIFY changed)
    Q_PROPERTY(QString mainTitle READ mainTitle NOTIFY changed)
    Q_PROPERTY(QString secondTitle READ secondTitle NOTIFY changed)
    Q_PROPERTY(bool dubbed READ dubbed NOTIFY changed)
    Q_PROPERTY(bool subtitled READ subtitled NOTIFY changed)
    Q_PROPERTY(QString runningTime READ runningTime NOTIFY changed)
    Q_PROPERTY(QString rating READ rating NOTIFY changed)
    Q_PROPERTY(QString ratingSuffix READ ratingSuffix NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool isSeries READ isSeries NOTIFY changed)
    // Votes.
    Q_PROPERTY(bool hasLikeInfo READ hasLikeInfo NOTIFY changed)
    Q_PROPERTY(qint64 likes READ likes NOTIFY changed)
    Q_PROPERTY(qint64 dislikes READ dislikes NOTIFY changed)
    Q_PROPERTY(QString likePercentText READ likePercentText NOTIFY changed)
    Q_PROPERTY(QString userVote READ userVote NOTIFY changed)
    Q_PROPERTY(QString voteSending READ voteSending NOTIFY changed)
    // Actions.
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(bool hasMedia READ hasMedia NOTIFY changed)
    Q_PROPERTY(bool inWatchlist READ inWatchlist NOTIFY changed)
    Q_PROPERTY(bool watchlistLoading READ watchlistLoading NOTIFY changed)
    // Cast, comments, related titles.
    Q_PROPERTY(QVariantList cast READ cast NOTIFY changed)
    Q_PROPERTY(QVariantList commentThreads READ commentThreads NOTIFY changed)
    Q_PROPERTY(bool commentsLoading READ commentsLoading NOTIFY changed)
    Q_PROPERTY(bool hasMoreComments READ hasMoreComments NOTIFY changed)
    Q_PROPERTY(bool loadingMoreComments READ loadingMoreComments NOTIFY changed)
    Q_PROPERTY(bool submittingComment READ submittingComment NOTIFY changed)
    Q_PROPERTY(QString composerName READ composerName NOTIFY changed)
    Q_PROPERTY(QString composerAvatar READ composerAvatar NOTIFY changed)
    Q_PROPERTY(QString composerInitial READ composerInitial NOTIFY changed)
    Q_PROPERTY(QVariantList related READ related NOTIFY changed)
    // Watch-status dialog.
    Q_PROPERTY(bool watchStatusLoading READ watchStatusLoading NOTIFY changed)
    Q_PROPERTY(int watchStatusSavedTick READ watchStatusSavedTick NOTIFY changed)
    Q_PROPERTY(int seasons READ seasonCount NOTIFY changed)

public:
    // Sends the load at once for a Post argument.
    PostDetailsScreenController(PostDetailsBloc *bloc, const QVariant &argument, QObject *parent = nullptr);

    QObject *bloc() const { return m_bloc; }
    bool ready() const { return m_bloc->view() != nullptr; }
    qint64 postId() const { return m_post.id(); }
    bool detailsLoading() const;
    QString detailsError() const;
    QString backgroundImage() const;
    QString posterImage() const;
    QVariantList genres() const;
    QString mainTitle() const;
    QString secondTitle() const;
    bool dubbed() const;
    bool subtitled() const;
    QString runningTime() const;
    QString rating() const;
    QString ratingSuffix() const;
    QString summary() const;
    bool isSeries() const;
    bool hasLikeInfo() const;
    qint64 likes() const;
    qint64 dislikes() const;
    QString likePercentText() const;
    QString userVote() const;
    QString voteSending() const;
    QString primaryLabel() const;
    bool hasMedia() const;
    bool inWatchlist() const;
    bool watchlistLoading() const;
    QVariantList cast() const;
    QVariantList commentThreads() const;
    bool commentsLoading() const;
    bool hasMoreComments() const;
    bool loadingMoreComments() const;
    bool submittingComment() const;
    QString composerName() const;
    QString composerAvatar() const;
    QString composerInitial() const;
    QVariantList related() const;
    bool watchStatusLoading() const;
    int watchStatusSavedTick() const;

    // Actions of the page.
    Q_INVOKABLE void vote(const QString &action);
    Q_INVOKABLE void toggleWatchlist();
    Q_INVOKABLE void loadMoreComments();
    // The composer's text: trimmed; blank text, or a post under way, sends nothing (false).
    Q_INVOKABLE bool submitComment(const QString &text);
    // The listings a tag, genre or cast member opens (pushRequested).
    Q_INVOKABLE void openGenre(int index);
    Q_INVOKABLE void openCast(int index);
    Q_INVOKABLE void openDubbed();
    Q_INVOKABLE void openSubtitled();
    Q_INVOKABLE void openRelated(int index);
    // The primary button: whether it continues (true) or plays from the start.
    Q_INVOKABLE bool continues() const;
    // Opens the player where the stored progress stopped (pushRequested "/player"), resuming
    // without asking; nothing when there is nothing to continue.
    Q_INVOKABLE void continueWatching();
    // Watch status: opens the dialog (openWatchStatusRequested) when signed in and loaded, else the
    // sign-in message.
    Q_INVOKABLE void watchStatus();
    // The share link, trimmed; empty (and the message shown) when there is none.
    Q_INVOKABLE QString shareLink();
    Q_INVOKABLE void linkCopied() { Q_EMIT messageRequested(QStringLiteral("لینک کپی شد")); }
    // The poster: the name the save dialog offers, its extension, and the saving itself.
    Q_INVOKABLE QString posterFileName() const;
    Q_INVOKABLE QString posterExtension() const;
    // That name in the user's pictures folder (home when there is none), for the save dialog.
    Q_INVOKABLE QUrl posterSuggestedFile() const;
    Q_INVOKABLE void savePoster(const QUrl &fileUrl);

    // The watch-status dialog's form: starting values {status, season, episode}, the choices.
    Q_INVOKABLE QVariantMap watchStatusStart() const;
    Q_INVOKABLE QVariantList watchStatusChoices() const;
    Q_INVOKABLE int seasonCount() const;
    Q_INVOKABLE int episodeCountOf(int season) const;
    Q_INVOKABLE bool needsSeasonAndEpisode(const QString &status) const;
    Q_INVOKABLE void saveWatchStatus(const QString &status, int season, int episode);

    // The report dialog's holder, owned by `owner` (the dialog).
    Q_INVOKABLE QObject *createReportCubit(QObject *owner) const;
    void setAppRepository(AppRepository *repository) { m_app = repository; }

    // The title's full record for the online-play chooser; nothing before it is there.
    Q_INVOKABLE QVariant detailsRecord() const;

    // What the play button says once the gate let it through, until its chooser exists.
    Q_INVOKABLE QString playUnavailableText() const;
    Q_INVOKABLE QString noMediaText() const;

Q_SIGNALS:
    void changed();
    // A snackbar on the page.
    void messageRequested(const QString &text);
    // The composer's comment was accepted: empty the field.
    void commentPosted();
    void pushRequested(const QString &path, const QVariant &argument);
    void openWatchStatusRequested();
    void watchStatusSaved();
    void watchStatusFailed(const QString &text);

private:
    void onState();
    const PostDetailsViewState *view() const { return m_bloc->view(); }
    const PostDetails *details() const;
    QCoro::Task<> doSavePoster(QUrl fileUrl);

    PostDetailsBloc *m_bloc;
    AppRepository *m_app = nullptr;
    Post m_post;
    int m_seenLikeErrors = 0;
    int m_seenWatchlistErrors = 0;
    int m_seenCommentErrors = 0;
    int m_seenCommentPosts = 0;
    int m_seenStatusErrors = 0;
    int m_seenStatusSaves = 0;
};
