#pragma once

#include <QString>

class UrlHelper
{
public:
    // Decrypts the service-address text and, when it has at least three ";" fields, replaces
    // apiBaseUrl, apiCertificatePin and socketUrl with the first three, exactly as written.
    // Never fails; anything else leaves the values as they were.
    static void setData(const QString &text);
};
