/*
 * Turns the demo service's command line into an Options struct, or into a text that says why it
 * could not. The switches are declared first, then the argument list is parsed in one go, and
 * after that the values are checked and copied. Ports, bandwidth, code lifetime and home variant
 * keep the struct's defaults when their switch is absent; the other fields are overwritten on a
 * successful run. The list of home variants is shared by the help text, the check and the error
 * message, so a name added there reaches the three of them.
 */
#include "options.h"

#include <QCommandLineParser>
#include <QDir>

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Matching against it is exact and case-sensitive: "bare" is known, "Bare" is not.
const QStringList &homeVariants()
{
    static const QStringList variants{QStringLiteral("full"), QStringLiteral("single-slider"), QStringLiteral("bare"), QStringLiteral("empty")};
    return variants;
}

// Expects the program name as the first argument, as QCommandLineParser does. A false result comes
// with its text in error, and options may then be partly filled, because the ports are stored
// before later checks run.
bool parseOptions(const QStringList &arguments, Options &options, QString &error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora demo service: a local stand-in for the service"));
    parser.addHelpOption();
    const QCommandLineOption data({QStringLiteral("data")}, QStringLiteral("Data folder (catalogue, certificate, media)."), QStringLiteral("dir"));
    const QCommandLineOption media({QStringLiteral("media-dir")}, QStringLiteral("Folder of the generated clips (default <data>/media)."), QStringLiteral("dir"));
    const QCommandLineOption link({QStringLiteral("link-port")}, QStringLiteral("Port of the link server (0 = any free port)."), QStringLiteral("port"));
    const QCommandLineOption api({QStringLiteral("api-port")}, QStringLiteral("Port of the HTTPS API (0 = any free port)."), QStringLiteral("port"));
    const QCommandLineOption socket({QStringLiteral("socket-port")}, QStringLiteral("Port of the Socket.IO server (0 = any free port)."), QStringLiteral("port"));
    const QCommandLineOption mediaPort({QStringLiteral("media-port")}, QStringLiteral("Port of the media and image server (0 = any free port)."), QStringLiteral("port"));
    const QCommandLineOption log({QStringLiteral("request-log")}, QStringLiteral("Append one line per request to this file."), QStringLiteral("file"));
    const QCommandLineOption fault({QStringLiteral("fault")}, QStringLiteral("Fault switch PATH=KIND[:ARG][,times=N] (repeatable)."), QStringLiteral("rule"));
    const QCommandLineOption bandwidth({QStringLiteral("bandwidth")}, QStringLiteral("Limit media downloads to this many bytes per second."), QStringLiteral("bytes"));
    const QCommandLineOption announce({QStringLiteral("announce-update")}, QStringLiteral("Announce a newer build in the start-up bundle."));
    const QCommandLineOption require({QStringLiteral("require-update")}, QStringLiteral("Announce a newer build that is required."));
    const QCommandLineOption qrTtl({QStringLiteral("qr-lifetime")}, QStringLiteral("Seconds a QR login code stays valid before \"new_token\"."), QStringLiteral("seconds"));
    const QCommandLineOption prepare({QStringLiteral("prepare")}, QStringLiteral("Create the data folder, catalogue, certificate and clips, then exit."));
    const QCommandLineOption home({QStringLiteral("home")}, QStringLiteral("Composition of the home sections: %1.").arg(homeVariants().join(QStringLiteral(", "))),
                                  QStringLiteral("variant"));
    const QCommandLineOption quiet({QStringLiteral("quiet")}, QStringLiteral("Write only the ready line and errors."));
    parser.addOptions({data, media, link, api, socket, mediaPort, log, fault, bandwidth, announce, require, qrTtl, home, prepare, quiet});
    // parse() reports a problem through its return value, where process() would end the program
    // itself, so the caller decides how to show the text and exit.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    // A help request takes the same route as a usage error: false, with the help text in error. It
    // is looked at after parsing, so an unknown switch next to --help yields the parse error
    // instead.
    if (parser.isSet(QStringLiteral("help"))) {
        error = parser.helpText();
        return false;
    }
    // An absent switch counts as success and leaves the default in target. 0 is accepted and means
    // a free port; "70000" is a number but above 65535, and "abc" leaves ok false, so both fail.
    auto port = [&](const QCommandLineOption &o, int &target) {
        if (!parser.isSet(o))
            return true;
        bool ok = false;
        const int value = parser.value(o).toInt(&ok);
        if (!ok || value < 0 || value > 65535) {
            error = QStringLiteral("Invalid port: %1").arg(parser.value(o));
            return false;
        }
        target = value;
        return true;
    };
    // The chain stops at the first bad port, so error names that one and the ports after it are
    // not examined.
    if (!port(link, options.linkPort) || !port(api, options.apiPort) || !port(socket, options.socketPort)
        || !port(mediaPort, options.mediaPort))
        return false;
    options.dataDir = parser.isSet(data) ? parser.value(data) : QDir::current().filePath(QStringLiteral("demo-data"));
    options.mediaDir = parser.value(media);
    options.requestLog = parser.value(log);
    options.faults = parser.values(fault);
    if (parser.isSet(bandwidth))
        options.bandwidth = parser.value(bandwidth).toLongLong();
    // A required update has to be announced too, so --require-update alone sets both flags.
    options.announceUpdate = parser.isSet(announce) || parser.isSet(require);
    options.requireUpdate = parser.isSet(require);
    // The lifetime is held at one second or more: "0", a negative number or a text that is no
    // number (which toInt() turns into 0) becomes 1.
    if (parser.isSet(qrTtl))
        options.qrLifetimeSeconds = qMax(1, parser.value(qrTtl).toInt());
    if (parser.isSet(home)) {
        if (!homeVariants().contains(parser.value(home))) {
            error = QStringLiteral("Unknown home variant \"%1\" (known: %2)").arg(parser.value(home), homeVariants().join(QStringLiteral(", ")));
            return false;
        }
        options.homeVariant = parser.value(home);
    }
    options.quiet = parser.isSet(quiet);
    options.prepareOnly = parser.isSet(prepare);
    return true;
}
