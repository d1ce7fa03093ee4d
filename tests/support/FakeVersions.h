#pragma once

// The version, notice and download paths of the maker's service on a FakeService, answering what
// the test sets:
//
//   FakeService svc;
//   FakeVersions versions(svc);
//   versions.last = FakeReply::envelope(2000, FakeVersions::record(801, "0.8.1"));
//   versions.log = FakeReply::envelope(2000, nlohmann::ordered_json::array({...}));
//   versions.notice = FakeReply::envelope(2000, FakeVersions::noticeRecord(5, "标题"));
//   versions.publishAnswers = {FakeReply::envelope(2000), FakeReply::envelope(5000)};
//
// GET /api/procedure/get/lastVersion    → `last` (default: version 800, the running one)
// GET /api/procedure/get/lowestVersion  → `lowest` (default: version 800, not necessary)
// GET /api/procedure/get/versionLog     → `log` (default: an empty list)
// GET /api/procedure/get/lastNotice     → `notice` (default: no notice, an empty object)
// GET /api/procedure/get/download/list  → `downloads` (default: an empty list)
// POST /api/procedure/add/version       → the next of `publishAnswers` (2000 once they are used
//                                          up); every publication is kept in `published`

#include "FakeService.h"

#include <array>

struct FakeVersions {
    FakeReply last;
    FakeReply lowest;
    FakeReply log;
    FakeReply notice;
    FakeReply downloads;
    QList<FakeReply> publishAnswers;
    QList<FakeRequest> published;
    std::function<void(const FakeRequest &)> onRequest;   // told of every request of these paths

    // Back to the default answers.
    void reset()
    {
        last = FakeReply::envelope(2000, record(800, "0.8.0"));
        lowest = FakeReply::envelope(2000, record(800, "0.8.0", 200, 200));
        log = FakeReply::envelope(2000, nlohmann::ordered_json::array());
        notice = FakeReply::envelope(2000, nlohmann::ordered_json::object());
        downloads = FakeReply::envelope(2000, nlohmann::ordered_json::array());
        publishAnswers.clear();
        published.clear();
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
    // A build of the download list: its packages as (name, depict, link).
    static nlohmann::ordered_json build(const std::string &type, const std::string &branch, const std::string &name,
                                        const std::string &link,
                                        const QList<std::array<std::string, 3>> &packages = {})
    {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto &[n, d, l] : packages)
            list.push_back({{"name", n}, {"depict", d}, {"link", l}});
        nlohmann::ordered_json r = record(800, "0.8.0");
        r["type"] = type;
        r["branch"] = branch;
        r["name"] = name;
        r["link"] = link;
        r["downlist"] = list.dump();
        return r;
    }
    // A notice as the service writes it.
    static nlohmann::ordered_json noticeRecord(qint64 id, const std::string &title, const std::string &content = "",
                                               qint64 createdTime = -1)
    {
        return {{"id", id},      {"uid", 1},         {"title", title},   {"content", content},
                {"access", 200}, {"state", 100},     {"created_time", createdTime}, {"lasted_time", createdTime}};
    }

    explicit FakeVersions(FakeService &svc)
    {
        reset();
        const auto answer = [this](const FakeReply *reply) {
            return [this, reply](const FakeRequest &r) {
                if (onRequest)
                    onRequest(r);
                return *reply;
            };
        };
        svc.on("GET", QStringLiteral("/api/procedure/get/lastVersion"), answer(&last));
        svc.on("GET", QStringLiteral("/api/procedure/get/lowestVersion"), answer(&lowest));
        svc.on("GET", QStringLiteral("/api/procedure/get/versionLog"), answer(&log));
        svc.on("GET", QStringLiteral("/api/procedure/get/lastNotice"), answer(&notice));
        svc.on("GET", QStringLiteral("/api/procedure/get/download/list"), answer(&downloads));
        svc.on("POST", QStringLiteral("/api/procedure/add/version"), [this](const FakeRequest &r) {
            if (onRequest)
                onRequest(r);
            published << r;
            return publishAnswers.isEmpty() ? FakeReply::envelope(2000) : publishAnswers.takeFirst();
        });
    }
};
