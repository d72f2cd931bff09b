#pragma once

// Values that travel between the request layer and the HTTP clients.

#include "net/cancel_token.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <variant>

// One query parameter; an absent value is written as the bare key.
struct QueryParam
{
    QString key;
    std::optional<QString> value;
};
using QueryParams = QList<QueryParam>;

// A file sent as one part of a multipart form.
struct FileUpload
{
    QString path;
    QString fileName; // empty: the file's own name
};

// One entry of a multipart form body, kept in insertion order.
struct FormField
{
    using Value = std::variant<std::monostate, QString, qint64, double, bool, FileUpload>;
    QString name;
    Value value;
};
using FormBody = QList<FormField>;

// Text form of a form value: decimal numbers, "true"/"false", the empty text for an absent value.
QString formValueText(const FormField::Value &value);

enum class HttpMethod { Get, Post, Put, Delete };

struct HttpRequestParts
{
    HttpMethod method = HttpMethod::Get;
    QString path;
    QueryParams query;
    std::optional<FormBody> form;        // multipart body
    std::optional<QJsonObject> jsonBody; // JSON body
};

// A response the client delivered (any status).
struct HttpResponse
{
    int statusCode = 0; // 0: no status
    QByteArray rawBody;
    // The decoded body: a JSON value when the response declared JSON and parsed, else the text.
    enum class BodyKind { None, Json, Text } bodyKind = BodyKind::None;
    QJsonValue json;
    QString text;
};

// What sending gave: a delivered 2xx response, or a failure that may carry the response.
struct HttpOutcome
{
    bool failed = false;
    std::optional<HttpResponse> response; // on failure: the error response, when there was one
    QString clientMessage;                // the client's own text for a failure
};
