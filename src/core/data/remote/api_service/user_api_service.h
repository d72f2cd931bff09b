#pragma once

// The endpoints that act on the user's account: sign-in in its four forms, registration,
// one-time codes, password reset, sign-out, profile, avatar, devices, dashboard, TV sign-in
// approval, content requests, personal lists and the watch-status shelves.

#include "base_api_service.h"
#include "data/remote/model/user/auth_response.h"
#include "data/remote/model/user/dashboard.h"
#include "data/remote/model/user/device.h"
#include "data/remote/model/user/request.h"
#include "data/remote/model/user/user_data.h"
#include "data/remote/model/user/user_list.h"
#include "data/remote/model/videos/play_status.h"
#include "data/remote/model/videos/post.h"

#include <QList>

class UserApiService : public BaseApiService
{
public:
    using BaseApiService::BaseApiService;

    QCoro::Task<ApiResponse<AuthResponse>> login(QString username, QString password, QString deviceModel,
                                                 QString systemVersion);
    QCoro::Task<ApiResponse<AuthResponse>> easyLogin(QString token, QString deviceModel, QString systemVersion);
    QCoro::Task<ApiResponse<AuthResponse>> loginWithGoogle(QString idToken, QString deviceModel, QString systemVersion);
    QCoro::Task<ApiResponse<NoData>> sendOtp(QString phone);
    QCoro::Task<ApiResponse<AuthResponse>> verifyOtp(QString phone, QString code, QString deviceModel,
                                                     QString systemVersion);
    // The result's "api_key". "phone" is sent only when non-empty.
    QCoro::Task<ApiResponse<QString>> registerUser(QString email, QString username, QString password,
                                                   QString rePassword, QString deviceModel, QString systemVersion,
                                                   QString phone);
    QCoro::Task<ApiResponse<NoData>> forgotPassword(QString email);
    QCoro::Task<ApiResponse<NoData>> logout();
    QCoro::Task<ApiResponse<UserData>> getUserData();
    QCoro::Task<ApiResponse<NoData>> editProfile(QString firstName, QString lastName, QString nickname, QString email,
                                                 QString city, QString phone, QString description);
    QCoro::Task<ApiResponse<NoData>> updatePassword(QString current, QString password, QString rePassword);
    // The result's "url" (the empty text when the service sent none).
    QCoro::Task<ApiResponse<QString>> updateAvatar(FileUpload file);
    QCoro::Task<ApiResponse<QList<Device>>> getDevices();
    // position −1 is this device.
    QCoro::Task<ApiResponse<NoData>> deleteDevice(int position);
    QCoro::Task<ApiResponse<Dashboard>> getDashboard();
    // Always the first page.
    QCoro::Task<ApiResponse<QList<PlayStatus>>> getPlayStatus();
    QCoro::Task<ApiResponse<AuthResponse>> tvRemoteLogin(QString token);
    QCoro::Task<ApiResponse<QList<Request>>> getRequests();
    QCoro::Task<ApiResponse<NoData>> sendRequest(QString title, QString release, QString type);
    QCoro::Task<ApiResponse<QList<UserList>>> getUserLists(int page);
    QCoro::Task<ApiResponse<NoData>> createList(QString title, QString content);
    QCoro::Task<ApiResponse<NoData>> editList(qint64 listId, QString title, QString content);
    QCoro::Task<ApiResponse<NoData>> deleteList(qint64 listId);
    QCoro::Task<ApiResponse<NoData>> addToList(qint64 listId, qint64 postId);
    QCoro::Task<ApiResponse<NoData>> removeFromList(qint64 listId, qint64 postId);
    QCoro::Task<ApiResponse<QList<Post>>> getWatchStatusPosts(QString statusKey, int page);
    QCoro::Task<ApiResponse<NoData>> deleteWatchStatusPost(QString statusKey, qint64 postId);

    // Readers of the registration and avatar results.
    static QString apiKeyResult(const QJsonValue &value);
    static QString avatarUrlResult(const QJsonValue &value);
};
