// Media keys on an X11 display, pressed with xdotool (runs on an X server of its own).
#include "MyX11MediaKeys.h"
#include "RunProcess.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// Takes five media keys from a real X server, presses keys through xdotool, and checks which
// action comes out of the triggered signal. The grab made in initTestCase is shared by the tests
// after it, and Qt Test runs the slots in the order they are declared, so the test that releases
// the keys has to take them again before it ends. Two tests build a further grabber of their own,
// to see how a grab that gets nothing explains itself.
Q_DECLARE_METATYPE(MyMediaAction_e)

namespace {

// A non-zero exit is logged with the tool's own output and returned as false, so the caller's
// QVERIFY fails at the key press and not later at a missing signal.
bool xdotool(const QStringList &args)
{
    const RunResult r = runProcess(QStringLiteral("xdotool"), args);
    if (r.code != 0)
        qWarning() << "xdotool" << args << "code" << r.code << r.out << r.err;
    return r.code == 0;
}

} // namespace

class TestX11Keys : public QObject {
    Q_OBJECT

    MyHotKeyActions m_actions;
    MyX11MediaKeys *m_keys = nullptr;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X11 display");
        m_keys = new MyX11MediaKeys(&m_actions, this);
        QStringList problems;
        const QStringList held = m_keys->grab(&problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        QCOMPARE(held, (QStringList{"XF86AudioPlay", "XF86AudioPause", "XF86AudioStop", "XF86AudioPrev", "XF86AudioNext"}));
    }

    void keyReachesAction_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<MyMediaAction_e>("action");
        QTest::addRow("play/pause") << "XF86AudioPlay" << MyMediaAction_e::PlayOrPause;
        QTest::addRow("pause only pauses") << "XF86AudioPause" << MyMediaAction_e::Pause;
        QTest::addRow("stop") << "XF86AudioStop" << MyMediaAction_e::Stop;
        QTest::addRow("previous") << "XF86AudioPrev" << MyMediaAction_e::Previous;
        QTest::addRow("next") << "XF86AudioNext" << MyMediaAction_e::Next;
        // xdotool presses the names in order: the first Caps_Lock turns the lock on, the last
        // turns it off again, so the next test starts with the lock as it was. X11 matches a grab
        // against the exact modifier state, lock included.
        QTest::addRow("with Caps Lock on") << "Caps_Lock XF86AudioNext Caps_Lock" << MyMediaAction_e::Next;
    }
    void keyReachesAction()
    {
        QFETCH(QString, keys);
        QFETCH(MyMediaAction_e, action);
        QSignalSpy triggered(&m_actions, &MyHotKeyActions::triggered);
        QVERIFY(xdotool(QStringList{QStringLiteral("key")} + keys.split(' ')));
        // The signal may have arrived while xdotool was still running; wait() alone would then sit
        // out its 5 seconds for a second one.
        QVERIFY(triggered.count() == 1 || triggered.wait(5000));
        QTest::qWait(100);   // a second, wrong action would show here
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.constFirst().constFirst().value<MyMediaAction_e>(), action);
    }

    void otherKeysAreNotTaken()
    {
        QSignalSpy triggered(&m_actions, &MyHotKeyActions::triggered);
        QVERIFY(xdotool({"key", "a", "space", "XF86AudioMute"}));
        QVERIFY(!triggered.wait(500));
    }

    // Another program holding the keys: nothing is taken, and each key says why.
    void keysHeldElsewhereAreReported()
    {
        MyHotKeyActions other;
        MyX11MediaKeys second(&other);
        QStringList problems;
        QVERIFY(second.grab(&problems).isEmpty());
        // One message for each of the five keys.
        QCOMPARE(problems.size(), 5);
        QVERIFY2(problems.constFirst().contains(QLatin1String("held by another program")), qPrintable(problems.constFirst()));

        // The first holder still gets the key.
        QSignalSpy triggered(&m_actions, &MyHotKeyActions::triggered);
        QVERIFY(xdotool({"key", "XF86AudioPlay"}));
        QVERIFY(triggered.count() == 1 || triggered.wait(5000));
    }

    void releasedKeysReachNobody()
    {
        m_keys->ungrab();
        QSignalSpy triggered(&m_actions, &MyHotKeyActions::triggered);
        QVERIFY(xdotool({"key", "XF86AudioPlay"}));
        QVERIFY(!triggered.wait(500));
        // and can be taken again
        QStringList problems;
        QCOMPARE(m_keys->grab(&problems).size(), 5);
    }

    void withoutDisplaySaysWhy()
    {
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        MyHotKeyActions other;
        MyX11MediaKeys none(&other);
        QStringList problems;
        const QStringList held = none.grab(&problems);
        // Put back before the checks, because a failing one returns from the method at once.
        qputenv("DISPLAY", display);
        QVERIFY(held.isEmpty());
        QCOMPARE(problems, QStringList{QStringLiteral("no X11 display (DISPLAY is not set)")});
    }
};

QTEST_GUILESS_MAIN(TestX11Keys)
#include "tst_x11keys.moc"
