/*
 * Turns each account action into one call to the base class's get, post, put or del, made of a
 * path, a reader for the answer and, where needed, a form, a JSON body or a page query. The reader
 * fixes the result type: objectResult and objectListResult give records, ignoreResult serves calls
 * that return no data, and the two static readers pick out a single text. The methods are ordinary
 * functions that return the base's task without awaiting it, so errors and waiting are left to
 * that task and its caller.
 */
#include "user_api_service.h"

namespace {
// Names the verb inside the body under "_method", the customary method-override key of web
// frameworks. deleteDevice and deleteWatchStatusPost send it; deleteList sends no body.
QJsonObject deleteMethodBody()
{
    return QJsonObject{{QStringLiteral("_method"), QStringLiteral("delete")}};
}
} // namespace

// Goes down two levels: {"result": {"api_key": "k1"}} gives "k1". It is passed by address as the
// reader in registerUser, so its signature must stay that of a reader.
QString UserApiService::apiKeyResult(const QJsonValue &value)
{
    return json::text(json::objectValue(value, u"result"), u"api_key");
}

QString UserApiService::avatarUrlResult(const QJsonValue &value)
{
    return json::text(json::objectValue(value, u"result"), u"url");
}

// The strings are taken by value and moved into the form, so the request does not depend on the
// caller's variables. Device model and system version go along here as in easyLogin,
// loginWithGoogle, verifyOtp and registerUser.
QCoro::Task<ApiResponse<AuthResponse>> UserApiService::login(QString username, QString password, QString deviceModel,
                                                             QString systemVersion)
{
    FormBody form{
        {QStringLiteral("username"), std::move(username)},
        {QStringLiteral("password"), std::move(password)},
        {QStringLiteral("device_model"), std::move(deviceModel)},
        {QStringLiteral("android_version"), std::move(systemVersion)},
    };
    return post<AuthResponse>(QStringLiteral("/login"), &json::objectResult<AuthResponse>, std::move(form));
}

// A token stands in for the name and password of login; the answer is read in the same way, so
// callers can handle both results alike.
QCoro::Task<ApiResponse<AuthResponse>> UserApiService::easyLogin(QString token, QString deviceModel,
                                                                 QString systemVersion)
{
    FormBody form{
        {QStringLiteral("token"), std::move(token)},
        {QStringLiteral("device_model"), std::move(deviceModel)},
        {QStringLiteral("android_version"), std::move(systemVersion)},
    };
    return post<AuthResponse>(QStringLiteral("/easy-login"), &json::objectResult<AuthResponse>, std::move(form));
}

// The Google token uses the same "token" key as easyLogin, so only the path tells the service
// which kind of token it has received.
QCoro::Task<ApiResponse<AuthResponse>> UserApiService::loginWithGoogle(QString idToken, QString deviceModel,
                                                                       QString systemVersion)
{
    FormBody form{
        {QStringLiteral("token"), std::move(idToken)},
        {QStringLiteral("device_model"), std::move(deviceModel)},
        {QStringLiteral("android_version"), std::move(systemVersion)},
    };
    return post<AuthResponse>(QStringLiteral("/login-google"), &json::objectResult<AuthResponse>, std::move(form));
}

// First half of the phone sign-in. The result carries no data, so the code has to come from the
// user before verifyOtp can be called.
QCoro::Task<ApiResponse<NoData>> UserApiService::sendOtp(QString phone)
{
    FormBody form{{QStringLiteral("phone"), std::move(phone)}};
    return post<NoData>(QStringLiteral("/send-otp"), &ignoreResult, std::move(form));
}

// Second half of the phone sign-in: the phone given to sendOtp is sent again with the code,
// because nothing is remembered here between the two calls.
QCoro::Task<ApiResponse<AuthResponse>> UserApiService::verifyOtp(QString phone, QString code, QString deviceModel,
                                                                 QString systemVersion)
{
    FormBody form{
        {QStringLiteral("phone"), std::move(phone)},
        {QStringLiteral("code"), std::move(code)},
        {QStringLiteral("device_model"), std::move(deviceModel)},
        {QStringLiteral("android_version"), std::move(systemVersion)},
    };
    return post<AuthResponse>(QStringLiteral("/verify-otp"), &json::objectResult<AuthResponse>, std::move(form));
}

