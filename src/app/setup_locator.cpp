#include "setup_locator.h"

#include "common/service_locator.h"
#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "data/remote/api_service/url_api_service.h"
#include "net/dio_helper.h"
#include "platform/secure_store.h"
#include "repository/url_repository.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStandardPaths>
#include <stdexcept>

namespace {

// Service that carries no operations; kept so every entry of the registry exists.
class RootApiService
{
};

void initSqlite()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw std::runtime_error("SQLite driver is not available");
}

void openWatchHistoryDatabase()
{
    const QString path = velmoraDbPath();
    if (path.isEmpty())
        throw std::runtime_error("Cannot create the application data folder");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("velmora"));
    db.setDatabaseName(path);
    if (!db.open())
        throw std::runtime_error(("Cannot open database " + path + ": " + db.lastError().text()).toStdString());
}

} // namespace

QString velmoraDbPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    return QDir(dir).filePath(QStringLiteral("velmora.db"));
}

QCoro::Task<> setupLocator()
{
    ServiceLocator &l = locator();
    initSqlite();

    auto *store = l.registerSingleton(std::make_unique<PreferenceStore>());
    auto *secure = l.registerSingleton<SecureStore>(std::make_unique<KeychainSecureStore>());
    auto prefs = std::make_unique<SharedPreferenceHelper>(store, secure);
    co_await prefs->init();
    l.registerSingleton(std::move(prefs));

    openWatchHistoryDatabase();

    auto *dio = l.registerSingleton(std::make_unique<DioHelper>());
    l.registerSingleton(std::make_unique<UrlApiService>(dio));
    l.registerSingleton(std::make_unique<RootApiService>());
    l.registerSingleton(std::make_unique<UrlRepository>(l.get<UrlApiService>(), l.get<SharedPreferenceHelper>()));
}
