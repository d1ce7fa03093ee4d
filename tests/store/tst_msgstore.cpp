/*
 * Exercises MsgStore without a view: each test calls the store as a message's producer or the
 * panel would, then reads back its state, its signals and the rows of its list model. Before each
 * test a new store is built, a model tester is attached to its rows, and the navigator gets a size
 * that makes one unit one pixel. The navigator and the store registry are shared by the whole
 * process, so they are cleared after each test. Signal spies are created after the set-up calls,
 * so their counts cover only the calls under test.
 */
#include "GlobalStore.h"
#include "MsgStore.h"
#include "MyRoute.h"
#include "OverlayStore.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The message list's store: ids, the panel's open state, the tab's place after a drag, and the
// rows the panel shows.
class TestMsgStore : public QObject {
    Q_OBJECT

    std::unique_ptr<MsgStore> m_store;
    // Declared after m_store so that it is destroyed first if the members go down with the class:
    // it watches the store's model.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    MyNavigator_c *nav() { return MyNavigator_c::instance(); }

    // The picture is the same for every item, so tests tell rows apart by label or id. Without
    // onTap the action is an empty function.
    static MsgItem_c item(const QString &label, std::function<void(int, MsgItem_c &)> onTap = {})
    {
        return MsgItem_c{.svg = QStringLiteral("cloudShare"), .label = label, .onTap = std::move(onTap)};
    }

private slots:
    void init()
    {
        m_store = std::make_unique<MsgStore>();
        m_tester = std::make_unique<QAbstractItemModelTester>(m_store->messages(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        nav()->setWindowSize(1080, 1920);   // one unit is one pixel
        nav()->setViewSize(1080, 1920);
    }
    void cleanup()
    {
        // The tester goes before the store that owns the model it is attached to.
        m_tester.reset();
        m_store.reset();
        nav()->clearContext();
        MyStoreRegistry::reset();
    }

    // A producer keeps its id after the message is gone, so an id given twice would let it change
    // a stranger's message. With 0 and 1 given and 0 removed, the next is 2, neither the freed 0
    // nor the count of 1.
    void idsAreNeverReused()
    {
        QCOMPARE(m_store->insert(item("a")), 0);
        QCOMPARE(m_store->insert(item("b")), 1);
        QVERIFY(m_store->remove(0));
        QCOMPARE(m_store->insert(item("c")), 2);
        QSignalSpy changed(m_store.get(), &MsgStore::changed);
        QVERIFY(!m_store->remove(0));   // not present: false, still rebuilt
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_store->count(), 2);
        QCOMPARE(m_store->messages()->rowCount(), 2);
        // Rows close up after a removal: row 0 now holds id 1, so a row number can't stand in for
        // an id.
        QCOMPARE(m_store->messages()->index(0, 0).data(MsgListModel::IdRole).toInt(), 1);
        QCOMPARE(m_store->messages()->index(1, 0).data(MsgListModel::LabelRole).toString(), QStringLiteral("c"));
        QCOMPARE(m_store->firstSvg(), QStringLiteral("cloudShare"));
    }

    void producersChangeTheirLabelInPlace()
    {
        const int id = m_store->insert(item(QStringLiteral("正在上传：0/3")));
        m_store->spreadOpen();
        QSignalSpy rowChanged(m_store->messages(), &QAbstractItemModel::dataChanged);
        // The label is written straight into the stored item; rebuild() is what brings the change
        // to the model's row.
        m_store->getItem(id)->label = QStringLiteral("正在上传：1/3");
        m_store->rebuild();
        QCOMPARE(rowChanged.size(), 1);
        QCOMPARE(m_store->messages()->index(0, 0).data(MsgListModel::LabelRole).toString(), QStringLiteral("正在上传：1/3"));
        m_store->rebuild();   // nothing changed: no row change
        QCOMPARE(rowChanged.size(), 1);
        QVERIFY(m_store->remove(id));
        QCOMPARE(m_store->getItem(id), nullptr);   // the producer finds it gone and skips
    }

    void panelClosesWithItsLastMessage()
    {
        const int id = m_store->insert(item("a"));
        m_store->spreadOpen();
        QVERIFY(m_store->spread());
        m_store->remove(id);
        QVERIFY(!m_store->spread());
        m_store->insert(item("b"));
        QVERIFY(!m_store->spread());   // the closed tab, not the panel

        // Hiding closes the panel and keeps the messages; showing draws them again.
        m_store->spreadOpen();
        QSignalSpy visible(m_store.get(), &MsgStore::listVisibleChanged);
        m_store->hide();
        QVERIFY(!m_store->spread() && !m_store->listVisible());
        QCOMPARE(m_store->count(), 1);
        m_store->show();
        QVERIFY(m_store->listVisible());
        // One signal for hide() and one for show().
        QCOMPARE(visible.size(), 2);
    }

    void tapRunsTheMessagesAction()
    {
        QList<int> tapped;
        // The action reads self before it removes the message, since the reference is to the item
        // being removed.
        const int a = m_store->insert(item("a", [&](int id, MsgItem_c &self) {
            tapped << id;
            QCOMPARE(self.label, QStringLiteral("a"));
            m_store->spreadClose();
            m_store->remove(id);   // an action may remove its own message
        }));
        m_store->spreadOpen();
        m_store->tap(a);
        QCOMPARE(tapped, QList<int>{a});
        QCOMPARE(m_store->count(), 0);
        m_store->tap(a);   // gone: nothing
        QCOMPARE(tapped.size(), 1);
    }

    void clearRemovesEveryMessage()
    {
        const int a = m_store->insert(item("a"));
        m_store->insert(item("b"));
        m_store->spreadOpen();
        m_store->clear();
        QCOMPARE(m_store->count(), 0);
        QVERIFY(!m_store->spread());
        QVERIFY(!m_store->remove(a));   // its producer removes it later: false, no harm
        // Clearing does not restart the ids: 0 and 1 were used, so the next is 2.
        QCOMPARE(m_store->insert(item("c")), 2);
    }

    // Expected tops are measured from the inset. Below the bottom, with a height of 800 and an
    // inset of 30, that gives 800 - 50 - 30 = 720. Without a context the top stays at its starting
    // 300, while 900 of 1000 still puts the tab on the right.
    void releaseTab_data()
    {
        QTest::addColumn<bool>("context");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("inset");
        QTest::addColumn<bool>("right");
        QTest::addColumn<double>("top");
        // A 1000 × 800 window; with the navigator's 1080 × 1920 design one unit is one pixel.
        QTest::addRow("exactly half the width: left") << true << 500.0 << 400.0 << 0.0 << false << 400.0;
        QTest::addRow("past half: right") << true << 501.0 << 400.0 << 0.0 << true << 400.0;
        QTest::addRow("with an inset: top less the inset") << true << 10.0 << 400.0 << 30.0 << false << 370.0;
        QTest::addRow("below the bottom: 50 units above it") << true << 10.0 << 2000.0 << 30.0 << false << 720.0;
        QTest::addRow("above the window: at the inset") << true << 10.0 << -300.0 << 30.0 << false << 30.0;
        QTest::addRow("no context: the side only") << false << 900.0 << 100.0 << 0.0 << true << 300.0;
    }
    void releaseTab()
    {
        QFETCH(bool, context);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, inset);
        QFETCH(bool, right);
        QFETCH(double, top);
        if (!context)
            nav()->clearContext();
        m_store->insert(item("a"));
        QCOMPARE(m_store->tabTop(), 300.0);
        QSignalSpy changed(m_store.get(), &MsgStore::changed);
        m_store->releaseTab(x, y, 1000, 800, inset);
        QCOMPARE(m_store->tabOnRight(), right);
        QCOMPARE(m_store->tabTop(), top);
        // Side and top change together under a single signal.
        QCOMPARE(changed.size(), 1);
    }

    void initDoPutsTheViewIntoTheOverlay()
    {
        auto *overlay = MyStoreRegistry::put(new OverlayStore());
        QVERIFY(!overlay->getState());
        QCoro::waitFor(m_store->initDo());
        QVERIFY(m_store->hasDo());
        QVERIFY(overlay->entries().isEmpty());   // no overlay yet: never inserted

        QObject layer;
        nav()->attachOverlay(&layer);
        QCOMPARE(overlay->getState(), &layer);
        // The first store has already run initDo(), so a second one shows the case with a layer
        // attached. The list then holds one entry: attaching the layer did not add the first
        // store's view late.
        MsgStore other;
        QCoro::waitFor(other.initDo());
        QCOMPARE(overlay->entries(), QVariantList{MsgStore::viewUrl()});
        // The layer is a local object, so the navigator must let go of it before the test returns.
        nav()->detachOverlay(&layer);
        delete overlay;
    }
};

QTEST_GUILESS_MAIN(TestMsgStore)
#include "tst_msgstore.moc"
