// The playback, equaliser, cache and log pages' controllers as the pages make them: from QML,
// through the module Tesselo.Setting.
#include "PageTestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// Creates four page controllers as properties of one inline QML object, then reads its bindings
// back in C++ by name, which covers type registration, enum access and model data together. The
// run is opened once, before the engine exists, and closed after the last test, so the controllers
// live within an open run. The import macro pulls in the static plugin that the component's import
// relies on.
Q_IMPORT_QML_PLUGIN(Tesselo_SettingPlugin)

class TestPageCtrlQml : public QObject {
    Q_OBJECT

    PageRun run;

private slots:
    void initTestCase()
    {
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
        PageRun::wipe();
        run.open();
    }
    void cleanupTestCase() { run.close(); }

    void controllersFromQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Tesselo.Setting
            QtObject {
                property LogPageCtrl log: LogPageCtrl {}
                property CacheManagerCtrl cache: CacheManagerCtrl {}
                property MusicEQSettingCtrl eq: MusicEQSettingCtrl {}
                property MusicPlaySettingCtrl play: MusicPlaySettingCtrl {}
                property string hwdecDefault: play.choices(MusicPlaySettingCtrl.Hwdec).items[2].name
                property int bands: eq.bands.count
                property string limit: cache.durationLimitText
                property bool errors: log.viewType
                // role 259: frequencyText (Qt.UserRole + 3)
                property string bandText: eq.bands.data(eq.bands.index(3, 0), 259)
            })",
                          QUrl());
        // create() gives ownership to the caller, and since root is declared after the engine, it
        // is destroyed first. A QML error makes it null, and the next check prints the reason.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("hwdecDefault").toString(), QStringLiteral("自动（更安全）（默认）"));
        QCOMPARE(root->property("bands").toInt(), 7);
        QCOMPARE(root->property("limit").toString(), QStringLiteral("30分钟"));
        QVERIFY(root->property("errors").toBool());
        // Row 3 is the fourth of the seven bands.
        QCOMPARE(root->property("bandText").toString(), QStringLiteral("1000.00"));
    }
};

QTEST_MAIN(TestPageCtrlQml)
#include "tst_pagectrlqml.moc"
