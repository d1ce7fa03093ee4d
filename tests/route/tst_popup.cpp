/*
 * Opens alerts, bottom sheets, select sheets, colour sheets and snack bars under a core
 * application and plays the user by calling the methods behind the buttons. startTask runs the
 * returned coroutine and hands back a record of its end, and topCall fetches the object of the top
 * navigator entry. A test then confirms, chooses, closes or dismisses, and waits for the record,
 * since the caller resumes through the event loop. Popups need an overlay attached to the
 * navigator, which is done before each test. The navigator is shared, so each test ends by
 * resetting it and clearing its context.
 */
#include "MyAdaptiveVH.h"
#include "MyPopup.h"
#include "MyRouteQml.h"
#include "MyViewStr.h"
#include "PopupTestUtil.h"
#include "RouteTestUtil.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

// Popups without a window: what each operation opens on the navigator, what its buttons and
// handlers do, and what its caller gets back; the adaptive layout rule and the sheet sizes.
class TestPopup : public QObject {
    Q_OBJECT

    MyNavigator_c *nav() { return MyNavigator_c::instance(); }
    // A bare QObject is enough, as these tests only need the navigator to have an overlay. The
    // same pointer is used again to detach it.
    QObject m_overlay;

    // A window of w × h logical pixels whose page area is the whole window.
    void setWindow(qreal w, qreal h)
    {
        nav()->setWindowSize(w, h);
        nav()->setViewSize(w, h);
    }

private slots:
    void initTestCase()
    {
        // Fixes the language, so that default texts such as 确定 and 取消 do not depend on the machine
        // the test runs on.
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
    }
    void init()
    {
        nav()->attachOverlay(&m_overlay);
        // Portrait, so the column layout is the starting point; tests of the wide layout set their
        // own window.
        setWindow(1080, 1920);
    }
    void cleanup()
    {
        nav()->reset();
        // Also forgets the window sizes, so no test inherits the layout of the one before.
        nav()->clearContext();
        QTest::qWait(0);   // let closed popups go
    }

