/*
 * Runs the account's session and passes the other account calls on to the user service. A sign-in
 * answer goes through finishLogin to completeLogin, which sets the key, loads the profile with
 * getUserData and raises the signed-in flag, or goes back through undoSignIn when the profile
 * fails. The session lives in three places that have to agree: the current values in memory, the
 * stored preferences and TempDb. Sign-out clears them in clearLocalSession, which also raises
 * m_session so that a profile answer still on its way is dropped.
 */
#include "user_repository.h"

#include "common/logging.h"
#include "data/local/database/velmora_database.h"
#include "data/local/database/watch_dao.h"
#include "data/local/database/watched_episode_dao.h"
#include "data/local/database/watched_movie_dao.h"
#include "data/local/database/watching_episode_dao.h"
#include "data/local/shared_preference_helper.h"
#include "data/local/temp_db.h"
#include "data/remote/api_service/user_api_service.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <exception>

namespace {
// The text for the user: a database failure's own text is for the log only.
QString exceptionText(const std::exception &e)
{
    // The cast works on the address: a pointer cast gives null for an exception of another type,
    // where a reference cast would throw from inside the caller's catch block.
    if (dynamic_cast<const DatabaseError *>(&e)) {
        qCWarning(lcStorage) << "Local database failure:" << e.what();
        return UserRepository::genericErrorMessage();
    }
    return QString::fromUtf8(e.what());
}

// For the calls whose answer changes nothing in the session: status, message and result go to the
// caller as toDataState() maps them.
template <typename T>
DataState<T> standard(const ApiResponse<T> &response)
{
    return response.toDataState();
}
} // namespace

UserRepository::UserRepository(UserApiService *api, SharedPreferenceHelper *prefs, WatchDao *watchDao,
                               WatchedEpisodeDao *watchedEpisodeDao, WatchedMovieDao *watchedMovieDao,
                               WatchingEpisodeDao *watchingEpisodeDao)
    : m_api(api)
    , m_prefs(prefs)
    , m_watchDao(watchDao)
    , m_watchedEpisodeDao(watchedEpisodeDao)
    , m_watchedMovieDao(watchedMovieDao)
    , m_watchingEpisodeDao(watchingEpisodeDao)
{
}

// --- Sign-in ---

QCoro::Task<DataState<AuthResponse>> UserRepository::finishLogin(ApiResponse<AuthResponse> response)
{
    // A refused answer ends here, before completeLogin replaces the key, so whatever session was
    // there before goes on.
    if (!response.status)
        co_return DataError{response.message.value_or(QString())};
    auto result = co_await completeLogin(std::move(response.result));
    co_return result;
}

// The sign-in methods differ in the service call they make and share the rest. finishLogin is
// awaited inside the try block, so an exception from storing the key is turned into a DataError
// just like one from the request.
QCoro::Task<DataState<AuthResponse>> UserRepository::loginWithUsername(QString username, QString password)
{
    QString model = deviceModel();
    QString version = systemVersion();
    try {
        auto response = co_await m_api->login(std::move(username), std::move(password), std::move(model), std::move(version));
        auto result = co_await finishLogin(std::move(response));
        co_return result;
    } catch (const std::exception &e) {
        co_return DataError{exceptionText(e)};
    }
}

QCoro::Task<DataState<AuthResponse>> UserRepository::loginWithToken(QString token)
{
    QString model = deviceModel();
    QString version = systemVersion();
    try {
        auto response = co_await m_api->easyLogin(std::move(token), std::move(model), std::move(version));
        auto result = co_await finishLogin(std::move(response));
        co_return result;
    } catch (const std::exception &e) {
        co_return DataError{exceptionText(e)};
    }
}

QCoro::Task<DataState<AuthResponse>> UserRepository::loginWithGoogle(QString idToken)
{
    QString model = deviceModel();
    QString version = systemVersion();
    try {
        auto response = co_await m_api->loginWithGoogle(std::move(idToken), std::move(model), std::move(version));
        auto result = co_await finishLogin(std::move(response));
        co_return result;
    } catch (const std::exception &e) {
        co_return DataError{exceptionText(e)};
    }
}

QCoro::Task<DataState<AuthResponse>> UserRepository::verifyOtp(QString phone, QString code)
{
    QString model = deviceModel();
    QString version = systemVersion();
    try {
        auto response = co_await m_api->verifyOtp(std::move(phone), std::move(code), std::move(model), std::move(version));
        auto result = co_await finishLogin(std::move(response));
        co_return result;
    } catch (const std::exception &e) {
        co_return DataError{exceptionText(e)};
    }
}

