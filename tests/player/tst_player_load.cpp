// libmpv and its two hundred libraries are opened on a worker: creating the player leaves them
// closed, and neither the first engine call nor the first open makes the GUI thread open them.
// A process of its own, in which nothing has opened libmpv before.
#include "MyAudioPlayer.h"
#include "MyMpvLoader.h"

#include <QCoroTask>
#include <QTest>
#include <QUrl>

class TestPlayerLoad : public QObject {
    Q_OBJECT

private slots:
    void libraryOpensOnAWorker()
    {
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
        MyAudioPlayer_c player;
        QCoro::waitFor(player.setVolume(0.5));
        QCOMPARE(myMpvLoadInfo().ms, -1);   // nothing has needed the library yet

        QCoro::waitFor(player.setMKPlayerProperty(QStringLiteral("ao"), QStringLiteral("null")));
        MyEngineMedia_c media;
        media.address = QUrl::fromLocalFile(qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/none.wav")).toString();
        media.isLocal = true;
        QCoro::waitFor(player.openMedia(media));
        QVERIFY(myMpvLoadInfo().ms >= 0);
        QVERIFY(!myMpvLoadInfo().onMainThread);
    }
};

QTEST_GUILESS_MAIN(TestPlayerLoad)
#include "tst_player_load.moc"
