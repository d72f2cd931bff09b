/*
 * Runs the demo service from the command line: a failed option parse ends with code 2 (0 for
 * help), a failed start with 1, and prepareOnly stops before the event loop.
 */
#include "demo_service.h"
#include "options.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-demo-service"));
    // A write to a closed connection then returns an error instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    Options options;
    QString error;
    if (!parseOptions(QCoreApplication::arguments(), options, error)) {
        const bool help = QCoreApplication::arguments().contains(QStringLiteral("--help")) || QCoreApplication::arguments().contains(QStringLiteral("-h"));
        QTextStream(help ? stdout : stderr) << error << Qt::endl;
        return help ? 0 : 2;
    }
    DemoService service(options);
    if (!service.start(error)) {
        QTextStream(stderr) << "velmora-demo-service: " << error << Qt::endl;
        return 1;
    }
    if (options.prepareOnly)
        return 0;
    std::fputs(qPrintable(service.readyLine() + QLatin1Char('\n')), stdout);
    // Piped stdout is block-buffered, so without this a waiting parent would not see the line.
    std::fflush(stdout);
    return app.exec();
}
