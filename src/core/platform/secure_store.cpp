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
    co_return true;
}