    void adaptiveLayout_data()
    {
        // The row names give width / height. 999 / 1000 = 0.999 stays below the default limit of
        // 1, so a single body takes the whole share of 1.0; 1200 / 1000 = 1.2 is wide, and the
        // body gets the 0.3 the page asked for.
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("hasSecondary");
        QTest::addColumn<double>("bodyRatio");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("secondary");
        QTest::addColumn<double>("bodyShare");
        QTest::addRow("0.999: one narrow body") << 999.0 << 1000.0 << true << 0.5 << false << false << 1.0;
        QTest::addRow("1.0: body and secondary") << 1000.0 << 1000.0 << true << 0.5 << true << true << 0.5;
        QTest::addRow("1.2: the page's ratio") << 1200.0 << 1000.0 << true << 0.3 << true << true << 0.3;
        QTest::addRow("1.5: large, as 1.2") << 1500.0 << 1000.0 << true << 0.3 << true << true << 0.3;
        // The layout is still wide, but with nothing to put beside it the body keeps the full
        // width and the ratio of 0.3 is ignored.
        QTest::addRow("wide without a secondary builder") << 1500.0 << 1000.0 << false << 0.3 << true << false << 1.0;
        // A floating-point division by zero would give an infinite ratio, which would pass as very
        // wide; the expected answer is narrow. The next row covers 0 / 0, which is not a number.
        QTest::addRow("zero height: narrow alone") << 1500.0 << 0.0 << true << 0.5 << false << false << 1.0;
        QTest::addRow("zero size: narrow alone") << 0.0 << 0.0 << true << 0.5 << false << false << 1.0;
    }
    void adaptiveLayout()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, hasSecondary);
        QFETCH(double, bodyRatio);
        QFETCH(bool, wide);
        QFETCH(bool, secondary);
        QFETCH(double, bodyShare);
        const auto choice = MyAdaptiveVH_c::choose(width, height, hasSecondary, bodyRatio);
        QCOMPARE(choice.wide, wide);
        QCOMPARE(choice.secondary, secondary);
        QCOMPARE(choice.bodyShare, bodyShare);
        // QML reaches the same rule with the default ranges left out.
        const QVariantMap fromQml = MyAdaptiveVH_c::instance()->layoutFor(width, height, hasSecondary, bodyRatio, {}, {}, {});
        QCOMPARE(fromQml.value("wide").toBool(), wide);
        QCOMPARE(fromQml.value("bodyShare").toDouble(), bodyShare);
    }

    // Ranges a page gives: the last range that matches wins, and below a ratio of 1 a secondary
    // body shares the width half and half whatever the page's ratio.
    void adaptiveLayoutCustomRanges()
    {
        // Each range is a begin and an end, and nullopt leaves that side open. Medium and large
        // overlap from 0.8 upwards, which is what puts the order of the ranges to the test.
        const MyScaleBreakpoints small{std::nullopt, 0.5};
        const MyScaleBreakpoints medium{0.5, std::nullopt};
        const MyScaleBreakpoints large{0.8, std::nullopt};
        // 700 / 1000 = 0.7 lies in medium only, so the layout is wide. As it is below 1, the share
        // is 0.5 and not the 0.25 passed in.
        auto c = MyAdaptiveVH_c::choose(700, 1000, true, 0.25, small, medium, large);
        QVERIFY(c.wide && c.secondary);
        QCOMPARE(c.bodyShare, 0.5);
        // 1200 / 1000 = 1.2 lies in both medium and large, and from 1 upwards the page's own 0.25
        // counts.
        c = MyAdaptiveVH_c::choose(1200, 1000, true, 0.25, small, medium, large);
        QCOMPARE(c.bodyShare, 0.25);
        // 400 / 1000 = 0.4 is under the 0.5 where small ends, so the result is narrow. An invalid
        // QVariant as "end" stands for an open side, as nullopt does in C++, and the empty map
        // leaves the large range at its default.
        const QVariantMap fromQml = MyAdaptiveVH_c::instance()->layoutFor(
            400, 1000, true, 0.25, QVariantMap{{"end", 0.5}}, QVariantMap{{"begin", 0.5}, {"end", QVariant()}}, {});
        QCOMPARE(fromQml.value("wide").toBool(), false);
    }

    void isColumnFollowsThePageArea()
    {
        // Undoes the window that init has set, to get the state before any size is known.
        nav()->clearContext();
        QVERIFY(MyAdaptiveVH_c::isColumn());   // no context yet, even for a wide window to come
        QSignalSpy changed(MyAdaptiveVH_c::instance(), &MyAdaptiveVH_c::isColumnChanged);
        setWindow(1600, 900);
        QVERIFY(!MyAdaptiveVH_c::isColumn());
        QVERIFY(!changed.isEmpty());
        // Equal sides are the limit and do not count as a column; one pixel less in width, as
        // below, does.
        setWindow(900, 900);
        QVERIFY(!MyAdaptiveVH_c::isColumn());
        setWindow(899, 900);
        QVERIFY(MyAdaptiveVH_c::isColumn());
    }

    void sheetSize_data()
    {
        // The limit is at 1200 units: 1199 gives a sheet 0.9 of the available height, 1200 gives
        // 0.7. Both window shapes are tried because the share must not depend on the column
        // layout.
        QTest::addColumn<bool>("column");
        QTest::addColumn<double>("heightUnits");
        QTest::addColumn<double>("share");
        QTest::addRow("column, 1199 units") << true << 1199.0 << 0.9;
        QTest::addRow("column, 1200 units") << true << 1200.0 << 0.7;
        QTest::addRow("wide, 1199 units") << false << 1199.0 << 0.9;
        QTest::addRow("wide, 1200 units") << false << 1200.0 << 0.7;
    }
    void sheetSize()
    {
        QFETCH(bool, column);
        QFETCH(double, heightUnits);
        QFETCH(double, share);
        if (column)
            setWindow(1080, 1920);
        else
            setWindow(2400, 1600);
        // The available height is built from units, since that is what the 1200 limit is expressed
        // in.
        const double h = nav()->unit(heightUnits);
        const MySize_c size = MySheet_c::autoSize(h);
        QCOMPARE(size.height, h * share);
        // In a column the width is left unlimited; otherwise it is 0.9 × 2400 = 2160.
        QCOMPARE(size.unlimitedWidth(), column);
        if (!column)
            QCOMPARE(size.width, 0.9 * 2400);
        // The upper bound stays at 0.9 of the height, even where the automatic size takes only
        // 0.7.
        QCOMPARE(MySheet_c::maxSize(h).height, h * 0.9);

        // Braces are needed: with round brackets this line would declare a function. The sheet is
        // never opened, as layout works without a navigator entry.
        MySheet_c sheet{QVariant()};
        const QVariantMap layout = sheet.layout(h);
        QCOMPARE(layout.value("height").toDouble(), h * share);
        QCOMPARE(layout.value("column").toBool(), column);
        QCOMPARE(layout.value("width").toDouble(), column ? -1.0 : 0.9 * 2400);   // full width in a column
        QCOMPARE(layout.value("roundBottom").toBool(), !column);                 // a floating card
        QCOMPARE(layout.value("bottomMargin").toDouble(), column ? 0.0 : nav()->unit(30));
        QCOMPARE(layout.value("radius").toDouble(), nav()->unit(70));
    }

    void sheetSizeBuilder()
    {
        setWindow(2400, 1600);
        MySheet_c sheet{QVariant()};
        // The size is given as height first, then width. For 1000 the builder answers 500 high and
        // 300 wide; for 400 it declines, and the automatic size gives 400 × 0.9 = 360.
        sheet.setSizeBuilder([](double h) -> std::optional<MySize_c> {
            if (h < 500)
                return std::nullopt;   // falls back to the automatic size
            return MySize_c{h / 2, 300};
        });
        QCOMPARE(sheet.layout(1000).value("height").toDouble(), 500.0);
        QCOMPARE(sheet.layout(1000).value("width").toDouble(), 300.0);
        QCOMPARE(sheet.layout(400).value("height").toDouble(), 400 * 0.9);
        // In a column the sheet spans the width whatever the builder says.
        setWindow(1080, 1920);
        QCOMPARE(sheet.layout(1000).value("width").toDouble(), -1.0);
    }

    void alertDefaultsAndResults_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("withHandlers");
        QTest::addColumn<QVariant>("result");
        // An invalid QVariant means the dialog ended without a result. With no handlers set, the
        // buttons close the dialog themselves.
        QTest::addRow("confirm without handlers closes with nothing") << "confirm" << false << QVariant();
        QTest::addRow("cancel without handlers closes with nothing") << "cancel" << false << QVariant();
        // Handlers are set in this row, yet the result is empty: dismissing runs neither of them.
        QTest::addRow("dismissed: nothing") << "dismiss" << true << QVariant();
        // With a handler, the result is whatever the handler passes to close.
        QTest::addRow("confirm handler closes with its result") << "confirm" << true << QVariant(42);
        QTest::addRow("cancel handler closes with its result") << "cancel" << true << QVariant(QStringLiteral("no"));
    }
    void alertDefaultsAndResults()
    {
        QFETCH(QString, press);
        QFETCH(bool, withHandlers);
        QFETCH(QVariant, result);
        // Only the content is named here. The button texts keep their defaults, which come from
        // the locale set in initTestCase.
        MyAlertOpt opt{.contentStr = QStringLiteral("确定删除?")};
        if (withHandlers) {
            opt.onConfirm = MyHandler_c<MyAlert_c *>::sync([](MyAlert_c *d) { d->close(42); });
            opt.onCancel = MyHandler_c<MyAlert_c *>::sync([](MyAlert_c *d) { d->close(QStringLiteral("no")); });
        }
        auto pending = startTask(MyPopup::showGetAlert(QStringLiteral("删除"), std::move(opt)));
        // The coroutine runs at once up to its first real wait, so the dialog is already on the
        // navigator when startTask returns.
        MyAlert_c *alert = topCall<MyAlert_c>();
        QVERIFY(alert);
        QCOMPARE(nav()->stack().constLast().component, MyPopup::alertUrl());
        QCOMPARE(alert->title(), QStringLiteral("删除"));
        QCOMPARE(alert->contentStr(), QStringLiteral("确定删除?"));
        QCOMPARE(alert->textConfirm(), QStringLiteral("确定"));
        QCOMPARE(alert->textCancel(), QStringLiteral("取消"));
        if (press == "confirm")
            alert->confirm();
        else if (press == "cancel")
            alert->cancel();
        else
            QVERIFY(alert->dismiss());
        // The entry is gone as soon as it closes, but the waiting caller resumes later from the
        // event loop, so the record has to be waited for.
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->result, result);
        QCOMPARE(nav()->depth(), 0);
    }

    void alertKeepsTheGivenTexts()
    {
        auto pending = startTask(MyPopup::showGetAlert(
            QStringLiteral("退出应用"), {.textConfirm = QStringLiteral("退出"), .textCancel = QStringLiteral("后台播放")}));
        QCOMPARE(topCall<MyAlert_c>()->textConfirm(), QStringLiteral("退出"));
        QCOMPARE(topCall<MyAlert_c>()->textCancel(), QStringLiteral("后台播放"));
        // Going back closes the dialog as it would a page, and the value given becomes the
        // dialog's result.
        MyRoute_c::back(true);
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->result, QVariant(true));
    }

    // A handler that awaits work and then closes its dialog: when the user dismissed the dialog
    // meanwhile, the page beneath stays open and the handler's dialog object is still usable.
    void lateCloseLeavesThePageBeneath()
    {
        auto page = startRoute(QStringLiteral("/setting"));
        // Starts as true so that the false checked at the end can only come from close itself.
        bool closedByHandler = true;
        bool handlerEnded = false;
        MyAlertOpt opt;
        // After its wait the handler reaches the locals through its closure, so the closure and
        // the locals must both outlive the wait. The test waits for handlerEnded before it
        // returns.
        opt.onConfirmAsync = [&](MyAlert_c *d) -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            closedByHandler = d->close(true);
            handlerEnded = true;
        };
        auto alert = startTask(MyPopup::showGetAlert(QStringLiteral("保存"), std::move(opt)));
        topCall<MyAlert_c>()->confirm();
        // The dismissal must fall inside the handler's 50 ms wait. It returns true, which also
        // shows that a running handler neither closes nor locks the dialog.
        QVERIFY(topCall<MyAlert_c>()->dismiss());   // the user taps outside while the work runs
        QTRY_VERIFY(alert->done);
        QTRY_VERIFY(handlerEnded);
        // close reports false because its own entry has already gone. It must not close whatever
        // is now on top, which would be the page.
        QVERIFY(!closedByHandler);
        QVERIFY(!page->done);
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting"));
    }

    // A dialog that must be answered (the first start's agreement): a tap outside and the back
    // action leave it open.
    void alertThatMustBeAnswered()
    {
        auto pending = startTask(MyPopup::showGetAlert(QStringLiteral("用户协议和隐私政策"), {.dismissible = false}));
        MyAlert_c *alert = topCall<MyAlert_c>();
        QVERIFY(!alert->dismiss());
        // True means the back action was consumed, not that something closed; the depth stays at
        // 1.
        QVERIFY(nav()->backAction());
        QCOMPARE(nav()->depth(), 1);
        // Without a handler, confirm closes the dialog, so its buttons remain the way out.
        alert->confirm();
        QTRY_VERIFY(pending->done);
    }

    void nothingWithoutAnOverlay()
    {
        // The next test gets its overlay back from init.
        nav()->detachOverlay(&m_overlay);
        // With nowhere to show a popup, the operations complete with an empty result instead of
        // leaving their callers waiting.
        auto alert = startTask(MyPopup::showGetAlert(QStringLiteral("t")));
        auto sheet = startTask(MyPopup::showBottomSheet(QVariant(), QStringLiteral("t")));
        QVERIFY(alert->done && sheet->done);   // at once
        QVERIFY(!alert->result.isValid() && !sheet->result.isValid());
        QCOMPARE(nav()->depth(), 0);
    }

    void sheetsAndTheBackAction_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addRow("dismissible") << true;
        QTest::addRow("not dismissible") << false;
    }
    void sheetsAndTheBackAction()
    {
        QFETCH(bool, dismissible);
        // The description is given but empty, which is to be treated like one that is missing.
        auto pending = startTask(MyPopup::showBottomSheet(QVariant(), QStringLiteral("选择"),
                                                          {.depict = QString(), .enableDismissible = dismissible}));
        MySheet_c *sheet = topCall<MySheet_c>();
        QVERIFY(sheet && sheet->hasTitle());
        QVERIFY(!sheet->showDepict());   // an empty description shows no line
        // The sheet consumes the back action in both rows; only the depth tells whether it closed.
        QCOMPARE(nav()->backAction(), true);
        QCOMPARE(nav()->depth(), dismissible ? 0 : 1);
        if (dismissible) {
            QTRY_VERIFY(pending->done);
            QVERIFY(!pending->result.isValid());
            return;
        }
        QVERIFY(!sheet->dismiss());   // neither a tap outside nor a drag
        QCOMPARE(nav()->depth(), 1);
        // The flag limits only what the user does from outside. A close from code passes and
        // delivers its result.
        QVERIFY(sheet->close(7));      // its own close works
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->result, QVariant(7));
    }

    void backActionAsksTheTopEntry()
    {
        // False tells the caller that the navigator had nothing to do with the action.
        QCOMPARE(nav()->backAction(), false);   // only the home page
        auto page = startRoute(QStringLiteral("/setting"));
        int asked = 0;
        bool keep = true;
        // The intercept belongs to the entry with this id. Returning true keeps the entry open,
        // returning false lets it close.
        nav()->setBackIntercept(nav()->topId(), [&] {
            ++asked;
            return keep;
        });
        // The action is consumed both times: first because the intercept kept the page, then
        // because the page closed.
        QVERIFY(nav()->backAction());
        QCOMPARE(asked, 1);
        QVERIFY(!page->done);
        keep = false;
        QVERIFY(nav()->backAction());
        QCOMPARE(asked, 2);
        QTRY_VERIFY(page->done);
        QVERIFY(!page->result.isValid());
    }

    void snackBarsOneAtATime()
    {
        MySnackBarQueue *queue = MyPopup::instance()->snackBars();
        int tapped = 0;
        // QPointer turns null when its object is deleted, so the test can hold bars it does not
        // own and later see that they are gone.
        QPointer<MySnackBar_c> first = MyPopup::showSnackBar(QStringLiteral("窗口已置顶"), QString(), {.durationMs = 100});
        QPointer<MySnackBar_c> second = MyPopup::showSnackBar(
            QStringLiteral("已下载"), QStringLiteral("a.flac"),
            {.button = MySnackBar_c::Button{QStringLiteral("打开"), QString(), MyHandler_c<>::sync([&] { ++tapped; })},
             .durationMs = 150});
        // The first bar is current at once, and waiting counts only those behind it.
        QCOMPARE(queue->current(), first.data());
        QVERIFY(first->content().isEmpty() && !first->hasButton());
        QCOMPARE(queue->waiting(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(queue->current(), second.data(), 5000);
        QVERIFY(second->hasButton());
        second->press();
        QCOMPARE(tapped, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!queue->current(), 5000);
        QTRY_VERIFY(!first && !second);   // let go once closed

        // The default duration is 3 s; closing early moves on to the next.
        QPointer<MySnackBar_c> a = MyPopup::showSnackBar(QStringLiteral("a"), QString());
        QPointer<MySnackBar_c> b = MyPopup::showSnackBar(QStringLiteral("b"), QString());
        QCOMPARE(a->durationMs(), MyPopup::snackBarMs);
        b->close();   // a queued bar that is closed never shows
        // With b already taken out of the queue nothing follows a, so the queue must be empty
        // immediately, without the event loop running.
        a->close();
        QVERIFY(!queue->current());
    }

    void colourSheet()
    {
        QList<QColor> changes;
        // Six colours are given, one more than the sheet keeps, so the last one is cut.
        const QList<QColor> recent{Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
        // The handler hears of each change while the sheet is open. The awaited result carries no
        // colour, as the end of the test shows.
        auto pending = startTask(MyPopup::showSelectColor(
            QColor(Qt::black), MyHandler_c<QColor>::sync([&](QColor c) { changes << c; }), recent, QStringLiteral("主题色")));
        auto *sheet = topCall<MyColorSheet_c>();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("主题色"));
        QCOMPARE(sheet->recent().size(), 5);   // at most five, from the given list
        QCOMPARE(sheet->recent().first(), QColor(Qt::red));
        sheet->setColor(QColor(Qt::white));
        QCOMPARE(changes, QList<QColor>{QColor(Qt::white)});   // at once
        QCOMPARE(sheet->color(), QColor(Qt::white));
        // The chosen colour goes to the front of the recent ones, and the list still holds no more
        // than five.
        QCOMPARE(sheet->recent().first(), QColor(Qt::white));
        QCOMPARE(sheet->recent().size(), 5);
        sheet->setColor(QColor(Qt::white));   // the same colour again: no change
        QCOMPARE(changes.size(), 1);
        // Eight digits are read with alpha first: 80 is the alpha and 66CCFF the colour. colorText
        // writes the same form back.
        QVERIFY(sheet->setColorText(QStringLiteral("#8066CCFF")));
        QCOMPARE(changes.last(), QColor::fromRgba(0x8066CCFF));
        QCOMPARE(MyColorSheet_c::colorText(changes.last()), QStringLiteral("#8066CCFF"));
        // Six digits, here in lower case and without the hash, give an opaque colour: the alpha
        // becomes FF.
        QVERIFY(sheet->setColorText(QStringLiteral("66ccff")));
        QCOMPARE(changes.last(), QColor::fromRgba(0xFF66CCFF));
        // Five digits fit neither form. The call returns false and the handler is not called, so
        // the count stays at three: white, the translucent colour and the opaque one.
        QVERIFY(!sheet->setColorText(QStringLiteral("#12345")));
        QCOMPARE(changes.size(), 3);
        QVERIFY(sheet->dismiss());
        QTRY_VERIFY(pending->done);
        QVERIFY(!pending->result.isValid());
    }

    void simpleSelectData_data()
    {
        // Both numbers are indexes into 10, 20, 30. In the first row the current value is 20, and
        // tapping row 2 returns 30.
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("tap");   // -1: dismissed
        QTest::addColumn<QVariant>("result");
        QTest::addRow("current is the default") << 1 << 2 << QVariant(30);
        QTest::addRow("another current") << 2 << 0 << QVariant(10);
        QTest::addRow("dismissed") << 0 << -1 << QVariant();
    }
    void simpleSelectData()
    {
        QFETCH(int, current);
        QFETCH(int, tap);
        QFETCH(QVariant, result);
        const QList<int> values{10, 20, 30};
        std::optional<int> chosen;
        bool done = false;
        // The lambda object is gone after this statement while its coroutine goes on waiting, so
        // it captures nothing. Parameters are copied into the coroutine, and the two pointers lead
        // to locals that live until the test has seen done.
        [](QList<int> v, int cur, std::optional<int> *out, bool *finished) -> QCoro::Task<> {
            QCoro::Task<std::optional<int>> choosing = MyPopup::showSimpleSelectData<int>(
                v, 20, v.at(cur), QStringLiteral("音质"), [](const int &x) { return QString::number(x) + u'k'; },
                QStringLiteral("说明"), [](const int &x) { return x == 30 ? QStringLiteral("无损") : QString(); });
            *out = co_await std::move(choosing);
            *finished = true;
        }(values, current, &chosen, &done);
        auto *sheet = topCall<MySelectSheet_c>();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("音质"));
        QCOMPARE(sheet->depict(), QStringLiteral("说明"));
        const QList<MySelectRow_c> rows = sheet->rows();
        QCOMPARE(rows.size(), 3);
        // 20 is passed as the default value, so its formatted text gets the suffix. The mark for
        // the default and the check mark for the current value are independent.
        QCOMPARE(rows.at(1).title, QStringLiteral("20k（默认）"));
        QCOMPARE(rows.at(0).title, QStringLiteral("10k"));
        QCOMPARE(rows.at(2).infoCross, QStringLiteral("无损"));
        // Comparing by index is enough because the three values differ.
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.at(i).checked, i == current);   // the check mark on the current value only
        if (tap >= 0)
            QVERIFY(sheet->choose(tap));
        else
            QVERIFY(sheet->dismiss());
        QTRY_VERIFY(done);
        // Turns the empty optional of a dismissed sheet into an invalid QVariant, so that one
        // column can hold both outcomes.
        QCOMPARE(chosen ? QVariant(*chosen) : QVariant(), result);
    }

    // The QML forms: JavaScript handlers get the dialog, a returned promise is awaited, and the
    // caller's then() gets the result.
    void fromJavaScript()
    {
        QJSEngine engine;
        myRegisterRouteQml();
        engine.globalObject().setProperty(QStringLiteral("MyPopup"), engine.newQObject(MyPopup::instance()));
        engine.globalObject().setProperty(QStringLiteral("MyRoute"), engine.newQObject(nav()));
        // The variable got starts as 'pending', so a then() that never ran cannot be mistaken for
        // an empty result. The handler closes the dialog before it resolves its promise.
        QJSValue ran = engine.evaluate(QStringLiteral(
            "var got = 'pending'; var changed = [];"
            "MyPopup.showGetAlert('t', {onConfirmAsync: d => new Promise(r => { d.close('js'); r() })})"
            "    .then(r => { got = r });"));
        // evaluate does not throw into C++; a script error comes back as a value and has to be
        // asked for.
        QVERIFY2(!ran.isError(), qPrintable(ran.toString()));
        MyAlert_c *alert = topCall<MyAlert_c>();
        QVERIFY(alert);
        QCOMPARE(alert->textConfirm(), QStringLiteral("确定"));
        alert->confirm();
        // The promise settles from the event loop, hence the wait.
        QTRY_COMPARE(engine.globalObject().property("got").toString(), QStringLiteral("js"));

        // Colours arrive as text and must become QColor values. topId is read after the colour
        // sheet has opened, so the intercept is tied to that sheet; the snack bar lives in its own
        // queue and is not the top entry.
        ran = engine.evaluate(QStringLiteral(
            "MyPopup.showSelectColor('#ff0000', c => changed.push(c.toString()), ['#00ff00'], '颜色');"
            "MyPopup.showSnackBar('标题', '', {duration: 50});"
            "MyRoute.setBackIntercept(MyRoute.topId, () => true);"));
        QVERIFY2(!ran.isError(), qPrintable(ran.toString()));
        auto *sheet = topCall<MyColorSheet_c>();
        QVERIFY(sheet);
        QCOMPARE(sheet->color(), QColor(Qt::red));
        QCOMPARE(sheet->recent(), QList<QColor>{QColor(Qt::green)});
        sheet->setColor(QColor(Qt::blue));
        QTRY_COMPARE(engine.globalObject().property("changed").property(0).toString(), QStringLiteral("#0000ff"));
        QVERIFY(nav()->backAction());   // intercepted by the function
        QVERIFY(sheet->isOpen());
        QCOMPARE(MyPopup::instance()->snackBars()->current()->title(), QStringLiteral("标题"));
        sheet->close();

        // 10 is the current value, so the second item gets the check mark. The caller receives the
        // whole chosen item, of which the title is read below.
        ran = engine.evaluate(QStringLiteral(
            "var item = null; var value = null;"
            "MyPopup.showSimpleSelect([{title: '列表', value: 1}, {title: '网格', infoCross: '大图', value: 10}], 10, '布局')"
            "    .then(i => { item = i });"));
        QVERIFY2(!ran.isError(), qPrintable(ran.toString()));
        auto *select = topCall<MySelectSheet_c>();
        QVERIFY(select);
        QCOMPARE(select->rows().at(1), (MySelectRow_c{QStringLiteral("网格"), QStringLiteral("大图"), true}));
        QVERIFY(!select->rows().at(0).checked);
        select->choose(0);
        QTRY_COMPARE(engine.globalObject().property("item").property("title").toString(), QStringLiteral("列表"));

        // The function shapes only the text shown: the row reads B with the default suffix, but
        // the caller gets the original 'b'.
        ran = engine.evaluate(QStringLiteral(
            "MyPopup.showSimpleSelectData(['a', 'b'], 'b', 'b', '选择', v => v.toUpperCase(), {})"
            "    .then(v => { value = v });"));
        QVERIFY2(!ran.isError(), qPrintable(ran.toString()));
        select = topCall<MySelectSheet_c>();
        QCOMPARE(select->rows().at(1), (MySelectRow_c{QStringLiteral("B（默认）"), QString(), true}));
        QCOMPARE(select->rows().at(0).title, QStringLiteral("A"));
        select->choose(1);
        QTRY_COMPARE(engine.globalObject().property("value").toString(), QStringLiteral("b"));
    }
};

QTEST_GUILESS_MAIN(TestPopup)
#include "tst_popup.moc"
