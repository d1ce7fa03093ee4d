/*
 * Drives the text input page's record with no window. A route is pushed with the record as its
 * argument, the record is attached to the navigator's top entry, and the tests then confirm,
 * cancel, close or go back on it directly. The task started by the push ends when the page leaves,
 * so its PendingResult shows both whether the page closed and what it returned. All tests share
 * one navigator instance, so each must start from a reset one.
 */
#include "MyRoute.h"
#include "PopupTestUtil.h"
#include "TextInputPageArg.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

// The text input page's record: what closes the page and with which result, and the layout for
// the height the page is given.
class TestTextInput : public QObject {
    Q_OBJECT

    MyNavigator_c *nav() { return MyNavigator_c::instance(); }

    // Opens the page with `arg` as the frame would: the page attaches itself to its entry.
    std::shared_ptr<PendingResult> open(TextInputPageArg_c *arg)
    {
        // The variant carries a bare pointer, so the caller keeps `arg` alive while the page is
        // open.
        auto pending = startTask(MyRoute_c::toNamed(TextInputPageArg_c::route(), QVariant::fromValue<QObject *>(arg)));
        // Must follow the push: arguments() and topId() both read the entry it has just put on
        // top.
        TextInputPageArg_c::fromArguments(nav()->arguments())->attachPage(nav()->topId());
        return pending;
    }

private slots:
    // Runs after each data row too; some tests end with pages still open.
    void cleanup() { nav()->reset(); }

