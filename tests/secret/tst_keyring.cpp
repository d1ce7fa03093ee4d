// Protected values against a real Secret Service: gnome-keyring-daemon on the private session bus
// of with-keyring.sh, its login keyring unlocked. The key is made once and stored in the keyring
// (not beside the database), read back by the next run, replaced when it was removed from the
// keyring (old values then stay unreadable); a locked keyring that cannot ask its user and a
// Secret Service that is gone give no key.
#include "MyKeychainKeyStore.h"
#include "MySecretBox.h"
#include "TestWait.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using Kind = MySecretOpen_c::Kind;

namespace {

// Runs a tool of libsecret-tools or glib to its end; its standard output.
QByteArray run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    QSignalSpy finished(&p, &QProcess::finished);
    if (p.state() != QProcess::NotRunning && !finished.wait(20000))
        p.kill();
    return p.readAllStandardOutput();
}

// The key as QtKeychain keeps it in the keyring (Base64 of the bytes), or empty.
QByteArray keyringEntry()
{
    return run(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"), MyKeychainKeyStore::service,
                                               QStringLiteral("user"), MyKeychainKeyStore::account}).trimmed();
}

} // namespace

class TestKeyring : public QObject {
    Q_OBJECT

    MySecretBox *box = MySecretBox::to();
    const QString purpose = QStringLiteral("SingletionEntityDB/1000002");
    QString m_sealed;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_KEYRING_PID"))
            QSKIP("needs with-keyring.sh (a private Secret Service)");
        box->setKeyStore(std::make_shared<MyKeychainKeyStore>());
    }

    void keyMadeAndStoredInTheKeyring()
    {
        QVERIFY(keyringEntry().isEmpty());
        QVERIFY(waitOrThrow(box->waitKey()));
        const std::optional<QString> s = waitOrThrow(box->sealValue(QStringLiteral("remember=c00kie"), purpose));
        QVERIFY(s && MySecretBox::isSealed(*s));
        m_sealed = *s;
        const QByteArray entry = keyringEntry();
        QVERIFY2(!entry.isEmpty(), "the key is not in the keyring");
        QCOMPARE(QByteArray::fromBase64(entry).size(), MySecretBox::keyBytes);
    }

    void nextRunReadsTheSameKey()
    {
        const QByteArray entry = keyringEntry();
        box->reset();
        const MySecretOpen_c opened = waitOrThrow(box->openValue(m_sealed, purpose));
        QCOMPARE(opened.kind, Kind::Opened);
        QCOMPARE(opened.text, QStringLiteral("remember=c00kie"));
        QCOMPARE(keyringEntry(), entry);
    }

    void removedKeyIsReplaced()
    {
        const QByteArray entry = keyringEntry();
        run(QStringLiteral("secret-tool"), {QStringLiteral("clear"), QStringLiteral("server"), MyKeychainKeyStore::service,
                                            QStringLiteral("user"), MyKeychainKeyStore::account});
        QVERIFY(keyringEntry().isEmpty());
        box->reset();
        QCOMPARE(waitOrThrow(box->openValue(m_sealed, purpose)).kind, Kind::Unreadable);
        QCOMPARE(box->keyState(), MySecretBox::KeyState::Ready);
        QVERIFY(!keyringEntry().isEmpty());
        QVERIFY(keyringEntry() != entry);
        m_sealed = waitOrThrow(box->sealValue(QStringLiteral("again"), purpose)).value_or(QString());
    }

    // A locked keyring asks its user to unlock it; with nobody to ask (no prompter on this bus)
    // the keyring refuses, and the run has no key.
    void lockedKeyringGivesNoKey()
    {
        const QByteArray locked = run(QStringLiteral("gdbus"),
                                      {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                       QStringLiteral("org.freedesktop.secrets"), QStringLiteral("--object-path"),
                                       QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("--method"),
                                       QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                                       QStringLiteral("['/org/freedesktop/secrets/collection/login']")});
        QVERIFY2(locked.contains("login"), locked.constData());
        box->reset();
        QVERIFY(!waitOrThrow(box->waitKey()));
        QCOMPARE(box->keyState(), MySecretBox::KeyState::None);
        QCOMPARE(waitOrThrow(box->openValue(m_sealed, purpose)).kind, Kind::Unreadable);
        QCOMPARE(waitOrThrow(box->sealValue(QStringLiteral("x"), purpose)), std::nullopt);
    }

    void noSecretServiceGivesNoKey()
    {
        const qint64 pid = qEnvironmentVariable("TESSELO_KEYRING_PID").toLongLong();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("gdbus"), {QStringLiteral("call"), QStringLiteral("--session"),
                                                               QStringLiteral("--dest"), QStringLiteral("org.freedesktop.DBus"),
                                                               QStringLiteral("--object-path"), QStringLiteral("/org/freedesktop/DBus"),
                                                               QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                                                               QStringLiteral("org.freedesktop.secrets")})
                                     .contains("false"),
                                 10000);
        box->reset();
        QVERIFY(!waitOrThrow(box->waitKey()));
        QCOMPARE(box->keyState(), MySecretBox::KeyState::None);
        QCOMPARE(waitOrThrow(box->sealValue(QStringLiteral("x"), purpose)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
