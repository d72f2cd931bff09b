#pragma once

// The operating system's protected storage for secrets (Secret Service on Linux, the Credential
// Manager on Windows), reached through qtkeychain.

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

class SecureStore
{
public:
    virtual ~SecureStore() = default;

    struct ReadResult
    {
        std::optional<QString> value; // nullopt: no entry, or the platform failed
        bool platformFailure = false; // also: the entry exists but the storage stayed locked
    };

    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    // False when the platform failed to store the value.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // False when the platform failed or the entry is still there (a locked keyring keeps it); a
    // missing entry counts as deleted.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

class KeychainSecureStore : public SecureStore
{
public:
    // A storage that has not answered within `timeout` counts as failed for that call (its job is
    // left to finish on its own): a keyring daemon that never answers must not hold the start.
    explicit KeychainSecureStore(QString service = QStringLiteral("velmora"),
                                 std::chrono::milliseconds timeout = std::chrono::seconds(15));

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // Starts, on a thread of its own, what the platform's storage needs before its first answer
    // (Linux: the Secret Service's connection and session, which the first read otherwise sets up
    // step by step on the interface thread while that thread also starts the window), and returns
    // at once. Nothing is read. Does nothing where there is no such step.
    static void prepare();

private:
    // Entries the platform's storage still holds under the key, asked without unlocking anything
    // or starting a service. On Linux the Secret Service answers what qtkeychain cannot tell: a
    // delete in a locked collection reports success and keeps the entry, and a read whose unlock
    // prompt was cancelled reports "not found". Unknown elsewhere (and without a Secret Service).
    struct Remaining
    {
        bool known = false;
        int unlocked = 0;
        int locked = 0;
    };
    static QCoro::Task<Remaining> remainingEntries(QString service, QString key);

    QString m_service;
    std::chrono::milliseconds m_timeout;
};
