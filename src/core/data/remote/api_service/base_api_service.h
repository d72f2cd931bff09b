#pragma once

// The request layer: sends each request with a freshly configured API client, unwraps the
// service's envelope into an ApiResponse and turns every failure into a readable message.
// Nothing throws out of it.
//
// How the API services call it: a service operation is a plain function, not a coroutine. It
// builds the path, query and body and returns the task of get, post, put or del. Those coroutines
// take every argument by value, so the request keeps its own copies and the caller's temporaries
// may end at once; no service operation awaits anything, which also keeps g++ 12's fault with
// temporaries inside co_await expressions out of them.

#include "common/api_response.h"
#include "net/dio_helper.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QUrl>
#include <optional>

class BaseApiService
{
public:
    explicit BaseApiService(DioHelper *dio) : m_dio(dio) {}
    virtual ~BaseApiService() = default;

    template <typename T>
    QCoro::Task<ApiResponse<T>> get(QString path, ResultConverter<T> convert, QueryParams query = {},
                                    QPointer<CancelToken> cancel = nullptr)
    {
        HttpRequestParts parts{HttpMethod::Get, std::move(path), std::move(query), std::nullopt, std::nullopt};
        co_return finish<T>(co_await send(std::move(parts), cancel), convert);
    }

    // The body goes as a multipart form; without one the request has no body.
    template <typename T>
    QCoro::Task<ApiResponse<T>> post(QString path, ResultConverter<T> convert, std::optional<FormBody> body = std::nullopt)
    {
        HttpRequestParts parts{HttpMethod::Post, std::move(path), {}, std::move(body), std::nullopt};
        co_return finish<T>(co_await send(std::move(parts)), convert);
    }

    // JSON body, and always "_method=put".
    template <typename T>
    QCoro::Task<ApiResponse<T>> put(QString path, ResultConverter<T> convert, QJsonObject body)
    {
        HttpRequestParts parts{HttpMethod::Put, std::move(path), {{QStringLiteral("_method"), QStringLiteral("put")}},
                             std::nullopt, std::move(body)};
        co_return finish<T>(co_await send(std::move(parts)), convert);
    }

    // Optional JSON body, and always "method=delete".
    template <typename T>
    QCoro::Task<ApiResponse<T>> del(QString path, ResultConverter<T> convert, std::optional<QJsonObject> body = std::nullopt)
    {
        HttpRequestParts parts{HttpMethod::Delete, std::move(path), {{QStringLiteral("method"), QStringLiteral("delete")}},
                             std::nullopt, std::move(body)};
        co_return finish<T>(co_await send(std::move(parts)), convert);
    }

    // The ApiResponse of a response the client delivered.
    template <typename T>
    static ApiResponse<T> parseResponse(const HttpResponse &response, const ResultConverter<T> &convert)
    {
        if (response.statusCode <= 0)
            return ApiResponse<T>::failure(serverErrorMessage());
        if (response.statusCode < 400) {
            if (response.bodyKind == HttpResponse::BodyKind::Json && response.json.isObject()) {
                try {
                    return ApiResponse<T>::fromJson(response.json.toObject(), convert);
                } catch (const json::JsonError &e) {
                    return ApiResponse<T>::failure(e.message());
                } catch (const std::exception &e) {
                    return ApiResponse<T>::failure(QString::fromUtf8(e.what()));
                }
            }
            return ApiResponse<T>::failure(invalidResponseMessage());
        }
        return ApiResponse<T>::failure(messageFromData(response).value_or(serverErrorMessage()));
    }

    // The user's text for a failed request.
    static QString errorMessage(const HttpOutcome &failure);
    // The message a response body carries, if any.
    static std::optional<QString> messageFromData(const HttpResponse &response);

    static QString serverErrorMessage() { return QStringLiteral("در سرور خطایی رخ داده است"); }
    static QString invalidResponseMessage() { return QStringLiteral("پاسخ سرور نامعتبر است"); }
    static QString connectionErrorMessage() { return QStringLiteral("مشکلی در اتصال به سرور رخ داده است"); }

    // A text placed in a request path as one segment: "/", "?", "#" and "%" are encoded, and a
    // segment of dots (which addresses resolve, even encoded) is left empty, so the text cannot
    // change which address is asked for.
    static QString pathSegment(const QString &text)
    {
        if (text == QLatin1String(".") || text == QLatin1String(".."))
            return {};
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    }

protected:
    // The query of a paged list: "page" numbered from 1.
    static QueryParams pageQuery(int page) { return {{QStringLiteral("page"), QString::number(page)}}; }

private:
    QCoro::Task<HttpOutcome> send(HttpRequestParts parts, QPointer<CancelToken> cancel = nullptr);

    template <typename T>
    static ApiResponse<T> finish(const HttpOutcome &outcome, const ResultConverter<T> &convert)
    {
        if (outcome.failed || !outcome.response)
            return ApiResponse<T>::failure(errorMessage(outcome));
        return parseResponse<T>(*outcome.response, convert);
    }

    DioHelper *m_dio;
};
