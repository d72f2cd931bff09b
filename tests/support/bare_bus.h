#pragma once

// A D-Bus session bus of a test's own with nothing it could start on demand (no service folders),
// so that only the test's stand-ins answer on it. The daemon ends with the test's process.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

// Starts the daemon with its socket and configuration in `folder`; its address, or empty when
// dbus-daemon is missing or did not start.
inline QByteArray startBareSessionBus(QProcess &daemon, const QString &folder)
{
    const QString binary = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (binary.isEmpty())
        return {};
    QFile config(folder + QStringLiteral("/bus.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return {};
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:path=" + folder.toUtf8() + "/bus"
                 + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon.start(binary, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted() || !QTest::qWaitFor([&] { return daemon.canReadLine(); }, 10000))
        return {};
    return daemon.readLine().trimmed();
}
