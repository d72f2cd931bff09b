#pragma once

// One running instance per user. A start first offers its links to a running instance over a
// local socket named per user; when one takes them, this process should exit. Otherwise it
// listens, and links that later starts forward arrive as linkReceived.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // A socket name that is the same for every start of the current user and differs between users.
    static QString defaultServerName();
    // The arguments that are links of the application's scheme, in order.
    static QStringList linksFromArguments(const QStringList &arguments);

    // Hands `links` (possibly none: the running instance is then only asked to show itself) to a
    // running instance. True when one confirmed that it took them.
    QCoro::Task<bool> forwardToRunning(QStringList links,
                                       std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    // Starts listening for later starts. False when another instance listens already (forward to
    // it instead) or the name cannot be taken. A socket left by an instance that died is replaced.
    bool listen();
    bool isListening() const;
    QString serverName() const { return m_name; }

    // The most a later start may send; a connection sending more is dropped.
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

Q_SIGNALS:
    void linkReceived(const QString &link);
    // A later start arrived (with or without links): bring the window forward.
    void activationRequested();

private:
    void onNewConnection();
    void readFrom(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
};
