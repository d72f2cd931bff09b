#include "secure_store.h"

#include "common/logging.h"

#include <QCoroSignal>

#include <memory>
#include <qt6keychain/keychain.h>

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service))
    , m_timeout(timeout)
{
}

namespace {

// Runs a started job until it finishes or the time is up. The job is deleted once it has
// finished, even when that is after the time: a job still waiting on the daemon must not be
// deleted under it. True when it finished in time.
QCoro::Task<bool> finishWithin(QKeychain::Job *job, std::chrono::milliseconds timeout)
{
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    if (finished)
        co_return true;
    qCWarning(lcStorage) << "Protected storage did not answer in" << timeout.count() << "ms; taken as failed";
    QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    co_return false;
}

} // namespace

QCoro::Task<SecureStore::ReadResult> KeychainSecureStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(false);
    std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)> owner(job, [](QKeychain::Job *j) { j->deleteLater(); });
    job->setKey(key);
    job->start();
    ReadResult result;
    if (!co_await finishWithin(job, m_timeout)) {
        owner.release();
        result.platformFailure = true;
        co_return result;
    }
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
    std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)> owner(job, [](QKeychain::Job *j) { j->deleteLater(); });
    job->setKey(key);
    job->setTextData(value);
    job->start();
    if (!co_await finishWithin(job, m_timeout)) {
        owner.release();
        co_return false;
    }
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
    std::unique_ptr<QKeychain::Job, void (*)(QKeychain::Job *)> owner(job, [](QKeychain::Job *j) { j->deleteLater(); });
    job->setKey(key);
    job->start();
    if (!co_await finishWithin(job, m_timeout)) {
        owner.release();
        co_return false;
    }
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
void KeychainSecureStore::prepare()
{
}

// The Credential Manager has no locked state: what qtkeychain reports is the whole answer. (The
// Secret Service's answer is in secure_store_linux.cpp.)
QCoro::Task<KeychainSecureStore::Remaining> KeychainSecureStore::remainingEntries(QString, QString)
{
    co_return Remaining{};
}
#endif
