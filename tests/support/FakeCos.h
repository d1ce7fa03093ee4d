#pragma once

// The maker's object storage on a FakeService: the two address requests of the service and the
// storage host itself, which keeps what is PUT to it.
//
//   FakeService svc;
//   FakeCos cos(svc);                 // adds the routes
//   cos.uploadAnswer = FakeReply::envelope(4013, "stored-name");   // change an answer
//
// GET  /api/proxy/cos/upload/geturl  → {"name": "obj-<md5>", "url": <base>/cos/object?name=obj-<md5>}
// PUT  /cos/object?name=…            → 200, the body kept in `objects`
// GET  /api/proxy/cos/down/geturl    → the download address <base>/cos/object?name=…

#include "FakeService.h"

#include <QHash>

struct FakeCos {
    QHash<QString, QByteArray> objects;        // name → bytes PUT
    std::optional<FakeReply> uploadAnswer;     // replaces the upload-address answer
    int putStatus = 200;
    std::function<void(const FakeRequest &)> onPut;   // runs when a PUT arrives, before the answer

    explicit FakeCos(FakeService &svc)
    {
        svc.on("GET", QStringLiteral("/api/proxy/cos/upload/geturl"), [this, &svc](const FakeRequest &r) {
            if (uploadAnswer)
                return *uploadAnswer;
            const QString name = QStringLiteral("obj-") + r.query.queryItemValue(QStringLiteral("hash_md5"));
            return FakeReply::envelope(2000, {{"name", name.toStdString()},
                                              {"url", svc.url(QStringLiteral("/cos/object?name=") + name).toStdString()}});
        });
        svc.on("PUT", QStringLiteral("/cos/object"), [this](const FakeRequest &r) {
            if (onPut)
                onPut(r);
            if (putStatus == 200)
                objects.insert(r.query.queryItemValue(QStringLiteral("name")), r.body);
            return FakeReply::text("", "text/plain", putStatus);
        });
        svc.on("GET", QStringLiteral("/api/proxy/cos/down/geturl"), [&svc](const FakeRequest &r) {
            return FakeReply::envelope(
                2000, svc.url(QStringLiteral("/cos/object?name=") + r.query.queryItemValue(QStringLiteral("name"))).toStdString());
        });
    }
};
