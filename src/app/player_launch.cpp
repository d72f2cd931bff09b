/*
 * Opens the player on a target named in the environment, once the splash flow is over. The target
 * is read at the call, libmpv is preloaded, and the splash's readyForMain signal starts a settling
 * delay, after which the player route is pushed with arguments that argsFor builds from a local
 * path or a web address.
 */
#include "player_launch.h"

#include "common/logging.h"
#include "mpv_library.h"
#include "navigation/router_model.h"
#include "player/player_args.h"
#include "splash/splash_bloc.h"
#include "utils/web_address.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {

constexpr int kSettleMs = 3000;

PlayerArgs argsFor(const QString &target)
{
    const std::optional<QUrl> address = web_address::parse(target);
    if (!address)
        return PlayerArgs::localFile(target, QString(), QFileInfo(target).completeBaseName());
    // A stand-in film (id 0, as a downloaded file's) whose one file is the address.
    const QString name = address->fileName();
    const QJsonObject file{{QStringLiteral("name"), name}, {QStringLiteral("link"), address->toString()},
                           {QStringLiteral("quality"), name}, {QStringLiteral("quality_code"), name}};
    // The file sits under "subtitle" to match the movieType set below; both have to name the same
    // group.
    const QJsonObject record{{QStringLiteral("id"), 0},
                             {QStringLiteral("title"), name},
                             {QStringLiteral("fa_title"), name},
                             {QStringLiteral("type"), QStringLiteral("movies")},
                             {QStringLiteral("post_type"), QStringLiteral("movies")},
                             {QStringLiteral("movies_dlbox"), QJsonObject{{QStringLiteral("subtitle"), QJsonArray{file}}}}};
    PlayerArgs args;
    args.postDetails = PostDetails::fromJson(record);
    args.movieType = MovieType::subtitle;
    args.seasonIndex = 0;
    args.episodeIndex = -1;
    return args;
}

} // namespace

void openPlayerFromEnvironment(SplashBloc *splash, RouterModel *router)
{
    const QString target = qEnvironmentVariable("VELMORA_OPEN_PLAYER").trimmed();
    if (target.isEmpty() || !splash || !router)
        return;
    mpv_library::preload();
    QPointer<RouterModel> to(router);
    // The connection is known only after connect returns, so the lambda shares a holder that is
    // filled then. Disconnecting in the first call makes a later readyForMain do nothing.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(splash, &SplashBloc::readyForMain, router, [once, to, target] {
        QObject::disconnect(*once);
        // The router is the timer's context, so destroying it during the wait cancels the push.
        QTimer::singleShot(kSettleMs, to, [to, target] {
            qCDebug(lcPlayer) << "Opening the player";
            to->push(QStringLiteral("/player"), QVariant::fromValue(argsFor(target)));
        });
    });
}
