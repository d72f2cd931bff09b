#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcNet)
Q_DECLARE_LOGGING_CATEGORY(lcApi)
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
Q_DECLARE_LOGGING_CATEGORY(lcDownload)
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
Q_DECLARE_LOGGING_CATEGORY(lcUi)

namespace logging {

// An address fit for a log: user information dropped, and the value of every query parameter
// whose name suggests a secret (key, token, password, code, ...) replaced by "***".
QString redactUrl(const QUrl &url);

// True when a parameter or header of this name may hold a secret.
bool isSecretName(QStringView name);

} // namespace logging
