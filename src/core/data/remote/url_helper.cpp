/*
 * Splits the decrypted text with empty fields kept, so a blank field cannot shift the ones that
 * follow it.
 */
#include "url_helper.h"

#include "data/local/temp_db.h"
#include "utils/aes_helper.h"

void UrlHelper::setData(const QString &text)
{
    const QString plain = AESHelper::instance().decrypt(text);
    const QStringList parts = plain.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (parts.size() < 3)
        return;
    apiBaseUrl = parts.at(0);
    apiCertificatePin = parts.at(1);
    socketUrl = parts.at(2);
}
