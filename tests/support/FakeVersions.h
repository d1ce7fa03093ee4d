#pragma once

// The version paths of the maker's service on a FakeService, answering what the test sets:
//
//   FakeService svc;
//   FakeVersions versions(svc);
//   versions.last = FakeVersions::record(801, "0.8.1");
//   versions.log = FakeReply::envelope(2000, nlohmann::ordered_json::array({...}));
//
// GET /api/procedure/get/lastVersion    → `last` (default: version 800, the running one)
// GET /api/procedure/get/lowestVersion  → `lowest` (default: version 800, not necessary)
// GET /api/procedure/get/versionLog     → `log` (default: an empty list)

#include "FakeService.h"

struct FakeVersions {
    FakeReply last;
    FakeReply lowest;
    FakeReply log;

    // Back to the default answers.
    void reset()
    {
        last = FakeReply::envelope(2000, record(800, "0.8.0"));
        lowest = FakeReply::envelope(2000, record(800, "0.8.0", 200, 200));
        log = FakeReply::envelope(2000, nlohmann::ordered_json::array());
    }

    // A version record as the service writes it (downlist as a text holding an array).
    static nlohmann::ordered_json record(qint64 version, const std::string &versionStr, qint64 important = 200,
                                         qint64 necessary = 200, qint64 createdTime = -1, const std::string &log = "")
    {
        return {{"id", version},       {"name", "Tesselo"},       {"version", version},
                {"version_str", versionStr}, {"type", "linux"},     {"branch", "Main"},
                {"access", 200},       {"important", important},  {"necessary", necessary},
                {"link", ""},          {"downlist", "[]"},        {"depict", ""},
                {"log", log},          {"created_time", createdTime}};
    }

    explicit FakeVersions(FakeService &svc)
    {
        reset();
        svc.on("GET", QStringLiteral("/api/procedure/get/lastVersion"), [this](const FakeRequest &) { return last; });
        svc.on("GET", QStringLiteral("/api/procedure/get/lowestVersion"), [this](const FakeRequest &) { return lowest; });
        svc.on("GET", QStringLiteral("/api/procedure/get/versionLog"), [this](const FakeRequest &) { return log; });
    }
};
