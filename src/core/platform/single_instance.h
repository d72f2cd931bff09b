#pragma once

// One running instance per user. A start first offers its links to a running instance over a
// local socket (Linux: in the user's private runtime folder; Windows: a pipe named after the
// user's SID and session); when one takes them, this process should exit. Otherwise it listens,
// and links that later starts forward arrive as linkReceived. Both ends check that the process at
// the other end runs as the same user, so no other user can receive our links or answer for us.

#include <QCoroTask>
#include <QDeadlineTimer>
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
    // The most the whole start-up hand-over may take, even when an earlier instance hangs.
    static constexpr std::chrono::milliseconds kHandOverBudget{1000};

    explicit SingleInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // The name of the current user's instance (the same for every start of the user, in a place
    // only the user can reach); empty when there is no such place.
    static QString defaultServerName();
    // The arguments that are links of the application's scheme, in order.
    static QStringList linksFromArguments(const QStringList &arguments);

    enum class HandOver {
        Forwarded, // a running instance took the links: this process should exit
        Listening, // this process is the running instance now
        Alone,     // neither (the running instance does not answer): run without taking later links
    };
    // The start-up hand-over, bounded as a whole by budget: offer the links to a running instance;
    // when none takes them, listen; when another start won the name meanwhile, offer them to it.
    QCoro::Task<HandOver> handOver(QStringList links, std::chrono::milliseconds budget = kHandOverBudget);

    // Hands `links` (possibly none: the running instance is then only asked to show itself) to a
    // running instance of this user. True when one confirmed before the deadline that it took them.
    QCoro::Task<bool> forwardToRunning(QStringList links, QDeadlineTimer deadline = QDeadlineTimer(kHandOverBudget));
    // Starts listening for later starts. False when another instance of this user listens already
    // (forward to it instead) or the name cannot be taken. A socket left by an instance that died
    // is replaced.
    bool listen(QDeadlineTimer deadline = QDeadlineTimer(kHandOverBudget));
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

    // This system's part (single_instance_linux.cpp, single_instance_win.cpp).
    static QString privateServerName();
    // True when the process at the other end of a connected socket runs as this user.
    // peerIsServer: this end connected to a listener (else the listener accepted it).
    static bool peerIsThisUser(const QLocalSocket &socket, bool peerIsServer);

    QString m_name;
    QLocalServer *m_server = nullptr;
};
