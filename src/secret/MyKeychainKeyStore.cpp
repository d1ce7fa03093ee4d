/*
 * Reads and writes one secret through QtKeychain jobs, as coroutines. readKey and writeKey each
 * build a job and hand it to run, which sets it up, starts it and waits for its end. They then
 * take the finished job back and turn its error into the store's own status, with the job's error
 * text as the detail.
 */
#include "MyKeychainKeyStore.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

struct DeleteLater {
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};

MySecretKeyStore::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError: return MySecretKeyStore::Status::Ok;
    case QKeychain::EntryNotFound: return MySecretKeyStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return MySecretKeyStore::Status::Unavailable;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied: return MySecretKeyStore::Status::Refused;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError: break;
    }
    return MySecretKeyStore::Status::Failed;
}

// Runs a job to its end. The job is deleted later: its finished() signal may resume this frame.
template <typename Job>
QCoro::Task<std::unique_ptr<Job, DeleteLater>> run(std::unique_ptr<Job, DeleteLater> job)
{
    // QtKeychain jobs delete themselves after finishing by default. Here the unique_ptr owns the
    // job, because the callers still read its error and data afterwards.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(MyKeychainKeyStore::account);
    // A job that ends within start() is not waited for.
    auto done = std::make_shared<bool>(false);
    // Connected before start(), so that a finish emitted inside start() is noted. Awaiting the
    // signal after it had already passed would never resume.
    QObject::connect(job.get(), &QKeychain::Job::finished, job.get(), [done] { *done = true; });
    job->start();
    if (!*done)
        co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return job;
}

} // namespace

QCoro::Task<MySecretKeyStore::Result> MyKeychainKeyStore::readKey()
{
    std::unique_ptr<QKeychain::ReadPasswordJob, DeleteLater> job(new QKeychain::ReadPasswordJob(service));
    job = co_await run(std::move(job));
    Result r{statusOf(job->error()), {}, job->errorString()};
    if (r.status == Status::Ok)
        r.key = job->binaryData();
    co_return r;
}

QCoro::Task<MySecretKeyStore::Result> MyKeychainKeyStore::writeKey(QByteArray key)
{
    std::unique_ptr<QKeychain::WritePasswordJob, DeleteLater> job(new QKeychain::WritePasswordJob(service));
    job->setBinaryData(key);
    job = co_await run(std::move(job));
    co_return Result{statusOf(job->error()), {}, job->errorString()};
}
