#pragma once

#include "MyApp.h"
#include "ProgramDatabase.h"

#include <QCoroTask>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The whole program started inside the test as a user meets it after an earlier start (the
// agreement given, the tab frame first), up to the end of its after-first-frame steps. An
// error screen or a start that does not finish fails the running test: callers check
// QTest::currentTestFailed() before going on.
inline void startAgreedProgram(std::unique_ptr<QQmlApplicationEngine> &engine, std::unique_ptr<MyApp> &app)
{
    agreedBefore();
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    app = std::make_unique<MyApp>(engine.get());
    QSignalSpy done(app.get(), &MyApp::afterFirstFrameFinished);
    QCoro::waitFor(app->runMain({}));
    QVERIFY(!app->showsError());
    QVERIFY(done.wait(30000));
}
