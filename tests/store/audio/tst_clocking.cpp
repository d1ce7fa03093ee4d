// The sleep timer on an injected wall clock, with the audio store's player over a fake engine and
// a real settings database; ticks are called by the test.
#include "AudioTestSupport.h"
#include "MyClocking.h"
#include "MyViewStr.h"

#include <QTest>

using namespace std::chrono_literals;

class TestClocking : public QObject {
    Q_OBJECT

    AudioRun m_run;
    qint64 m_now = 1'700'000'000'000;
    QMap<int, QString> m_messages;
    int m_nextId = 0;
    QStringList m_toasts, m_snacks;
    QList<std::pair<qint64, QString>> m_writes;   // what the timer handed its settings writer

    QStringList pauses() const { return m_run.engine->calls.filter(QStringLiteral("pause")); }

private slots:
    void initTestCase()
    {
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName("zh_CN"));
        m_run.open();
        MyClockingEnv_c &e = MyClocking_c::env();
        e.nowMs = [this] { return m_now; };
        e.insertMsg = [this](const QString &label, std::function<void()>) {
            m_messages.insert(m_nextId, label);
            return m_nextId++;
        };
        e.setMsgLabel = [this](int id, const QString &label) {
            if (!m_messages.contains(id))
                return false;
            m_messages[id] = label;
            return true;
        };
        e.removeMsg = [this](int id) { m_messages.remove(id); };
        e.toast = [this](const QString &text) { m_toasts << text; };
        e.snackBar = [this](const QString &title, const QString &content) { m_snacks << title + u'|' + content; };
        e.writeSetting = [this, write = e.writeSetting](qint64 id, const QString &value) {
            m_writes.append({id, value});
            write(id, value);
        };
    }
    void init()
    {
        m_messages.clear();
        m_toasts.clear();
        m_snacks.clear();
        m_writes.clear();
        m_run.engine->calls.clear();
        emit m_run.engine->positionChanged(1000);
        emit m_run.engine->playingChanged(true);
    }
    void cleanup()
    {
        if (MyClocking_c::to())
            MyClocking_c::to()->finish();
    }
    void cleanupTestCase() { MyClocking_c::env() = MyClocking_c::defaultEnv(); }

    void oneMinuteStopsAtTheFirstTick()
    {
        QVERIFY(MyClocking_c::setClock(1min));
        QCOMPARE(m_messages.values(), QStringList{QStringLiteral("1分钟 后停止播放")});
        QCOMPARE(m_snacks, QStringList{QStringLiteral("定时停止播放|1分钟 后停止播放")});
        m_now += 60000;
        MyClocking_c::to()->tick();
        QTRY_COMPARE(pauses().size(), 1);
        QVERIFY(!MyClocking_c::to());
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(m_snacks.last(), QStringLiteral("定时停止播放|倒计时结束，停止播放"));
    }

    void twoMinutesShowTheRestThenStop()
    {
        QVERIFY(MyClocking_c::setClock(2min));
        MyClocking_c *clock = MyClocking_c::to();
        QVERIFY(clock->ticking());
        m_now += 60000;
        clock->tick();
        QCOMPARE(m_messages.values(), QStringList{QStringLiteral("01:00 后停止播放")});
        QCOMPARE(pauses().size(), 0);
        m_now += 60000;
        clock->tick();
        QTRY_COMPARE(pauses().size(), 1);
        QVERIFY(!MyClocking_c::to());
    }

    // After a suspend the tick comes late: past the deadline it stops although time is left.
    void lateTickStops()
    {
        QVERIFY(MyClocking_c::setClock(30min));
        m_now += 29 * 60000 + 31000;   // past length - 30 s
        MyClocking_c::to()->tick();
        QTRY_COMPARE(pauses().size(), 1);
        QVERIFY(!MyClocking_c::to());
    }

    void setClockAgainKeepsOneMessage()
    {
        QVERIFY(MyClocking_c::setClock(10min));
        MyClocking_c *first = MyClocking_c::to();
        const qint64 deadline = first->deadlineMs();
        m_now += 5000;
        QVERIFY(MyClocking_c::setClock(20min));
        QCOMPARE(MyClocking_c::to(), first);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first(), QStringLiteral("20分钟 后停止播放"));
        QCOMPARE(first->deadlineMs(), deadline + 5000 + 10 * 60000);
        QCOMPARE(first->remainingMs(), qint64(20 * 60000));
    }

    void cancelNeverPauses()
    {
        QVERIFY(MyClocking_c::setClock(1min));
        QPointer<MyClocking_c> clock = MyClocking_c::to();
        clock->finish();
        QVERIFY(!MyClocking_c::to());
        QVERIFY(m_messages.isEmpty());
        QTRY_VERIFY(!clock);   // gone, so no tick can come
        QCOMPARE(pauses().size(), 0);
    }

    // Row 1400002 keeps the last length that is not one of the two quick choices: the timer hands
    // its writer that row only then (the writer stores without being awaited, so the row itself
    // would read the same before such a write lands).
    void lastLengthRow_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("stored");   // empty: the row is not written
        QTest::addRow("30分钟 leaves it") << qint64(1800) << "";
        QTest::addRow("1 小时 leaves it") << qint64(3600) << "";
        QTest::addRow("45 min stores 2700") << qint64(2700) << "2700";
    }
    void lastLengthRow()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, stored);
        m_run.store(MyClocking_c::kIdLastLength, QStringLiteral("600"));
        QVERIFY(MyClocking_c::setClock(std::chrono::seconds(seconds)));
        QList<std::pair<qint64, QString>> expected;
        if (!stored.isEmpty())
            expected.append({MyClocking_c::kIdLastLength, stored});
        QCOMPARE(m_writes, expected);
        QTRY_COMPARE(m_run.stored(MyClocking_c::kIdLastLength).value_or(QString()), stored.isEmpty() ? QStringLiteral("600") : stored);
    }

    void underOneSecondShowsTheToast()
    {
        QVERIFY(!MyClocking_c::setClock(999ms));
        QCOMPARE(m_toasts, QStringList{QStringLiteral("请选择定时时长")});
        QVERIFY(!MyClocking_c::to());
        QVERIFY(m_messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestClocking)
#include "tst_clocking.moc"
