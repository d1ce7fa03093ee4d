// A WebDAV folder of 20,000 files in the program's folder browser, started in this process, its
// share a real Apache (tests/support/with-webdav.sh, the open share): the folder is entered from
// the share's root, and when its entries reach the list, the rows are built between turns of the
// event loop, not in the turn the entries came in; they show the folder's files in name order.
#include "GlobalStore.h"
#include "MyApp.h"
#include "MyDirEntity.h"
#include "MyGraphicsApi.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "ProgramStart.h"
#include "WebdavFolderListCtrl.h"
#include "WebdavStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int entries = 20000;

QString fileName(int i) { return u"歌曲 %1.mp3"_s.arg(i, 5, 10, QChar(u'0')); }

void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

QQuickItem *shown(QQuickItem *from, const QString &name)
{
    QList<QQuickItem *> all;
    collect(from, name, all);
    for (QQuickItem *item : std::as_const(all))
        if (item->isVisible())
            return item;
    return nullptr;
}

// The rows (or grid cells) built in the list under `list`, by their row index; shown or not yet
// (rows built a slice at a time show once all those in view are there).
QMap<int, QQuickItem *> builtRows(QQuickItem *list)
{
    QList<QQuickItem *> all;
    collect(list, u"myListRow"_s, all);
    collect(list, u"myGridCell"_s, all);
    QMap<int, QQuickItem *> rows;
    for (QQuickItem *row : std::as_const(all))
        rows.insert(row->property("index").toInt(), row);
    return rows;
}

} // namespace

class TestWebdavFolderEndToEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<MyApp> app;

    QQuickWindow *window() { return qobject_cast<QQuickWindow *>(engine->rootObjects().value(0)); }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_WEBDAV_HTTP") || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-webdav.sh and an X display");
        const QString folder = qEnvironmentVariable("TESSELO_WEBDAV_ROOT") + u"/open/big/二万/"_s;
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < entries; ++i) {
            QFile f(folder + fileName(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        startAgreedProgram(engine, app);
        QVERIFY(window());
        window()->resize(1280, 800);
    }
    void cleanupTestCase()
    {
        if (app)
            app->closeStores();
    }

    void largeFolderRowsBuiltBetweenTurns()
    {
        WebdavEntity_c w;
        w.id = 1;
        w.name = u"共享"_s;
        w.link = qEnvironmentVariable("TESSELO_WEBDAV_HTTP") + u"/open/big"_s;
        // The connection's client as the store keeps it once used.
        QVERIFY(QCoro::waitFor(GlobalStore::webdav_s()->getClientByInfo(w)));
        myDetach(MyRoute_c::toNamed(u"/webdav/folders"_s, QVariant::fromValue(w)), u"open the folders"_s);

        // The share's root: one folder.
        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = shown(window()->contentItem(), u"webdavFolders"_s)) != nullptr, 30000);
        auto *ctrl = qobject_cast<WebdavFolderListCtrl *>(list->property("folderCtrl").value<QObject *>());
        QVERIFY(ctrl);
        auto *store = dynamic_cast<MyDirListStore *>(ctrl->store());
        QVERIFY(store);
        QTRY_COMPARE_WITH_TIMEOUT(store->count(), 1, 30000);
        QCOMPARE(store->at(0).name(), u"二万"_s);
        QTRY_COMPARE_WITH_TIMEOUT(builtRows(list).size(), 1, 30000);

        // Entered: from the turn in which its entries reach the list, every turn of the event
        // loop counts the rows built so far, until they have stood still for a second.
        QList<int> builtPerTurn;
        QPointer<QQuickItem> watched(list);
        QTimer turns;
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, this, [&] {
            if (watched)
                builtPerTurn << int(builtRows(watched).size());
        });
        const auto arrived = connect(store, &MyListBaseStore::countChanged, this, [&] {
            if (store->count() == entries && !turns.isActive())
                turns.start();
        });
        ctrl->itemTap(0);
        QTRY_VERIFY_WITH_TIMEOUT(turns.isActive(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!builtRows(list).isEmpty(), 30000);
        int settled = -1;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            const int now = int(builtRows(list).size());
            const bool still = now == settled;
            settled = now;
            return still;
        }(), 30000);
        QTest::qWait(1000);
        turns.stop();
        disconnect(arrived);

        const QMap<int, QQuickItem *> rows = builtRows(list);
        // The rows in view (the list also builds rows ahead below it, a turn at a time of their own).
        int inView = 0;
        for (QQuickItem *row : rows) {
            const QRectF at = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
            inView += at.bottom() > 0 && at.top() < list->height() ? 1 : 0;
        }
        QString seen;
        for (const int n : std::as_const(builtPerTurn))
            if (seen.isEmpty() || !seen.endsWith(u' ' + QString::number(n)))
                seen += u' ' + QString::number(n);
        const QString what = u"rows built, turn by turn from the entries' arrival:%1; %2 rows in view"_s.arg(seen).arg(inView);
        // The program routes Qt's messages into its log: the figures go to the error stream.
        std::fprintf(stderr, "%s\n", qPrintable(what));
        QVERIFY2(!builtPerTurn.isEmpty() && inView > 3, qPrintable(what));
        // Not all the rows in view were built in the turn the entries came in, and a later turn
        // saw some of them built but not all: their building was spread over turns.
        QVERIFY2(builtPerTurn.constFirst() < inView, qPrintable(what));
        QVERIFY2(std::any_of(builtPerTurn.cbegin(), builtPerTurn.cend(), [&](int n) { return n > 0 && n < inView; }),
                 qPrintable(what));
        // The rows show the folder's first files, in name order.
        QCOMPARE(store->count(), entries);
        QVERIFY(rows.size() > 3);
        QCOMPARE(rows.firstKey(), 0);
        QVERIFY(rows.first()->isVisible());
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            QCOMPARE(it.value()->property("item").value<MyDirEntity_c>().name(), fileName(it.key()));
    }
};

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    TestWebdavFolderEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_webdavfolder_e2e.moc"