// The order of the steps matters: the key in memory first, then the device limit, the stored key,
// the profile and finally the flag. The profile request needs the key, and the flag must not be
// raised for an account whose profile could not be loaded.
QCoro::Task<DataState<AuthResponse>> UserRepository::completeLogin(std::optional<AuthResponse> response)
{
    if (!response)
        co_return DataError{emptyLoginMessage()};
    const QString previousKey = currentApiKey;
    // At once, so that every following request (the profile, or the device list of a refused
    // sign-in) is made on behalf of the account.
    currentApiKey = response->apiKey();
    if (response->deviceLimit()) {
        // The key stays in memory only: nothing is stored and the signed-in flag is unchanged.
        qCInfo(lcAuth) << "sign-in refused: the account is at its device limit";
        co_return DataError{deviceLimitMessage()};
    }
    // Kept apart from previousKey because memory and store can differ. After a sign-in refused for
    // the device limit, memory holds the refused account's key while the store still has the older
    // one; undoSignIn then puts each value back in its own place.
    const QString previousStoredKey = m_prefs->getApiKey();
    QString key = response->apiKey();
    co_await m_prefs->setApiKey(std::move(key));
    // An error here can be a refused request, an answer without a profile, or an answer dropped
    // because the session changed while it was loading. They all take the same way out through
    // undoSignIn, which decides for itself whether there is still something to undo.
    const DataState<NoData> user = co_await getUserData();
    if (user.isError()) {
        QString newKey = response->apiKey();
        co_await undoSignIn(std::move(newKey), previousKey, previousStoredKey);
        co_return DataError{user.message()};
    }
    // Set last, so that the flag turns true with the key and the profile fields already stored.
    TempDb::isLoggedIn().setValue(true);
    co_return DataState<AuthResponse>::success(*response);
}

// Takes back a sign-in whose profile did not load. With "A" as the previous key and "B" as the new
// one, a current key of "B" goes back to "A"; if the current key is empty or "C" by now, nothing
// is touched.
QCoro::Task<> UserRepository::undoSignIn(QString key, QString previousKey, QString previousStoredKey)
{
    // Only while the half-finished sign-in is still the current one: a sign-out or another
    // sign-in in between has already put the session where it belongs.
    if (currentApiKey != key)
        co_return;
    qCInfo(lcAuth) << "sign-in not completed: the profile could not be loaded; the previous key is back";
    currentApiKey = previousKey;
    // The store is compared separately, since it may hold another value than memory by now. It is
    // rewritten just when it still has the key of the abandoned sign-in.
    if (m_prefs->getApiKey() == key)
        co_await m_prefs->setApiKey(std::move(previousStoredKey));
}

QCoro::Task<DataState<NoData>> UserRepository::sendOtp(QString phone)
{
    const auto response = co_await m_api->sendOtp(std::move(phone));
    co_return standard(response);
}

// The answer carries a bare key and no AuthResponse, so the steps of completeLogin are repeated
// here without the device-limit test. Changes to the order or the undoing of a sign-in have to be
// made in both places.
QCoro::Task<DataState<QString>> UserRepository::registerUser(QString email, QString username, QString password,
                                                             QString rePassword, QString phone)
{
    QString model = deviceModel();
    QString version = systemVersion();
    try {
        const auto response = co_await m_api->registerUser(std::move(email), std::move(username), std::move(password),
                                                           std::move(rePassword), std::move(model), std::move(version),
                                                           std::move(phone));
        if (!response.status)
            co_return DataError{response.message.value_or(QString())};
        const QString key = response.result.value_or(QString());
        // Tested before the session is touched: an accepted answer with a missing or empty key
        // would otherwise replace a working key with nothing.
        if (key.isEmpty())
            co_return DataError{emptyLoginMessage()};
        const QString previousKey = currentApiKey;
        const QString previousStoredKey = m_prefs->getApiKey();
        currentApiKey = key;
        // A separate copy is moved into the store, because key itself is still needed for
        // undoSignIn and for the returned value.
        QString stored = key;
        co_await m_prefs->setApiKey(std::move(stored));
        const DataState<NoData> user = co_await getUserData();
        if (user.isError()) {
            co_await undoSignIn(key, previousKey, previousStoredKey);
            co_return DataError{user.message()};
        }
        TempDb::isLoggedIn().setValue(true);
        co_return DataState<QString>::success(key);
    } catch (const std::exception &e) {
        co_return DataError{exceptionText(e)};
    }
}

QCoro::Task<DataState<NoData>> UserRepository::sendResetPasswordEmail(QString email)
{
    const auto response = co_await m_api->forgotPassword(std::move(email));
    // The service's message is read before the status is tested because it is passed on in both
    // cases: as the text of the success or as the error.
    const QString message = response.message.value_or(QString());
    if (response.status)
        co_return DataState<NoData>::successEmpty(message);
    co_return DataError{message};
}

