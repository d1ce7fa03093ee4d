// Protected values over a key store of the test's own: sealing and opening (the purpose bound in,
// plain values passed through, damaged ones refused), and the key's life: made once and kept,
// replaced when it is lost, none when the store is missing, refuses or fails, asked for only
// when needed and never twice at once.
#include "FakeKeyStore.h"
#include "MySecretBox.h"
#include "TestWait.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Status = MySecretKeyStore::Status;
using Kind = MySecretOpen_c::Kind;

class TestSecretBox : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeKeyStore> store;
    MySecretBox *box = MySecretBox::to();
    const QString purpose = QStringLiteral("SingletionEntityDB/1000000");

    QString sealed(const QString &plain)
    {
        const std::optional<QString> s = waitOrThrow(box->sealValue(plain, purpose));
        return s.value_or(QString());
    }

private slots:
    void init()
    {
        store = std::make_shared<FakeKeyStore>();
        box->setKeyStore(store);
    }

    void sealsAndOpens_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addRow("token") << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.sig");
        QTest::addRow("json record") << QStringLiteral(R"({"uid":7,"name":"测试","passwd":"","jwt":"t"})");
        QTest::addRow("empty") << QString();
        QTest::addRow("long") << QString(5000, u'字');
    }
    void sealsAndOpens()
    {
        QFETCH(QString, plain);
        const QString s = sealed(plain);
        QVERIFY(MySecretBox::isSealed(s));
        QVERIFY2(plain.isEmpty() || !s.contains(plain), qPrintable(s));
        const MySecretOpen_c opened = box->open(s, purpose);
        QCOMPARE(opened.kind, Kind::Opened);
        QCOMPARE(opened.text, plain);
        // A fresh nonce each time: the same text never seals alike.
        if (!plain.isEmpty())
            QVERIFY(sealed(plain) != s);
    }

    void refusesWhatItDidNotSeal_data()
    {
        QTest::addColumn<QString>("mutation");
        QTest::addRow("another purpose") << QStringLiteral("purpose");
        QTest::addRow("a flipped byte") << QStringLiteral("flip");
        QTest::addRow("cut short") << QStringLiteral("cut");
        QTest::addRow("not base64") << QStringLiteral("garbage");
        QTest::addRow("prefix alone") << QStringLiteral("prefix");
    }
    void refusesWhatItDidNotSeal()
    {
        QFETCH(QString, mutation);
        QString s = sealed(QStringLiteral("secret"));
        QString forPurpose = purpose;
        if (mutation == QLatin1String("purpose")) {
            forPurpose = QStringLiteral("SingletionEntityDB/1000002");
        } else if (mutation == QLatin1String("flip")) {
            QByteArray raw = QByteArray::fromBase64(s.mid(MySecretBox::sealedPrefix.size()).toLatin1());
            raw[raw.size() / 2] = char(raw[raw.size() / 2] ^ 1);
            s = MySecretBox::sealedPrefix.toString() + QString::fromLatin1(raw.toBase64());
        } else if (mutation == QLatin1String("cut")) {
            s.chop(8);
        } else if (mutation == QLatin1String("garbage")) {
            s = MySecretBox::sealedPrefix.toString() + QStringLiteral("%%%not base64%%%");
        } else {
            s = MySecretBox::sealedPrefix.toString();
        }
        const MySecretOpen_c opened = box->open(s, forPurpose);
        QCOMPARE(opened.kind, Kind::Unreadable);
        QVERIFY(opened.text.isEmpty());
    }

    // Values written before protection come back as they are, without asking for a key.
    void plainValuesPassThrough()
    {
        for (const QString &plain : {QStringLiteral(R"({"uid":7,"jwt":"t"})"), QStringLiteral("remember=c00kie"), QString()}) {
            const MySecretOpen_c opened = waitOrThrow(box->openValue(plain, purpose));
            QCOMPARE(opened.kind, Kind::Plain);
            QCOMPARE(opened.text, plain);
        }
        QCOMPARE(store->reads, 0);
        QCOMPARE(box->keyState(), MySecretBox::KeyState::Unasked);
    }

    void keyMadeOnceAndKeptAcrossRuns()
    {
        const QString s = sealed(QStringLiteral("t1"));
        QCOMPARE(store->writes, 1);
        QVERIFY(store->stored && store->stored->size() == MySecretBox::keyBytes);
        // The next run reads the key the first one made.
        box->reset();
        QCOMPARE(waitOrThrow(box->openValue(s, purpose)).text, QStringLiteral("t1"));
        QCOMPARE(store->writes, 1);
        QCOMPARE(store->reads, 2);
    }

    // The keyring was reset between two runs: a new key, and what the old one sealed stays
    // unreadable (the caller keeps it).
    void lostKeyIsReplaced()
    {
        const QString s = sealed(QStringLiteral("t1"));
        const QByteArray first = *store->stored;
        store->stored.reset();
        box->reset();
        QCOMPARE(waitOrThrow(box->openValue(s, purpose)).kind, Kind::Unreadable);
        QCOMPARE(box->keyState(), MySecretBox::KeyState::Ready);
        QVERIFY(store->stored && *store->stored != first);
        // A key of the wrong size is not ours either.
        store->stored = QByteArray(16, 'k');
        box->reset();
        QVERIFY(waitOrThrow(box->waitKey()));
        QCOMPARE(store->stored->size(), MySecretBox::keyBytes);
    }

    void noKey_data()
    {
        QTest::addColumn<Status>("readFailure");
        QTest::addColumn<Status>("writeFailure");
        QTest::addColumn<Status>("reason");
        QTest::addRow("no Secret Service") << Status::Unavailable << Status::Ok << Status::Unavailable;
        QTest::addRow("reading refused") << Status::Refused << Status::Ok << Status::Refused;
        QTest::addRow("reading failed") << Status::Failed << Status::Ok << Status::Failed;
        QTest::addRow("storing a new key refused") << Status::Ok << Status::Refused << Status::Refused;
        QTest::addRow("storing a new key failed") << Status::Ok << Status::Unavailable << Status::Unavailable;
    }
    void noKey()
    {
        QFETCH(Status, readFailure);
        QFETCH(Status, writeFailure);
        QFETCH(Status, reason);
        // Sealed under a key that this run will not get.
        const QString s = sealed(QStringLiteral("t1"));
        if (writeFailure != Status::Ok)
            store->stored.reset();
        store->readFailure = readFailure;
        store->writeFailure = writeFailure;
        box->reset();
        QVERIFY(!waitOrThrow(box->waitKey()));
        QCOMPARE(box->keyState(), MySecretBox::KeyState::None);
        QCOMPARE(box->noKeyReason(), reason);
        QCOMPARE(waitOrThrow(box->sealValue(QStringLiteral("t2"), purpose)), std::nullopt);
        QCOMPARE(waitOrThrow(box->openValue(s, purpose)).kind, Kind::Unreadable);
        // Asked once for the whole run.
        const int reads = store->reads;
        QVERIFY(!waitOrThrow(box->waitKey()));
        QCOMPARE(store->reads, reads);
    }

    void noKeyStoreAtAll()
    {
        box->setKeyStore(nullptr);
        QCOMPARE(waitOrThrow(box->sealValue(QStringLiteral("t"), purpose)), std::nullopt);
        QCOMPARE(box->keyState(), MySecretBox::KeyState::None);
        QCOMPARE(box->open(QStringLiteral("plain"), purpose).kind, Kind::Plain);
    }

    // Callers that need the key while it is being asked for all wait for the one answer.
    void oneAskForManyCallers()
    {
        store->delay = 200ms;
        QSignalSpy changes(box, &MySecretBox::keyStateChanged);
        int done = 0;
        auto caller = [&]() -> QCoro::Task<> {
            const std::optional<QString> s = co_await box->sealValue(QStringLiteral("x"), purpose);
            done += s.has_value();
        };
        for (int i = 0; i < 5; ++i)
            caller();
        QCOMPARE(box->keyState(), MySecretBox::KeyState::Asking);
        QTRY_COMPARE_WITH_TIMEOUT(done, 5, 10000);
        QCOMPARE(store->reads, 1);
        QCOMPARE(store->writes, 1);
        QCOMPARE(changes.count(), 2);   // Asking, Ready
    }

    // An answer that comes after a reset belongs to the run before it.
    void lateAnswerAfterResetIsDropped()
    {
        store->delay = 300ms;
        box->prepare();
        box->reset();
        store->delay = 0ms;
        store->readFailure = Status::Refused;
        QVERIFY(!waitOrThrow(box->waitKey()));
        QTest::qWait(500);
        QCOMPARE(box->keyState(), MySecretBox::KeyState::None);
        QCOMPARE(box->noKeyReason(), Status::Refused);
    }
};

QTEST_GUILESS_MAIN(TestSecretBox)
#include "tst_secretbox.moc"