    void layout_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("units");
        QTest::addColumn<bool>("showTitle");
        QTest::addColumn<bool>("halfCard");
        // The rows sit on both sides of each threshold: a narrow page gains its title at 700 and
        // the half card at 1800, a wide one its title at 500 and no half card even at 2000.
        QTest::addRow("narrow 699") << false << 699.0 << false << false;
        QTest::addRow("narrow 700") << false << 700.0 << true << false;
        QTest::addRow("narrow 1799") << false << 1799.0 << true << false;
        QTest::addRow("narrow 1800") << false << 1800.0 << true << true;
        QTest::addRow("wide 499") << true << 499.0 << false << false;
        QTest::addRow("wide 500") << true << 500.0 << true << false;
        QTest::addRow("wide 2000") << true << 2000.0 << true << false;
    }
    void layout()
    {
        QFETCH(bool, wide);
        QFETCH(double, units);
        QFETCH(bool, showTitle);
        QFETCH(bool, halfCard);
        const QVariantMap l = TextInputPageArg_c::layout(wide, units);
        // A key absent from the map also reads as false, so only the rows expecting true prove
        // that it is there.
        QCOMPARE(l.value("showTitle").toBool(), showTitle);
        QCOMPARE(l.value("halfCard").toBool(), halfCard);
    }

    void results_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("result");
        QTest::addRow("confirm: the typed text") << "confirm" << QVariant(QStringLiteral("/music/新建"));
        // An invalid variant, which differs from one holding an empty string.
        QTest::addRow("cancel: nothing") << "cancel" << QVariant();
        QTest::addRow("back action (Esc): nothing") << "back" << QVariant();
    }
    void results()
    {
        QFETCH(QString, action);
        QFETCH(QVariant, result);
        TextInputPageArg_c arg({.title = QStringLiteral("扫描文件夹"), .text = QStringLiteral("/music")});
        auto pending = open(&arg);
        QCOMPARE(MyRoute_c::currentRoute(), TextInputPageArg_c::route());
        if (action == "confirm")
            arg.confirm(QStringLiteral("/music/新建"));
        else if (action == "cancel")
            QVERIFY(arg.cancel());
        else
            QVERIFY(nav()->backAction());
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->result, result);
    }

    void otherArgumentsTakeTheDefaults()
    {
        auto pending = startTask(MyRoute_c::toNamed(TextInputPageArg_c::route(), QVariantMap{{"title", "x"}}));
        // The argument is a plain map, not a record, so a new record is made, its title is not
        // taken from the map, and the caller owns it.
        std::unique_ptr<TextInputPageArg_c> arg(TextInputPageArg_c::fromArguments(nav()->arguments()));
        QVERIFY(arg->title().isEmpty() && arg->tip().isEmpty());
        QVERIFY(arg->attachPage(nav()->topId()));
        QVERIFY(!arg->attachPage(nav()->topId() + 1));   // set once
        arg->confirm(QStringLiteral("abc"));
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->result, QVariant(QStringLiteral("abc")));
    }

    void confirmHandlerKeepsThePage()
    {
        QStringList seen;
        // The handler reads the typed text from the record, so confirm must store it before the
        // call. With a handler set, closing is left to close().
        TextInputPageArg_c arg({.onConfirm = MyHandler_c<TextInputPageArg_c *>::sync(
                                    [&](TextInputPageArg_c *a) { seen << a->text(); })});
        auto pending = open(&arg);
        arg.confirm(QStringLiteral("第一"));
        QCOMPARE(seen, QStringList{QStringLiteral("第一")});
        QVERIFY(!pending->done);
        QVERIFY(arg.close(QStringLiteral("done")));
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->result, QVariant(QStringLiteral("done")));
    }

    void asyncConfirmIsBusyUntilItsWorkEnds()
    {
        int runs = 0;
        bool release = false;
        // The coroutine uses its captures through the closure kept in the record, so the record
        // must outlive the running task.
        TextInputPageArg_c arg({.onConfirmAsync = [&](TextInputPageArg_c *) -> QCoro::Task<> {
            ++runs;
            while (!release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        }});
        auto pending = open(&arg);
        QSignalSpy busy(&arg, &TextInputPageArg_c::busyChanged);
        arg.confirm(QStringLiteral("x"));
        QVERIFY(arg.busy());
        arg.confirm(QStringLiteral("x"));   // a second tap while it runs does nothing
        QCOMPARE(runs, 1);
        release = true;
        QTRY_VERIFY(!arg.busy());
        // One change to busy and one back; the ignored second confirm adds none.
        QCOMPARE(busy.size(), 2);
        QVERIFY(!pending->done);   // the handler did not close it
    }

    // A handler that closes after the user left the page closes nothing else.
    void lateCloseLeavesThePageBeneath()
    {
        auto below = startTask(MyRoute_c::toNamed(QStringLiteral("/setting")));
        TextInputPageArg_c arg;
        auto pending = open(&arg);
        QVERIFY(nav()->backAction());
        QTRY_VERIFY(pending->done);
        // The record closes only its own entry: with that gone, close() returns false instead of
        // popping "/setting", now on top.
        QVERIFY(!arg.close(QStringLiteral("late")));
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting"));
        QVERIFY(!below->done);
    }

    void fromJavaScript()
    {
        QJSEngine engine;
        engine.globalObject().setProperty(QStringLiteral("MyPageArgs"), engine.newQObject(MyPageArgs::instance()));
        // The script's value is that of its last expression, the record; `var` makes `seen` a
        // global property that can be read back below.
        const QJSValue arg = engine.evaluate(QStringLiteral(
            "var seen = ''; MyPageArgs.textInput({title: '新名称', tip: '提示', text: 'a', onConfirm: a => { seen = a.text }})"));
        auto *record = qobject_cast<TextInputPageArg_c *>(arg.toQObject());
        QVERIFY(record);
        QCOMPARE(record->title(), QStringLiteral("新名称"));
        QCOMPARE(record->text(), QStringLiteral("a"));
        QVERIFY(!record->hasAsyncConfirm());
        record->confirm(QStringLiteral("b"));
        QTRY_COMPARE(engine.globalObject().property("seen").toString(), QStringLiteral("b"));
    }
};

// Needs no display, but still provides the event loop that the timers and QTRY checks rely on.
QTEST_GUILESS_MAIN(TestTextInput)
#include "tst_textinput.moc"