// --- Profile ---

bool UserRepository::sameSession(quint64 session, const QString &key) const
{
    // Each test covers a case the other misses. Signing out and in again may bring back the same
    // key, but the counter has moved; a new sign-in without a sign-out leaves the counter alone,
    // but the key differs.
    return session == m_session && key == currentApiKey;
}

QCoro::Task<DataState<NoData>> UserRepository::getUserData()
{
    // Both values are taken before the request suspends, so they describe the account the profile
    // is asked for and not the one that happens to be current when the answer arrives.
    const quint64 session = m_session;
    const QString key = currentApiKey;
    try {
        const auto response = co_await m_api->getUserData();
        // Comes before the look at the status: an answer for an earlier session must neither
        // change the values below nor show its own message to the present user.
        if (!sameSession(session, key)) {
            qCInfo(lcAuth) << "profile answer dropped: the account signed out or changed while it was on its way";
            co_return DataError{genericErrorMessage()};
        }
        if (!response.status)
            co_return DataError{response.message.value_or(QString())};
        if (!response.result)
            co_return DataError{emptyUserDataMessage()};
        const UserData &data = *response.result;
        // No suspension lies between the session check and these assignments, so the event loop
        // cannot run a sign-out in between. A profile without subscription data sets "no
        // subscription", which also replaces what an earlier account left there.
        TempDb::vipInfo().setValue(data.vipInfo().value_or(TempDb::noSubscription()));
        currentUsername = data.username();
        currentAvatar = data.avatar();
        // One after another (a locked keyring then asks once at most); a sign-out in between ends
        // the writes, and the one under way leaves the stores as the sign-out left them.
        using Setter = QCoro::Task<> (SharedPreferenceHelper::*)(QString);
        // Pairing the setters with their values lets one loop repeat the session check before each
        // write. If a sign-out happens while the third value, the email, is being written, the
        // check before the first name fails and the remaining six fields are not written.
        const std::pair<Setter, QString> fields[] = {
            {&SharedPreferenceHelper::setUsername, data.username()},
            {&SharedPreferenceHelper::setAvatar, data.avatar()},
            {&SharedPreferenceHelper::setEmail, data.email()},
            {&SharedPreferenceHelper::setFirstName, data.firstName()},
            {&SharedPreferenceHelper::setLastName, data.lastName()},
            {&SharedPreferenceHelper::setNickname, data.nickname()},
            {&SharedPreferenceHelper::setPhone, data.phone()},
            {&SharedPreferenceHelper::setCity, data.city()},
            {&SharedPreferenceHelper::setDescription, data.description()},
        };
        for (const auto &[setter, value] : fields) {
            if (!sameSession(session, key)) {
                qCInfo(lcAuth) << "profile answer dropped: the account signed out while it was being stored";
                co_return DataError{genericErrorMessage()};
            }
            QCoro::Task<> write = (m_prefs->*setter)(value);
            co_await write;
        }
        co_return DataState<NoData>::successEmpty();
    } catch (const std::exception &e) {
        co_return DataError{exceptionText(e)};
    }
}

// False also covers an answer that was dropped because the session changed, not just a failed
// request; the reason itself is not handed on.
QCoro::Task<bool> UserRepository::refreshUserData()
{
    const DataState<NoData> result = co_await getUserData();
    co_return result.isSuccess();
}

QCoro::Task<DataState<NoData>> UserRepository::editProfile(QString firstName, QString lastName, QString nickname,
                                                           QString email, QString city, QString phone,
                                                           QString description)
{
    try {
        // The strings are copied into the call and not moved, as they are stored below once the
        // service has accepted them. A refusal returns before that, leaving the stored profile as
        // it was.
        const auto response = co_await m_api->editProfile(firstName, lastName, nickname, email, city, phone, description);
        if (!response.status)
            co_return DataError{response.message.value_or(QString())};
        co_await m_prefs->setFirstName(std::move(firstName));
        co_await m_prefs->setLastName(std::move(lastName));
        co_await m_prefs->setNickname(std::move(nickname));
        co_await m_prefs->setEmail(std::move(email));
        co_await m_prefs->setCity(std::move(city));
        co_await m_prefs->setPhone(std::move(phone));
        co_await m_prefs->setDescription(std::move(description));
        co_return DataState<NoData>::successEmpty();
    } catch (const std::exception &e) {
        co_return DataError{exceptionText(e)};
    }
}

