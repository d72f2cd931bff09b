#include "secure_store.h"

#include "common/logging.h"

#include <QCoroSignal>

#include <memory>
#include <qt6keychain/keychain.h>

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<SecureStore::ReadResult> KeychainSecureStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(false);
    const std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)> owner(job, [](QKeychain::Job *j) { j->deleteLater(); });
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    ReadResult result;
    if (job->error() == QKeychain::NoError) {
        result.value = job->textData();
    } else if (job->error() != QKeychain::EntryNotFound) {
        result.platformFailure = true;
        qCDebug(lcStorage) << "Protected storage read failed:" << job->errorString();
    } else {
        const Remaining remaining = co_await remainingEntries(m_service, key);
        if (remaining.locked > 0) {
            // The entry is there, but its collection stayed locked (the unlock prompt was refused).
            result.platformFailure = true;
            qCDebug(lcStorage) << "Protected storage stayed locked; the value could not be read";
        }
    }
    co_return result;
}

QCoro::Task<bool> KeychainSecureStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(false);
    const std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)> owner(job, [](QKeychain::Job *j) { j->deleteLater(); });
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) {
        qCDebug(lcStorage) << "Protected storage write failed:" << job->errorString();
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> KeychainSecureStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(false);
    const std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)> owner(job, [](QKeychain::Job *j) { j->deleteLater(); });
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    const auto error = job->error();
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
        qCDebug(lcStorage) << "Protected storage delete failed:" << job->errorString();
        co_return false;
    }
    const Remaining remaining = co_await remainingEntries(m_service, key);
    if (remaining.unlocked + remaining.locked > 0) {
        qCDebug(lcStorage) << "Protected storage kept the entry (locked:" << remaining.locked << ")";
        co_return false;
    }
    co_return true;
}

#ifdef Q_OS_WIN
// The Credential Manager has no locked state: what qtkeychain reports is the whole answer. (The
// Secret Service's answer is in secure_store_linux.cpp.)
QCoro::Task<KeychainSecureStore::Remaining> KeychainSecureStore::remainingEntries(QString, QString)
{
    co_return Remaining{};
}
#endif