// Unlike the sign-in calls this yields a bare key and not an AuthResponse. Both passwords are sent
// as given; they are not compared here.
QCoro::Task<ApiResponse<QString>> UserApiService::registerUser(QString email, QString username, QString password,
                                                               QString rePassword, QString deviceModel,
                                                               QString systemVersion, QString phone)
{
    FormBody form{
        {QStringLiteral("email"), std::move(email)},
        {QStringLiteral("username"), std::move(username)},
        {QStringLiteral("password"), std::move(password)},
        {QStringLiteral("re_password"), std::move(rePassword)},
        {QStringLiteral("device_model"), std::move(deviceModel)},
        {QStringLiteral("android_version"), std::move(systemVersion)},
    };
    // Without a phone the form keeps its six pairs, with one it has seven. The test has to come
    // before the move, since a moved-from string need not keep its text.
    if (!phone.isEmpty())
        form.append({QStringLiteral("phone"), std::move(phone)});
    return post<QString>(QStringLiteral("/register"), &apiKeyResult, std::move(form));
}

QCoro::Task<ApiResponse<NoData>> UserApiService::forgotPassword(QString email)
{
    FormBody form{{QStringLiteral("email"), std::move(email)}};
    return post<NoData>(QStringLiteral("/forget"), &ignoreResult, std::move(form));
}

// Only sends the request; no local sign-in state is touched here, so the caller has to drop
// whatever it holds.
QCoro::Task<ApiResponse<NoData>> UserApiService::logout()
{
    return get<NoData>(QStringLiteral("/logout"), &ignoreResult);
}

QCoro::Task<ApiResponse<UserData>> UserApiService::getUserData()
{
    return get<UserData>(QStringLiteral("/user/data"), &json::objectResult<UserData>);
}

// All seven fields are sent on each call, empty ones included, in contrast to the phone in
// registerUser. A caller that changes one field should therefore pass the current values of the
// others.
QCoro::Task<ApiResponse<NoData>> UserApiService::editProfile(QString firstName, QString lastName, QString nickname,
                                                             QString email, QString city, QString phone,
                                                             QString description)
{
    FormBody form{
        {QStringLiteral("first_name"), std::move(firstName)},
        {QStringLiteral("last_name"), std::move(lastName)},
        {QStringLiteral("nickname"), std::move(nickname)},
        {QStringLiteral("email"), std::move(email)},
        {QStringLiteral("city"), std::move(city)},
        {QStringLiteral("phone"), std::move(phone)},
        {QStringLiteral("description"), std::move(description)},
    };
    return post<NoData>(QStringLiteral("/user/update_profile"), &ignoreResult, std::move(form));
}

// The repeated password travels beside the new one, and a mismatch is not caught before sending.
QCoro::Task<ApiResponse<NoData>> UserApiService::updatePassword(QString current, QString password, QString rePassword)
{
    FormBody form{
        {QStringLiteral("current_password"), std::move(current)},
        {QStringLiteral("password"), std::move(password)},
        {QStringLiteral("re_password"), std::move(rePassword)},
    };
    return post<NoData>(QStringLiteral("/user/update_password"), &ignoreResult, std::move(form));
}

// The form value is a file here and not text; the FormBody list accepts both under the same kind
// of pair.
QCoro::Task<ApiResponse<QString>> UserApiService::updateAvatar(FileUpload file)
{
    FormBody form{{QStringLiteral("avatar"), std::move(file)}};
    return post<QString>(QStringLiteral("/user/update_avatar"), &avatarUrlResult, std::move(form));
}

QCoro::Task<ApiResponse<QList<Device>>> UserApiService::getDevices()
{
    return get<QList<Device>>(QStringLiteral("/devices"), &json::objectListResult<Device>);
}

// The position becomes the last path segment, sign included: 3 gives "/devices/3" and −1 gives
// "/devices/-1".
QCoro::Task<ApiResponse<NoData>> UserApiService::deleteDevice(int position)
{
    return del<NoData>(QStringLiteral("/devices/") + QString::number(position), &ignoreResult, deleteMethodBody());
}

QCoro::Task<ApiResponse<Dashboard>> UserApiService::getDashboard()
{
    return get<Dashboard>(QStringLiteral("/dashboard"), &json::objectResult<Dashboard>);
}