QCoro::Task<DataState<NoData>> UserRepository::updatePassword(QString current, QString password, QString rePassword)
{
    const auto response = co_await m_api->updatePassword(std::move(current), std::move(password), std::move(rePassword));
    co_return standard(response);
}

QCoro::Task<DataState<QString>> UserRepository::updateAvatar(QString filePath)
{
    // A file address ("file:///...") is read as the local path it names.
    QString localPath = filePath;
    if (filePath.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        localPath = QUrl(filePath).toLocalFile();
    // A folder exists but is not a file, so it gets the same message as a missing path.
    const QFileInfo info(localPath);
    if (localPath.isEmpty() || !info.exists() || !info.isFile())
        co_return DataError{invalidImageMessage()};
    {
        // Opening the file here finds a missing read permission before a request is made. The
        // inner block closes the file again before the upload starts.
        QFile probe(localPath);
        if (!probe.open(QIODevice::ReadOnly))
            co_return DataError{avatarFailureMessage()};
    }
    QString fileName = info.fileName();
    if (fileName.isEmpty())
        fileName = QStringLiteral("avatar.jpg");

    try {
        FileUpload upload{localPath, fileName};
        const auto response = co_await m_api->updateAvatar(std::move(upload));
        if (!response.status)
            co_return DataError{response.message.value_or(QString())};
        const QString url = response.result.value_or(QString());
        if (!url.isEmpty()) {
            currentAvatar = url;
            QString stored = url;
            co_await m_prefs->setAvatar(std::move(stored));
        } else {
            // The service did not say where the new picture is: reload the profile for it.
            const DataState<NoData> reload = co_await getUserData();
            // The picture has been accepted by this point, so a failed reload is logged and the
            // call still succeeds; currentAvatar may then keep the earlier address.
            if (reload.isError())
                qCWarning(lcApi) << "profile reload after the avatar upload failed";
        }
        // The success carries no address, even when the service gave one: the new address is in
        // currentAvatar and in the preferences.
        co_return DataState<QString>::success(QString());
    } catch (const std::exception &) {
        co_return DataError{avatarFailureMessage()};
    }
}

// --- Sign-out ---

QCoro::Task<DataState<NoData>> UserRepository::logout()
{
    // The service is told first, while the key is still set, since the local clean-up below takes
    // away the key that requests are made with.
    try {
        const auto ignored = co_await m_api->logout();
        Q_UNUSED(ignored);
    } catch (...) {
        // Whatever the service answers, this application signs out.
    }
    // Placed after the try block because C++ does not allow co_await inside a catch handler, and
    // because it has to run whether or not the request failed.
    auto result = co_await clearLocalSession();
    co_return result;
}

QCoro::Task<DataState<NoData>> UserRepository::clearLocalSession()
{
    // Raised before the first suspension. The key in memory is cleared further down, after waiting
    // for clearAuthData(), so during that wait it still matches; a profile load that noted session
    // 4 now finds 5 and stops before writing its next field into the stores being cleared.
    ++m_session;
    // The sign-in data is cleared even when the history cannot be: a failed sign-out must never
    // leave the account signed in.
    std::optional<QString> failure;
    try {
        m_watchedEpisodeDao->deleteAll();
        m_watchDao->deleteAll();
        m_watchingEpisodeDao->deleteAll();
        m_watchedMovieDao->deleteAll();
    } catch (const std::exception &e) {
        qCWarning(lcStorage) << "clearing the watch history failed:" << e.what();
        failure = exceptionText(e);
    }
    try {
        co_await m_prefs->clearAuthData();
    } catch (const std::exception &e) {
        qCWarning(lcStorage) << "clearing the sign-in data failed:" << e.what();
        // The first failure is the one reported: when both steps fail, the user gets the message
        // about the history and the log has both.
        if (!failure)
            failure = exceptionText(e);
    }
    // Outside both try blocks, so a failure caught above does not skip it. An error returned from
    // this method therefore still means that the user is signed out.
    currentApiKey.clear();
    currentUsername.clear();
    currentAvatar.clear();
    TempDb::isLoggedIn().setValue(false);
    TempDb::vipInfo().setValue(TempDb::noSubscription());
    if (failure)
        co_return DataError{*failure};
    co_return DataState<NoData>::successEmpty();
}

// --- Devices and the rest ---

QCoro::Task<DataState<QList<Device>>> UserRepository::getDevices()
{
    const auto response = co_await m_api->getDevices();
    co_return standard(response);
}

QCoro::Task<DataState<NoData>> UserRepository::deleteDevice(int position)
{
    const auto response = co_await m_api->deleteDevice(position);
    if (!response.status)
        co_return DataError{response.message.value_or(QString())};
    // With -1 this application's own session ends too, but not before the service has accepted the
    // request; other positions leave it alone. The caller then gets the result of the clean-up, so
    // a local failure shows as an error although the service agreed.
    if (position == -1) {
        auto cleared = co_await clearLocalSession();
        co_return cleared;
    }
    co_return DataState<NoData>::successEmpty();
}

QCoro::Task<DataState<Dashboard>> UserRepository::getDashboard()
{
    const auto response = co_await m_api->getDashboard();
    co_return standard(response);
}

QCoro::Task<DataState<QList<PlayStatus>>> UserRepository::getPlayStatus()
{
    const auto response = co_await m_api->getPlayStatus();
    co_return standard(response);
}

// Does not go through completeLogin: the current key, the stored data and the signed-in flag of
// this application stay as they are, and the answer is just handed to the caller.
QCoro::Task<DataState<AuthResponse>> UserRepository::tvRemoteLogin(QString token)
{
    const auto response = co_await m_api->tvRemoteLogin(std::move(token));
    if (!response.status)
        co_return DataError{response.message.value_or(QString())};
    // The device limit comes as a mark inside an accepted answer, so testing the status alone
    // would report such a refusal as a success.
    if (response.result && response.result->deviceLimit())
        co_return DataError{deviceLimitMessage()};
    // A missing result is passed on as a success without a value, whereas completeLogin treats it
    // as an error; a caller has to test for the value before using it.
    co_return DataSuccess<AuthResponse>{response.result, QString()};
}

QCoro::Task<DataState<QList<Request>>> UserRepository::getRequests()
{
    const auto response = co_await m_api->getRequests();
    co_return standard(response);
}

QCoro::Task<DataState<NoData>> UserRepository::sendRequest(QString title, QString release, QString type)
{
    const auto response = co_await m_api->sendRequest(std::move(title), std::move(release), std::move(type));
    co_return standard(response);
}

QCoro::Task<DataState<QList<UserList>>> UserRepository::getUserLists(int page)
{
    const auto response = co_await m_api->getUserLists(page);
    co_return standard(response);
}

// The calls that change lists report acceptance and bring no list back. Nothing is kept here
// either, so a changed list has to be fetched again to be seen.
QCoro::Task<DataState<NoData>> UserRepository::createList(QString title, QString content)
{
    const auto response = co_await m_api->createList(std::move(title), std::move(content));
    co_return standard(response);
}

QCoro::Task<DataState<NoData>> UserRepository::editList(qint64 listId, QString title, QString content)
{
    const auto response = co_await m_api->editList(listId, std::move(title), std::move(content));
    co_return standard(response);
}

QCoro::Task<DataState<NoData>> UserRepository::deleteList(qint64 listId)
{
    const auto response = co_await m_api->deleteList(listId);
    co_return standard(response);
}

QCoro::Task<DataState<NoData>> UserRepository::addToList(qint64 listId, qint64 postId)
{
    const auto response = co_await m_api->addToList(listId, postId);
    co_return standard(response);
}

QCoro::Task<DataState<NoData>> UserRepository::removeFromList(qint64 listId, qint64 postId)
{
    const auto response = co_await m_api->removeFromList(listId, postId);
    co_return standard(response);
}

QCoro::Task<DataState<QList<Post>>> UserRepository::getWatchStatusPosts(QString statusKey, int page)
{
    const auto response = co_await m_api->getWatchStatusPosts(std::move(statusKey), page);
    co_return standard(response);
}

// Removes the entry at the service; the local watch tables are not touched here.
QCoro::Task<DataState<NoData>> UserRepository::deleteWatchStatusPost(QString statusKey, qint64 postId)
{
    const auto response = co_await m_api->deleteWatchStatusPost(std::move(statusKey), postId);
    co_return standard(response);
}

// These read the stored preferences, not the current values in memory. While getUserData is still
// writing, currentUsername can already be the new name when getUsername() returns the earlier one.
QString UserRepository::getUsername() const { return m_prefs->getUsername(); }
QString UserRepository::getAvatar() const { return m_prefs->getAvatar(); }
QString UserRepository::getEmail() const { return m_prefs->getEmail(); }
QString UserRepository::getFirstName() const { return m_prefs->getFirstName(); }
QString UserRepository::getLastName() const { return m_prefs->getLastName(); }
QString UserRepository::getNickname() const { return m_prefs->getNickname(); }
QString UserRepository::getPhone() const { return m_prefs->getPhone(); }
QString UserRepository::getCity() const { return m_prefs->getCity(); }
QString UserRepository::getDescription() const { return m_prefs->getDescription(); }
