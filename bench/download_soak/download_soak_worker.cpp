// The download engine as the crash soak runs it, in a process of its own that the soak kills at
// random moments. Its first start queues three files of the given base address; every later start
// loads the queue and resumes what the engine paused at start (and what failed), and queues any of
// the three that a start killed early never got to queue. On the standard output: "running" once
// the downloads are under way, then one line per finished download, "completed <id> <bytes>
// <path>" (every finished one of the queue, at each start); the process ends
// once every download of the queue is finished (status 0), or with status 1 when it cannot go on.
//
//   download_soak_worker --queue <file> --downloads <folder> --base <http://host:port> --size <bytes>

#include "repository/download_repository.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <QCoroTask>

#include <cstdio>

namespace {

constexpr int kFiles = 3;

QStringList fileUrls(const QString &base, qint64 size)
{
    QStringList urls;
    for (int i = 0; i < kFiles; ++i)
        urls << QStringLiteral("%1/files/soak-%2.bin?size=%3").arg(base).arg(QChar(u'a' + i)).arg(size);
    return urls;
}

QCoro::Task<> drive(DownloadRepository &repo, QStringList urls)
{
    co_await repo.init();
    co_await repo.setMaxConcurrentDownloads(kFiles);
    for (const DownloadTask &t : repo.tasks()) {
        urls.removeAll(t.url);
        if (t.status == DownloadTaskStatus::Paused || t.status == DownloadTaskStatus::Error)
            co_await repo.resume(t.id);
    }
    for (const QString &url : std::as_const(urls))
        co_await repo.enqueue(url, QFileInfo(QUrl(url).path()).fileName(), 0, QString(), QStringLiteral("soak"), QString());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption queue({QStringLiteral("queue")}, QStringLiteral("The queue file."), QStringLiteral("file"));
    const QCommandLineOption downloads({QStringLiteral("downloads")}, QStringLiteral("The downloads folder."), QStringLiteral("folder"));
    const QCommandLineOption base({QStringLiteral("base")}, QStringLiteral("The demo service's media address."), QStringLiteral("url"));
    const QCommandLineOption size({QStringLiteral("size")}, QStringLiteral("Each file's size in bytes."), QStringLiteral("bytes"));
    parser.addOptions({queue, downloads, base, size});
    parser.addHelpOption();
    parser.process(app);
    if (!parser.isSet(queue) || !parser.isSet(downloads) || !parser.isSet(base) || parser.value(size).toLongLong() < 1) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 1;
    }

    DownloadRepository::Options options;
    options.queueFilePath = parser.value(queue);
    options.defaultDirectory = parser.value(downloads);
    DownloadRepository repo(nullptr, options);

    QSet<QString> announced;
    QObject::connect(&repo, &DownloadRepository::tasksChanged, &app, [&](const QList<DownloadTask> &tasks) {
        int completed = 0;
        for (const DownloadTask &t : tasks) {
            if (t.status == DownloadTaskStatus::Error && !t.errorMessage.isEmpty())
                std::fprintf(stderr, "failed %s: %s\n", qPrintable(t.id), qPrintable(t.errorMessage));
            if (t.status != DownloadTaskStatus::Completed)
                continue;
            ++completed;
            if (!announced.contains(t.id)) {
                announced.insert(t.id);
                std::printf("completed %s %lld %s\n", qPrintable(t.id), static_cast<long long>(t.receivedBytes), qPrintable(t.filePath));
                std::fflush(stdout);
            }
        }
        if (completed == kFiles && tasks.size() == kFiles)
            QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    });

    const QStringList urls = fileUrls(parser.value(base), parser.value(size).toLongLong());
    QCoro::waitFor(drive(repo, urls));
    std::printf("running\n");
    std::fflush(stdout);
    return app.exec();
}
