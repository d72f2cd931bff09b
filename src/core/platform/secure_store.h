#pragma once

// The operating system's protected storage for secrets (Secret Service on Linux, the Credential
// Manager on Windows), reached through qtkeychain.

#include <QCoroTask>
#include <QString>
#include <optional>

class SecureStore
{
public:
    virtual ~SecureStore() = default;

    struct ReadResult
    {
        std::optional<QString> value; // nullopt: no entry, or the platform failed
        bool platformFailure = false;
    };

    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    // False when the platform failed to store the value.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // False when the platform failed; a missing entry counts as deleted.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

class KeychainSecureStore : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("velmora"));

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString m_service;
};