// The page is fixed in the call, so a caller that needs later pages must use another method;
// VideoApiService::getRecentlyViewed returns the same record type by page.
QCoro::Task<ApiResponse<QList<PlayStatus>>> UserApiService::getPlayStatus()
{
    return get<QList<PlayStatus>>(QStringLiteral("/play_status"), &json::objectListResult<PlayStatus>, pageQuery(1));
}

// Sends the token alone, without the device fields of the other sign-in calls.
QCoro::Task<ApiResponse<AuthResponse>> UserApiService::tvRemoteLogin(QString token)
{
    FormBody form{{QStringLiteral("token"), std::move(token)}};
    return post<AuthResponse>(QStringLiteral("/tv-remote-login"), &json::objectResult<AuthResponse>, std::move(form));
}

// Shares the path "/request" with sendRequest: reading uses get and submitting uses post, so the
// verb alone separates them.
QCoro::Task<ApiResponse<QList<Request>>> UserApiService::getRequests()
{
    return get<QList<Request>>(QStringLiteral("/request"), &json::objectListResult<Request>);
}

QCoro::Task<ApiResponse<NoData>> UserApiService::sendRequest(QString title, QString release, QString type)
{
    FormBody form{
        {QStringLiteral("title"), std::move(title)},
        {QStringLiteral("release"), std::move(release)},
        {QStringLiteral("type"), std::move(type)},
    };
    return post<NoData>(QStringLiteral("/request"), &ignoreResult, std::move(form));
}

QCoro::Task<ApiResponse<QList<UserList>>> UserApiService::getUserLists(int page)
{
    return get<QList<UserList>>(QStringLiteral("/lists"), &json::objectListResult<UserList>, pageQuery(page));
}

QCoro::Task<ApiResponse<NoData>> UserApiService::createList(QString title, QString content)
{
    FormBody form{
        {QStringLiteral("title"), std::move(title)},
        {QStringLiteral("content"), std::move(content)},
    };
    return post<NoData>(QStringLiteral("/lists/create"), &ignoreResult, std::move(form));
}

// Updates go through put with a JSON object, while createList posts a form. Both texts are always
// in the body, so changing only the title still means passing the content. List 12 gives the path
// "/lists/12/update".
QCoro::Task<ApiResponse<NoData>> UserApiService::editList(qint64 listId, QString title, QString content)
{
    QJsonObject body{{QStringLiteral("title"), title}, {QStringLiteral("content"), content}};
    return put<NoData>(QStringLiteral("/lists/%1/update").arg(listId), &ignoreResult, std::move(body));
}

// The list is named by the path alone, for example "/lists/12/delete" for list 12.
QCoro::Task<ApiResponse<NoData>> UserApiService::deleteList(qint64 listId)
{
    return del<NoData>(QStringLiteral("/lists/%1/delete").arg(listId), &ignoreResult);
}

// The list is in the path and the title in the body. removeFromList builds the same body and also
// uses put, so the last path segment is the only difference between adding and removing.
QCoro::Task<ApiResponse<NoData>> UserApiService::addToList(qint64 listId, qint64 postId)
{
    QJsonObject body{{QStringLiteral("post_id"), postId}};
    return put<NoData>(QStringLiteral("/lists/%1/add_post").arg(listId), &ignoreResult, std::move(body));
}

QCoro::Task<ApiResponse<NoData>> UserApiService::removeFromList(qint64 listId, qint64 postId)
{
    QJsonObject body{{QStringLiteral("post_id"), postId}};
    return put<NoData>(QStringLiteral("/lists/%1/remove_post").arg(listId), &ignoreResult, std::move(body));
}

// The key is text and goes through pathSegment before it joins the path; the page goes into the
// query.
QCoro::Task<ApiResponse<QList<Post>>> UserApiService::getWatchStatusPosts(QString statusKey, int page)
{
    QString path = QStringLiteral("/watch_status_posts/") + pathSegment(statusKey);
    return get<QList<Post>>(std::move(path), &json::objectListResult<Post>, pageQuery(page));
}

QCoro::Task<ApiResponse<NoData>> UserApiService::deleteWatchStatusPost(QString statusKey, qint64 postId)
{
    // The key is encoded as one segment on its own, before the slashes around it are added, so
    // that the separators stay separators. The number needs no such step.
    QString path = QStringLiteral("/watch_status_posts/") + pathSegment(statusKey) + QLatin1Char('/')
        + QString::number(postId) + QStringLiteral("/delete");
    return del<NoData>(std::move(path), &ignoreResult, deleteMethodBody());
}
