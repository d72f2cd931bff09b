/*
 * Turns the JSON answer of a sign-in request into an immutable AuthResponse.
 */
#include "auth_response.h"

#include "common/json.h"

AuthResponse AuthResponse::fromJson(const QJsonObject &obj)
{
    AuthResponse a;
    a.m_apiKey = json::text(obj, u"api_key");
    a.m_deviceLimit = json::boolean(obj, u"device_limit");
    return a;
}
