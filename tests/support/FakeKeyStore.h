#pragma once

// A key store of the tests' own in place of the desktop's Secret Service: it holds at most one
// key, answers after an optional delay (as the store stood when it was asked), and can be told to
// fail its reads or writes with a given status (no Secret Service, a refusal …).
#include "MySecretKeyStore.h"

#include <QCoroTimer>

#include <chrono>
#include <optional>

class FakeKeyStore : public MySecretKeyStore {
public:
    std::optional<QByteArray> stored;
    Status readFailure = Status::Ok;    // not Ok: every read answers this
    Status writeFailure = Status::Ok;   // not Ok: every write answers this, storing nothing
    std::chrono::milliseconds delay{0};
    int reads = 0;
    int writes = 0;

    QCoro::Task<Result> readKey() override
    {
        ++reads;
        const Status failure = readFailure;
        const std::optional<QByteArray> key = stored;
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        if (failure != Status::Ok)
            co_return Result{failure, {}, QStringLiteral("fake read failure")};
        if (!key)
            co_return Result{Status::NotFound, {}, {}};
        co_return Result{Status::Ok, *key, {}};
    }

    QCoro::Task<Result> writeKey(QByteArray key) override
    {
        ++writes;
        const Status failure = writeFailure;
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        if (failure != Status::Ok)
            co_return Result{failure, {}, QStringLiteral("fake write failure")};
        stored = key;
        co_return Result{Status::Ok, {}, {}};
    }
};
