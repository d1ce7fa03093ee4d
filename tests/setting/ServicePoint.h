#pragma once

// Points the service client at a fake service on 127.0.0.1 and collects its toasts.
#include "FakeService.h"
#include "MyGlobalUtil_c.h"
#include "MyNet_c.h"
#include "MyUrl_e.h"

// The service address alone (tests that switch between two fakes).
inline void pointUrlsAt(const FakeService &svc)
{
    MyUrl_e::myUrl_prefix = svc.base() + u'/';
    MyUrl_e::myUrl_referer = svc.base() + u'/';
    MyUrl_e::myUrl_origin = svc.base();
    MyUrl_e::myUrl_host = QStringLiteral("127.0.0.1:%1").arg(svc.port());
}

// Once per test process.
inline void pointAtService(const FakeService &svc, QStringList *toasts)
{
    pointUrlsAt(svc);
    MyNet_c::serviceOptions = {std::chrono::seconds(5), std::chrono::seconds(5), std::chrono::seconds(5), 3};
    MyNet_c::to()->setToastHook([toasts](const QString &text) { *toasts << text; });
    QCoro::waitFor(MyGlobalUtil_c::initDeviceInfo());   // the "ClientInfo" header
}
