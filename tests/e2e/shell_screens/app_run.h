#pragma once

// The real application in a real window (Xvfb), looked at through screenshots and driven from
// outside with xdotool, for the tests that look at whole screens. Screenshots are kept in the
// build folder ("screenshots/") for a person to look at.

#include "demo_service.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslError>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace shell_test {

// Why a test that clicks the window cannot run here (no display, no xdotool); empty when it can.
inline QString missingWindowTools()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("needs an X display (the test command starts Xvfb)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("needs xdotool (installed by the test command)");
    return {};
}

inline QString screenshotPath(const QString &name)
{
    const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    // A run that chose the renderer keeps its pictures apart: player_film_opengl.png.
    const QString renderer = qEnvironmentVariable("VELMORA_RENDERER");
    return dir + QLatin1Char('/') + name + (renderer.isEmpty() ? QString() : QLatin1Char('_') + renderer)
        + QStringLiteral(".png");
}

inline bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How many pixels of the area have this colour.
inline int countColour(const QImage &image, const QRect &area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2)
            n += near(image.pixel(x, y), colour) ? 1 : 0;
    }
    return n;
}

// Text and icons on the frame's near-black: anything clearly lighter (the muted links too).
inline bool ink(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c) > 3 * 70;
}

// Runs of columns (along x) or rows (along y) of the area that hold light pixels, runs closer
// than `gap` joined, in order.
inline QList<QPair<int, int>> inkRuns(const QImage &image, const QRect &area, Qt::Orientation along, int gap)
{
    const bool alongX = along == Qt::Horizontal;
    const int from = alongX ? area.left() : area.top();
    const int to = alongX ? area.right() : area.bottom();
    const int acrossFrom = alongX ? area.top() : area.left();
    const int acrossTo = alongX ? area.bottom() : area.right();
    QList<QPair<int, int>> runs;
    for (int i = from; i <= to; ++i) {
        bool any = false;
        for (int j = acrossFrom; j <= acrossTo && !any; ++j)
            any = ink(alongX ? image.pixel(i, j) : image.pixel(j, i));
        if (!any)
            continue;
        if (!runs.isEmpty() && i - runs.last().second <= gap)
            runs.last().second = i;
        else
            runs.append({i, i});
    }
    return runs;
}

// The middle of a run along x, at height y.
inline QPoint centreOf(const QPair<int, int> &xs, int y)
{
    return QPoint((xs.first + xs.second) / 2, y);
}

inline QByteArray fetch(const QString &url)
{
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return reply->readAll();
}

// The application running with its own home folders, looked at and clicked from outside.
class AppRun
{
public:
    // extraPreferences join the stored preferences; withoutKeyring runs the application with no
    // session bus, so its protected values live in the preference file; channels says where its
    // output goes (read the standard error through process() when it is not forwarded);
    // prepareData gets the application's data folder (its database lives there) before it starts.
    explicit AppRun(const QByteArray &storedAddressText, const QJsonObject &extraPreferences = {}, bool withoutKeyring = false,
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels,
                    const std::function<void(const QString &dataFolder)> &prepareData = {})
    {
        const QString config = m_home.filePath(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/velmora"));
        QDir().mkpath(m_home.filePath(QStringLiteral("tmp")));
        QJsonObject preferences = extraPreferences;
        if (!storedAddressText.isEmpty())
            preferences.insert(QStringLiteral("urlData"), QString::fromLatin1(storedAddressText));
        if (!preferences.isEmpty()) {
            QFile prefs(config + QStringLiteral("/velmora/preferences.json"));
            prefs.open(QIODevice::WriteOnly);
            prefs.write(QJsonDocument(preferences).toJson());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("TMPDIR"), m_home.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        if (withoutKeyring)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        if (prepareData)
            prepareData(m_home.filePath(QStringLiteral("data/velmora")));
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(channels);
        // The pointer starts outside the window, wherever the previous run left it: resting over
        // the sidebar it would widen it, over a card it would show the card's details.
        if (missingWindowTools().isEmpty())
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
        m_app.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora"), {});
    }
    ~AppRun()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    bool started() { return m_app.waitForStarted(); }
    QProcess &process() { return m_app; }
    QString homeFile(const QString &relative) const { return m_home.filePath(relative); }

    // A screenshot of the window (1280 × 720, centred on the screen), kept under name.
    QImage shoot(const QString &name)
    {
        const QString shot = screenshotPath(name);
        QProcess grab;
        grab.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
        grab.waitForFinished(30000);
        QImage image(shot);
        if (image.isNull())
            return {};
        m_origin = QPoint(image.width() / 2 - 640, image.height() / 2 - 360);
        return image.copy(m_origin.x(), m_origin.y(), 1280, 720);
    }

    // Photographs the window until `shows` holds (at most timeoutMs: a loaded machine may take a
    // while to reach the screen); the last picture is returned either way.
    QImage shootUntil(const QString &name, int timeoutMs, const std::function<bool(const QImage &)> &shows)
    {
        QImage shot;
        (void)QTest::qWaitFor([&] { return !(shot = shoot(name)).isNull() && shows(shot); }, timeoutMs);
        return shot;
    }

    // A click at a point of the window: left by default, 3 for the secondary button.
    bool click(QPoint inWindow, int button = 1)
    {
        const QPoint p = m_origin + inWindow;
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                  QStringLiteral("click"), QString::number(button)}) == 0;
    }

