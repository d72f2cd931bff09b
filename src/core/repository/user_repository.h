#pragma once

// The user's account: sign-in in its four forms, registration, profile, avatar, devices, lists,
// shelves and requests. Owns the local side of the account: the stored key and profile fields, the
// process-wide sign-in values and TempDb flags, and the watch history cleared on sign-out.

#include "common/api_response.h"
#include "common/data_state.h"
#include "data/remote/model/user/auth_response.h"
#include "data/remote/model/user/dashboard.h"
#include "data/remote/model/user/device.h"
#include "data/remote/model/user/request.h"
#include "data/remote/model/user/user_list.h"
#include "data/remote/model/videos/play_status.h"
#include "data/remote/model/videos/post.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class UserApiService;
class SharedPreferenceHelper;
class WatchDao;
class WatchedEpisodeDao;
class WatchedMovieDao;
class WatchingEpisodeDao;

class UserRepository
{
public:
    UserRepository(UserApiService *api, SharedPreferenceHelper *prefs, WatchDao *watchDao,
                   WatchedEpisodeDao *watchedEpisodeDao, WatchedMovieDao *watchedMovieDao,
                   WatchingEpisodeDao *watchingEpisodeDao);

    // The device description sent with every sign-in and registration.
    static QString deviceModel() { return QStringLiteral("Windows"); }
    static QString systemVersion() { return QStringLiteral("1.0.0"); }
    // The message of a sign-in refused because the account is at its device limit.
    static QString deviceLimitMessage() { return QStringLiteral("device_limit"); }

    QCoro::Task<DataState<AuthResponse>> loginWithUsername(QString username, QString password);
    QCoro::Task<DataState<AuthResponse>> loginWithToken(QString token);
    QCoro::Task<DataState<AuthResponse>> loginWithGoogle(QString idToken);
    QCoro::Task<DataState<AuthResponse>> verifyOtp(QString phone, QString code);
    QCoro::Task<DataState<NoData>> sendOtp(QString phone);
    // Registration; the success carries the new API key.
    QCoro::Task<DataState<QString>> registerUser(QString email, QString username, QString password,
                                                 QString rePassword, QString phone);
    // The success carries the service's message.
    QCoro::Task<DataState<NoData>> sendResetPasswordEmail(QString email);
    // Reloads the profile; true when that succeeded. An answer that arrives after a sign-out, or
    // after another account signed in, is dropped (false).
    QCoro::Task<bool> refreshUserData();
    // Tells the service (its answer is ignored) and clears the local session. An error reports only
    // a failure of the local database or storage; the sign-in data is cleared even then.
    QCoro::Task<DataState<NoData>> logout();
    QCoro::Task<DataState<NoData>> editProfile(QString firstName, QString lastName, QString nickname, QString email,
                                               QString city, QString phone, QString description);
    QCoro::Task<DataState<NoData>> updatePassword(QString current, QString password, QString rePassword);
    // filePath: a local path or a file address. The success carries the empty text.
    QCoro::Task<DataState<QString>> updateAvatar(QString filePath);
    QCoro::Task<DataState<QList<Device>>> getDevices();
    // position −1 is every device of the account: their removal also signs this application out.
    QCoro::Task<DataState<NoData>> deleteDevice(int position);
    QCoro::Task<DataState<Dashboard>> getDashboard();
    QCoro::Task<DataState<QList<PlayStatus>>> getPlayStatus();
    // Approves a TV's sign-in; nothing is stored here.
    QCoro::Task<DataState<AuthResponse>> tvRemoteLogin(QString token);
    QCoro::Task<DataState<QList<Request>>> getRequests();
    QCoro::Task<DataState<NoData>> sendRequest(QString title, QString release, QString type);
    QCoro::Task<DataState<QList<UserList>>> getUserLists(int page);
    QCoro::Task<DataState<NoData>> createList(QString title, QString content);
    QCoro::Task<DataState<NoData>> editList(qint64 listId, QString title, QString content);
    QCoro::Task<DataState<NoData>> deleteList(qint64 listId);
    QCoro::Task<DataState<NoData>> addToList(qint64 listId, qint64 postId);
    QCoro::Task<DataState<NoData>> removeFromList(qint64 listId, qint64 postId);
    QCoro::Task<DataState<QList<Post>>> getWatchStatusPosts(QString statusKey, int page);
    QCoro::Task<DataState<NoData>> deleteWatchStatusPost(QString statusKey, qint64 postId);

    QString getUsername() const;
    QString getAvatar() const;
    QString getEmail() const;
    QString getFirstName() const;
    QString getLastName() const;
    QString getNickname() const;
    QString getPhone() const;
    QString getCity() const;
    QString getDescription() const;

    static QString genericErrorMessage() { return QStringLiteral("خطایی رخ داده است"); }
    static QString emptyLoginMessage() { return QStringLiteral("پاسخ ورود خالی است"); }
    static QString emptyUserDataMessage() { return QStringLiteral("پاسخ اطلاعات کاربر خالی است"); }
    static QString invalidImageMessage() { return QStringLiteral("فایل تصویر معتبر نیست"); }
    static QString avatarFailureMessage()
    {
        return QStringLiteral("مشکلی پیش آمد لطفا مجدد امتحان کنید\nError Code: 41");
    }

private:
    QCoro::Task<DataState<AuthResponse>> completeLogin(std::optional<AuthResponse> response);
    QCoro::Task<DataState<AuthResponse>> finishLogin(ApiResponse<AuthResponse> response);
    QCoro::Task<DataState<NoData>> getUserData();
    // A sign-in whose profile could not be loaded is taken back: the key it made current and
    // stored gives way to the ones before it.
    QCoro::Task<> undoSignIn(QString key, QString previousKey, QString previousStoredKey);
    QCoro::Task<DataState<NoData>> clearLocalSession();
    // True while the session a profile request was made for is still the current one.
    bool sameSession(quint64 session, const QString &key) const;

    UserApiService *m_api;
    SharedPreferenceHelper *m_prefs;
    WatchDao *m_watchDao;
    WatchedEpisodeDao *m_watchedEpisodeDao;
    WatchedMovieDao *m_watchedMovieDao;
    WatchingEpisodeDao *m_watchingEpisodeDao;
    // Counts sign-outs: a profile answer that arrives after one (or for another key) is dropped.
    quint64 m_session = 0;
};
