// The tray icon as a desktop's tray host sees it: Qt exports it over D-Bus (StatusNotifierItem,
// its menu over com.canonical.dbusmenu) once a StatusNotifierWatcher is on the session bus.
// Runs on an X server of its own and a private session bus, with a fake watcher.
#include "MyDesktop.h"
#include "MyDesktopTray.h"
#include "RunProcess.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

// Checks the tray from outside the Qt objects: gdbus calls go to the bus name the fake watcher
// printed, and the tests look at the reply, the window's state or a signal. initTestCase starts
// the watcher, builds the tray and fills m_item, the destination of those calls. menuTextsInOrder
// fills m_itemIds, which clickMenu reads, so the tests that click menu entries need it to have run
// before them. Qt Test runs the slots in the order of declaration, which provides that.
Q_DECLARE_METATYPE(MyMediaAction_e)

class TestTray : public QObject {
    Q_OBJECT

    QProcess m_watcher;
    // Collects the watcher's output across reads, since a line may arrive in pieces; the waits in
    // initTestCase search the whole text.
    QByteArray m_watcherOut;
    MyHotKeyActions m_actions;
    MyDesktopTray *m_tray = nullptr;
    QWindow *m_window = nullptr;
    QString m_item;                 // the tray icon's bus name
    QMap<QString, int> m_itemIds;   // menu label -> dbusmenu id

    // The "--" ends gdbus's option parsing, so that an argument such as the "-1" of GetLayout is
    // not taken for an option.
    RunResult call(const QString &path, const QString &method, const QStringList &args)
    {
        return runProcess(QStringLiteral("gdbus"), QStringList{"call", "--session", "--dest", m_item, "--object-path",
                                                               path, "--method", method, "--"} + args);
    }
    // True means only that the call was answered, not that the entry did its work, so callers go
    // on to wait for the effect. A label missing from m_itemIds is sent as id -1.
    bool clickMenu(const QString &label)
    {
        return call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu.Event"),
                    {QString::number(m_itemIds.value(label, -1)), "clicked", "<0>", "0"}).code == 0;
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs xcb on an X server and a session bus");
        connect(&m_watcher, &QProcess::readyReadStandardOutput, this,
                [this] { m_watcherOut += m_watcher.readAllStandardOutput(); });
        m_watcher.start(qEnvironmentVariable("TESSELO_BUILD_DIR") + QStringLiteral("/tests/fake_sni_watcher"), {});
        // The watcher has to be on the bus before the tray is made, as Qt looks for it to decide
        // whether a tray exists.
        QTRY_VERIFY_WITH_TIMEOUT(m_watcherOut.contains("ready\n"), 10000);
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());

        m_window = new QWindow();
        m_window->resize(320, 200);
        MyDesktop::setMainWindow(m_window);
        m_tray = new MyDesktopTray(&m_actions, this);
        m_tray->initDesktopSystemTray();
        // The newline in the pattern keeps a half-received line from matching, which would leave a
        // truncated bus name in m_item.
        const QRegularExpression item(QStringLiteral("item (\\S+)\n"));
        QTRY_VERIFY_WITH_TIMEOUT(item.match(QString::fromUtf8(m_watcherOut)).hasMatch(), 10000);
        m_item = item.match(QString::fromUtf8(m_watcherOut)).captured(1);
    }

    void iconIsShown()
    {
        const RunResult r = call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                 {"org.kde.StatusNotifierItem", "IconPixmap"});
        QVERIFY2(r.code == 0, r.err.constData());
        // The reply is a list of (width, height, bytes). The pattern asks for a first pixmap with
        // at least one byte, so an empty list fails.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\(<\\[\\(\\d+, \\d+, \\[byte 0x")).match(QString::fromUtf8(r.out)).hasMatch(),
                 r.out.left(200).constData());
    }

    void menuTextsInOrder()
    {
        // Parent 0 is the root, depth -1 asks for the whole tree, and the empty list asks for all
        // properties.
        const RunResult r = call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu.GetLayout"),
                                 {"0", "-1", "[]"});
        QVERIFY2(r.code == 0, r.err.constData());
        // (id, {properties}, [children]) of each item, in order
        const QRegularExpression entry(QStringLiteral("\\((\\d+), \\{([^}]*)\\}"));
        const QRegularExpression label(QStringLiteral("'label': <'([^']*)'>"));
        QStringList seen;
        // An entry with neither a separator type nor a label, such as an unlabelled root, adds
        // nothing to the list.
        for (const auto &m : entry.globalMatch(QString::fromUtf8(r.out))) {
            const QString props = m.captured(2);
            if (props.contains(QLatin1String("'type': <'separator'>"))) {
                seen << QStringLiteral("----");
            } else if (const auto l = label.match(props); l.hasMatch()) {
                seen << l.captured(1);
                m_itemIds.insert(l.captured(1), m.captured(1).toInt());
                // The protocol takes a missing 'enabled' as true, so the check looks for an
                // explicit false.
                QVERIFY2(!props.contains(QLatin1String("'enabled': <false>")), qPrintable(props));
            }
        }
        QCOMPARE(seen, (QStringList{"上一曲", "播放/暂停", "下一曲", "----", "显示窗口", "隐藏窗口", "退出Tesselo"}));
    }

    void mediaItemsReachActions_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<MyMediaAction_e>("action");
        QTest::addRow("previous") << "上一曲" << MyMediaAction_e::Previous;
        QTest::addRow("play/pause") << "播放/暂停" << MyMediaAction_e::PlayOrPause;
        QTest::addRow("next") << "下一曲" << MyMediaAction_e::Next;
    }
    void mediaItemsReachActions()
    {
        QFETCH(QString, label);
        QFETCH(MyMediaAction_e, action);
        // The spy exists before the click because the signal may arrive while gdbus is still
        // running. For the same reason the count is tested first: wait() would only notice a
        // further emission.
        QSignalSpy triggered(&m_actions, &MyHotKeyActions::triggered);
        QVERIFY(clickMenu(label));
        QVERIFY(triggered.count() == 1 || triggered.wait(5000));
        QCOMPARE(triggered.constFirst().constFirst().value<MyMediaAction_e>(), action);
    }

    void windowItemsAndLeftClick()
    {
        m_window->show();
        QVERIFY(clickMenu(QStringLiteral("隐藏窗口")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 5000);
        QVERIFY(clickMenu(QStringLiteral("显示窗口")));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible(), 5000);

        // A left click on the icon brings back a hidden or minimised window.
        m_window->hide();
        QVERIFY(call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem.Activate"),
                     {"0", "0"}).code == 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible(), 5000);
        m_window->showMinimized();
        QVERIFY(call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem.Activate"),
                     {"0", "0"}).code == 0);
        // A minimised window still counts as visible, so this looks at the window state instead.
        QTRY_VERIFY_WITH_TIMEOUT(!(m_window->windowStates() & Qt::WindowMinimized), 5000);
    }

    void quitItem()
    {
        QSignalSpy quit(m_tray, &MyDesktopTray::quitRequested);
        QVERIFY(clickMenu(QStringLiteral("退出Tesselo")));
        QVERIFY(quit.count() == 1 || quit.wait(5000));
    }

    void cleanupTestCase()
    {
        // The tray is also a child of this object; deleting it here takes it off the list of
        // children, so it is not deleted twice.
        delete m_tray;
        delete m_window;
        if (m_watcher.state() != QProcess::NotRunning) {
            // kill() does not wait for the end, so the finished signal is awaited before the
            // QProcess member is destroyed.
            m_watcher.kill();
            QSignalSpy(&m_watcher, &QProcess::finished).wait(5000);
        }
    }
};

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