    // Drags with the left button from one point of the window to another in small steps, then
    // rests before the release so that nothing is flicked.
    bool drag(QPoint from, QPoint to)
    {
        const QPoint a = m_origin + from;
        bool ok = QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QString::number(a.x()), QString::number(a.y()),
                                     QStringLiteral("mousedown"), QStringLiteral("1")}) == 0;
        for (int i = 1; i <= 10; ++i) {
            const QPoint p = a + (to - from) * i / 10;
            ok = ok && QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}) == 0;
            QTest::qWait(30);
        }
        QTest::qWait(400);
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")}) == 0 && ok;
    }

    // Moves the pointer to a point of the window.
    bool hover(QPoint inWindow)
    {
        const QPoint p = m_origin + inWindow;
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}) == 0;
    }

    // Types text into the focused field.
    bool type(const QString &text)
    {
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text}) == 0;
    }

    // Presses a key by its X name ("Return", "BackSpace").
    bool key(const QString &name)
    {
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), name}) == 0;
    }

    // Turns the wheel over a point of the window: positive clicks scroll down.
    bool wheel(QPoint inWindow, int clicks)
    {
        if (!hover(inWindow))
            return false;
        const QString button = clicks > 0 ? QStringLiteral("5") : QStringLiteral("4");
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(qAbs(clicks)),
                                  QStringLiteral("--delay"), QStringLiteral("30"), button}) == 0;
    }

private:
    QTemporaryDir m_home;
    QProcess m_app;
    QPoint m_origin;
};

// Starts the application and photographs its window until `shows` holds (see shootUntil).
inline QImage runAndShoot(const QString &name, const QByteArray &storedAddressText, int timeoutMs,
                          const std::function<bool(const QImage &)> &shows)
{
    AppRun run(storedAddressText);
    if (!run.started())
        return {};
    return run.shootUntil(name, timeoutMs, shows);
}

// Signs a demo account in over the demo's HTTPS API (loopback, its own certificate) and returns
// the key the application keeps.
inline QString signInAs(const DemoService &service, const QString &user)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(service.apiBase() + QStringLiteral("/api/login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("VELMORA-DESKTOP", "Windows");
    QNetworkReply *reply = nam.post(request, QStringLiteral("username=%1&password=velmora1234&device_model=shell-test&android_version=1.0.0")
                                                 .arg(user)
                                                 .toUtf8());
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &) { reply->ignoreSslErrors(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    return body.value(QStringLiteral("result")).toObject().value(QStringLiteral("api_key")).toString();
}

inline QString signInSubscriber(const DemoService &service)
{
    return signInAs(service, QStringLiteral("subscriber"));
}

// Whether some column between xFrom and xTo is a vertical line of this colour (rows 100…599).
inline bool verticalLine(const QImage &image, int xFrom, int xTo, QRgb colour)
{
    for (int x = xFrom; x <= xTo; ++x) {
        int n = 0;
        for (int y = 100; y < 600; ++y)
            n += near(image.pixel(x, y), colour, 3) ? 1 : 0;
        if (n > 450)
            return true;
    }
    return false;
}

// The bounding box of the pixels of one colour inside an area.
inline QRect boxOfColour(const QImage &image, const QRect &area, QRgb colour)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(image.pixel(x, y), colour))
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

} // namespace shell_test
