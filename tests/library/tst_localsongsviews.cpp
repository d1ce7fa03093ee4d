// The local songs views in a window, as a user meets them: deleting song files from the list
// menu and from a row's menu, the loading overlay, the stored view of the local songs page,
// ignoring a folder, searching a folder, going back up a folder, and a scan folder chosen in the
// desktop's folder dialog. Over the play queue with a scripted engine, a real database and a
// generated folder.
#include "LocalViewsTestSupport.h"
#include "MyAudioViews.h"
#include "WindowWait.h"

#include "ListViewTestSupport.h"
#include "MyFrameViewTest.h"
#include "LocalLibraryViews.h"
#include "LocalSongsPageState.h"
#include "MyAudioViews.h"
#include "MyListEnv.h"
#include "SongListViews.h"

#include "GlobalStore.h"
#include "LocalScanOptionsCtrl.h"
#include "MyLocalFileConfig.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>

Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_PagesPlugin)

using namespace Qt::StringLiterals;
using namespace localviews;

namespace {

// A window showing `body` over the popup layer, with design units and the navigator's page area
// taken from the window (a window higher than wide: the narrow layouts).
bool showScene(QQuickView &view, const QString &body, QSize size = QSize(800, 900))
{
    const QString qml = QStringLiteral(R"(import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Pages
Item {
    id: scene
    width: %1; height: %2
    Component.onCompleted: { MyScreen.windowWidth = %1; MyScreen.windowHeight = %2; MyRoute.setViewSize(%1, %2) }
    Rectangle { anchors.fill: parent; color: ThemeStore.mytheme.backgroundColor }
    %3
    MyPopupLayer { anchors.fill: parent; z: 10 }
})").arg(size.width()).arg(size.height()).arg(body);
    auto *component = new QQmlComponent(view.engine(), &view);
    component->setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/localscene.qml")));
    QObject *root = component->create(view.rootContext());
    if (!root) {
        qWarning().noquote() << component->errorString();
        return false;
    }
    view.setContent(component->url(), component, root);
    view.resize(size);
    view.show();
    view.requestActivate();
    return QTest::qWaitForWindowExposed(&view, myWindowWaitMs) && QTest::qWaitForWindowActive(&view, myWindowWaitMs);
}

void click(QQuickView &view, QQuickItem *item)
{
    QVERIFY(item);
    QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(item));
}

// The names of the items a list store shows (`store`: a QML expression), in order.
// With `scope`, the expression is read in that item's context (an item of a sheet, for one).
QStringList namesIn(QQuickView &view, const QString &store, QQuickItem *scope = nullptr)
{
    const QString js = u"(s => { const out = []; for (let i = 0; s && i < s.count; ++i) out.push(s.itemAt(i).name); return out })(%1)"_s.arg(store);
    if (!scope)
        return evalIn(view, js).toStringList();
    QQmlExpression expression(qmlContext(scope), scope, js);
    return expression.evaluate().toStringList();
}

// Waits until the item `find` gives stops moving inside the window (a sheet slides in), and gives
// it. The item is looked up again each time: a view may make it anew while it opens.
QQuickItem *settled(QQuickView &view, const std::function<QQuickItem *()> &find)
{
    QPointF last(-1, -1);
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(50);
        QQuickItem *item = find();
        if (!item)
            continue;
        const QPointF at = item->mapToScene(QPointF(0, 0));
        if (at == last && centerOf(item).y() < view.height())
            return item;
        last = at;
    }
    return nullptr;
}

// Waits until the visible text item showing `text` stops moving, and gives it.
QQuickItem *settledText(QQuickView &view, const QString &text)
{
    return settled(view, [&] { return findText(view, text); });
}

} // namespace

class TestLocalSongsViews : public QObject {
    Q_OBJECT

    QueueRun run;
    ListSceneEnv m_env;
    // The folder dialog is the global store's (GlobalStore::pickDirectory).
    GlobalStore m_global;

    PlaylistLocalLibrary &lib() { return *run.queue->localLibrary(); }
    QStringList libraryPaths() { return pathsOf(lib().localSongs().song); }

    // Opens the list menu of the list `listName` and taps the row titled `row`.
    void tapMenuRow(QQuickView &view, const QString &listName, const QString &row)
    {
        QQuickItem *list = findItem(view, listName);
        QVERIFY(list);
        QList<QQuickItem *> menus;
        collectItems(list, QStringLiteral("btnMenu"), menus);
        QVERIFY(!menus.isEmpty());
        click(view, menus.first());
        click(view, settledText(view, row));
    }
    // Shows the local songs in `view` over an empty library without scan folders, opens the sheet
    // "扫描歌曲" and taps `button` in its folder list: the folder dialog then shown, or null (with
    // a warning that says which step failed).
    QFileDialog *openFolderDialog(QQuickView &view, const QString &button)
    {
        const auto failed = [](const char *step) {
            qWarning("the folder dialog: %s failed", step);
            return static_cast<QFileDialog *>(nullptr);
        };
        if (!makeLibrary(lib(), 0))
            return failed("making the library");
        lib().setScanPaths({});
        lib().saveLocalSongsConfig();
        if (!showScene(view, u"PlaylistLocalSongs { id: local; anchors.fill: parent }"_s, QSize(1200, 800)))
            return failed("showing the local songs");
        QQuickItem *scan = nullptr;
        if (!QTest::qWaitFor([&] { return (scan = findItem(view, u"localScanButton"_s)) && scan->isVisible()
                                          && !evalIn(view, u"local.viewCtrl.isLoading"_s).toBool(); }))
            return failed("finding \"扫描本地歌曲\"");
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(scan));
        QQuickItem *add = nullptr;
        if (!QTest::qWaitFor([&] {
                QList<QQuickItem *> found;
                if (QQuickItem *list = findItem(view, u"scanFolderList"_s))
                    collectItems(list, button, found);
                for (QQuickItem *item : std::as_const(found))
                    if (item->isVisible() && item->width() > 0)
                        add = item;
                return add != nullptr;
            }))
            return failed("opening the sheet");
        QTest::qWait(400);   // the sheet slides in
        QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(add));
        QFileDialog *dialog = nullptr;
        if (!QTest::qWaitFor([&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                        dialog = d;
                return dialog != nullptr;
            }, 10000))
            return failed("waiting for the dialog");
        return dialog;
    }
    void confirmAlert(QQuickView &view)
    {
        QTRY_VERIFY(findItem(view, u"alertConfirm"_s));
        QTRY_VERIFY(findItem(view, u"alertConfirm"_s)->height() > 0);
        click(view, findItem(view, u"alertConfirm"_s));
    }
    // Taps the rows of the list named `listName` with these indexes, in this order.
    void tapRows(QQuickView &view, const QString &listName, const QList<int> &indexes)
    {
        QList<QQuickItem *> rows;
        collectItems(findItem(view, listName), QStringLiteral("myListRow"), rows);
        for (const int index : indexes) {
            QQuickItem *row = nullptr;
            for (QQuickItem *r : std::as_const(rows))
                if (r->isVisible() && r->property("index").toInt() == index)
                    row = r;
            QVERIFY2(row, qPrintable(u"row %1"_s.arg(index)));
            QVERIFY(centerOf(row).y() < view.height());
            click(view, row);
        }
    }

private slots:
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(u"zh_CN"_s));
        QueueRun::wipe();
        run.start();
        m_env.setUp(this);
        // Registered with the stores already (QueueRun): only shown to QML here.
        for (auto [store, name] : {std::pair<QObject *, const char *>{run.queue.get(), "PlaylistStore"}, {run.audio.get(), "AudioStore"}}) {
            QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
            qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, name, store);
        }
        // The page frame shows the playing song's progress.
        myInstallAudioViews(run.audio.get());
        myInstallLocalLibraryViews();
        myRegisterSongListViewTypes();          // the rows' covers (their recovery)
        MyStoreRegistry::put<GlobalStore>(&m_global);
    }
    void init()
    {
        MyListEnv::instance()->reset();
        MyListEnv::instance()->setViewSize(800, 900);
        MyListEnv::instance()->setListLayoutType(MyListLayoutType_e::ListBox);
        run.store(LocalSongsPageState::kIdShowType, u"1"_s);
    }
    void cleanup()
    {
        MyNavigator_c::instance()->reset();
        MyPopup::closeEasy();
    }

    // --- the songs view ---------------------------------------------------------------------

    // Rows checked 5, then 2, then "删除歌曲文件": the question lists them in that order, and
    // exactly those two files and songs go.
    void deleteFilesOfRowsFiveThenTwo()
    {
        QVERIFY(makeLibrary(lib(), 8));
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showScene(view, u"PlaylistLocalSongs { id: local; anchors.fill: parent }"_s));
        QTRY_COMPARE(namesIn(view, u"local.songsStore"_s).value(0), u"00"_s);

        click(view, findItem(view, u"btnEditOpen"_s));
        QTRY_VERIFY(evalIn(view, u"local.songsStore.isEditing"_s).toBool());
        tapRows(view, u"playlistLocalSongs"_s, {5, 2});
        QTRY_COMPARE(findItem(view, u"localCount"_s)->property("text").toString(), u"2/8"_s);
        tapMenuRow(view, u"playlistLocalSongs"_s, u"删除歌曲文件"_s);
        QTRY_VERIFY(findItem(view, u"alertTitle"_s));
        QCOMPARE(findItem(view, u"alertTitle"_s)->property("text").toString(), u"是否删除选中的歌曲文件？"_s);
        QVERIFY(findText(view, u"这真的会彻底失去它们的！\n1.05\n2.02"_s));
        confirmAlert(view);

        QTRY_COMPARE(MyPopup::instance()->text(), u"共2 | 2删除成功, 0删除失败"_s);
        for (int i = 0; i < 8; ++i) {
            const bool gone = i == 5 || i == 2;
            QCOMPARE(QFileInfo::exists(fileOf(numbered(i))), !gone);
            QCOMPARE(libraryPaths().contains(fileOf(numbered(i))), !gone);
        }
        QTRY_COMPARE(evalIn(view, u"local.songsStore.count"_s).toInt(), 6);
    }

    // The loading overlay "正在删除歌曲文件..." shows for 10 selected songs, not for 9.
    void loadingOverlay_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("overlay");
        QTest::addRow("9 songs") << 9 << false;
        QTest::addRow("10 songs") << 10 << true;
    }
    void loadingOverlay()
    {
        QFETCH(int, selected);
        QFETCH(bool, overlay);
        QVERIFY(makeLibrary(lib(), selected));
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showScene(view, u"PlaylistLocalSongs { id: local; anchors.fill: parent }"_s));
        QTRY_COMPARE(evalIn(view, u"local.songsStore.count"_s).toInt(), selected);
        QStringList shown;
        const QMetaObject::Connection watching = connect(MyPopup::instance(), &MyPopup::changed, this, [&shown] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Loading)
                shown << MyPopup::instance()->text();
        });
        click(view, findItem(view, u"btnEditOpen"_s));
        QTRY_VERIFY(findItem(view, u"btnCheckAll"_s) && findItem(view, u"btnCheckAll"_s)->isVisible());
        click(view, findItem(view, u"btnCheckAll"_s));
        QTRY_COMPARE(evalIn(view, u"local.songsStore.checkedCount"_s).toInt(), selected);
        tapMenuRow(view, u"playlistLocalSongs"_s, u"删除歌曲文件"_s);
        confirmAlert(view);
        QTRY_COMPARE(MyPopup::instance()->text(), u"共%1 | %1删除成功, 0删除失败"_s.arg(selected));
        disconnect(watching);
        QCOMPARE(shown, overlay ? QStringList{u"正在删除歌曲文件..."_s} : QStringList());
        QCOMPARE(lib().songCount(), 0);
    }

    // "删除文件" of a row: a file already gone keeps the question open with "该歌曲文件不存在";
    // an existing one is deleted, and the question and the row's menu close.
    void deleteFileFromRowMenu()
    {
        QVERIFY(makeLibrary(lib(), 3));
        QVERIFY(QFile::remove(fileOf(numbered(1))));
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showScene(view, u"PlaylistLocalSongs { id: local; anchors.fill: parent }"_s));
        QTRY_COMPARE(namesIn(view, u"local.songsStore"_s), (QStringList{u"00"_s, u"01"_s, u"02"_s}));
        const auto rowMenu = [&view](int index) {
            for (QQuickItem *item : findItems(view, u"localRowMenu"_s))
                if (item->isVisible() && item->parentItem()->property("index").toInt() == index)
                    return item;
            return static_cast<QQuickItem *>(nullptr);
        };

        click(view, rowMenu(1));
        QTRY_VERIFY(findText(view, u"歌曲文件所在位置"_s));
        QVERIFY(findText(view, fileOf(numbered(1))));
        click(view, settledText(view, u"删除文件"_s));
        QTRY_VERIFY(findItem(view, u"alertTitle"_s));
        QCOMPARE(findItem(view, u"alertTitle"_s)->property("text").toString(), u"是否删除该歌曲文件"_s);
        confirmAlert(view);
        QTRY_COMPARE(MyPopup::instance()->text(), u"该歌曲文件不存在"_s);
        QVERIFY(findItem(view, u"alertDialog"_s));
        QCOMPARE(lib().songCount(), 3);
        click(view, findItem(view, u"alertCancel"_s));
        QTRY_VERIFY(!findItem(view, u"alertDialog"_s));
        MyRoute_c::back();
        QTRY_VERIFY(!findText(view, u"歌曲文件所在位置"_s));

        click(view, rowMenu(2));
        QTRY_VERIFY(findText(view, u"删除文件"_s));
        click(view, settledText(view, u"删除文件"_s));
        confirmAlert(view);
        QTRY_COMPARE(MyPopup::instance()->text(), u"已删除"_s);
        QTRY_VERIFY(!findItem(view, u"alertDialog"_s));
        QTRY_VERIFY(!findText(view, u"歌曲文件所在位置"_s));
        QVERIFY(!QFileInfo::exists(fileOf(numbered(2))));
        QCOMPARE(libraryPaths(), (QStringList{fileOf(numbered(0)), fileOf(numbered(1))}));
    }

    // --- the local songs page ---------------------------------------------------------------

    // The stored view opens once the library is loaded: "3" the artists, "7" and "abc" the songs.
    void storedView_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::addRow("3: artists") << u"3"_s << 2;
        QTest::addRow("7: unknown") << u"7"_s << 0;
        QTest::addRow("abc: not a number") << u"abc"_s << 0;
    }
    void storedView()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QVERIFY(makeLibraryOf(lib(), {u"A_X_1.mp3"_s, u"B_Y_2.mp3"_s}));
        run.store(LocalSongsPageState::kIdShowType, stored);
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showScene(view, u"LocalSongsPage { id: page; anchors.fill: parent }"_s));
        QTRY_VERIFY(findItem(view, u"localTab0"_s));
        if (shown == 2) {
            QTRY_VERIFY(findItem(view, u"localDirView_artist"_s) && findItem(view, u"localDirView_artist"_s)->isVisible());
            QTRY_COMPARE(namesIn(view, u"page.storeOf(2)"_s), (QStringList{u"A"_s, u"B"_s}));
        } else {
            QTRY_VERIFY(findItem(view, u"localSongsView"_s) && findItem(view, u"localSongsView"_s)->isVisible());
            // Still the songs once the library is settled.
            QTest::qWait(300);
        }
        QCOMPARE(evalIn(view, u"page.pageState.showType"_s).toInt(), shown);
        for (int tab = 0; tab < 4; ++tab)
            QCOMPARE(findItem(view, u"localTab%1"_s.arg(tab))->property("selected").toBool(), tab == shown);
    }

    // The page's grouped views as grids, over songs without covers: in every shown cell, what the
    // leading view draws (the song picture, a folder's picture) lies within the cell's square, at
    // the top level of a grouped view and inside its first group.
    void gridTilesStayInTheirSquares_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("viewName");
        QTest::addRow("folders") << 1 << u"localDirView_folders"_s;
        QTest::addRow("artists") << 2 << u"localDirView_artist"_s;
        QTest::addRow("albums") << 3 << u"localDirView_album"_s;
    }
    void gridTilesStayInTheirSquares()
    {
        QFETCH(int, tab);
        QFETCH(QString, viewName);
        QVERIFY(makeLibraryOf(lib(), {u"a/A_X_1.mp3"_s, u"a/A_X_2.mp3"_s, u"a/A_Y_3.mp3"_s, u"b/B_Y_1.mp3"_s,
                                      u"b/B_Z_2.mp3"_s, u"c/C_Z_1.mp3"_s}));
        MyListEnv::instance()->setListLayoutType(MyListLayoutType_e::GridBox);
        run.store(LocalSongsPageState::kIdShowType, QString::number(tab + 1));   // the view to open on
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showScene(view, u"LocalSongsPage { id: page; anchors.fill: parent }"_s, QSize(1280, 800)));
        QTRY_VERIFY(findItem(view, viewName) && findItem(view, viewName)->isVisible());

        const auto shownCells = [&] {
            QList<QQuickItem *> cells;
            collectItems(findItem(view, viewName), u"myGridCell"_s, cells);
            cells.erase(std::remove_if(cells.begin(), cells.end(), [](QQuickItem *c) { return !c->isVisible() || c->property("index").toInt() < 0; }),
                        cells.end());
            return cells;
        };
        // What of the shown cells' leading views lies outside their squares.
        const auto outside = [&](const QString &level) {
            QStringList out;
            for (QQuickItem *cell : shownCells())
                for (const QString &line : myview::leadingOutsideSquare(cell))
                    out << level + u' ' + line;
            return out;
        };
        const auto settledCells = [&](int atLeast) {
            QTRY_VERIFY(shownCells().size() >= atLeast);
            QTest::qWait(300);   // pictures laid out
        };
        QTRY_VERIFY(namesIn(view, u"page.storeOf(%1)"_s.arg(tab)).size() >= 2);
        settledCells(2);
        if (QTest::currentTestFailed())
            return;
        QStringList problems = outside(u"groups"_s);
        // Inside the first group: its songs.
        QList<QQuickItem *> cells = shownCells();
        std::sort(cells.begin(), cells.end(), [](QQuickItem *a, QQuickItem *b) { return a->property("index").toInt() < b->property("index").toInt(); });
        const QStringList groups = namesIn(view, u"page.storeOf(%1)"_s.arg(tab));
        click(view, cells.value(0));
        QTRY_VERIFY(namesIn(view, u"page.storeOf(%1)"_s.arg(tab)) != groups);
        settledCells(2);
        if (QTest::currentTestFailed())
            return;
        problems << outside(u"songs"_s);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // Ignoring a whole folder: its songs leave the library, its path is ignored once, the view
    // and the songs tab lose them.
    void ignoreAFolder()
    {
        QVERIFY(makeLibraryOf(lib(), {u"a/A_X_1.mp3"_s, u"a/A_X_2.mp3"_s, u"b/B_Y_1.mp3"_s}));
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showScene(view, u"LocalSongsPage { id: page; anchors.fill: parent }"_s));
        QTRY_VERIFY(findItem(view, u"localTab1"_s));
        click(view, findItem(view, u"localTab1"_s));
        QTRY_COMPARE(namesIn(view, u"page.storeOf(1)"_s), (QStringList{u"a"_s, u"b"_s}));
        QQuickItem *dirView = findItem(view, u"localDirView_folders"_s);
        QList<QQuickItem *> buttons;
        collectItems(dirView, u"btnEditOpen"_s, buttons);
        click(view, buttons.value(0));
        QTRY_VERIFY(evalIn(view, u"page.storeOf(1).isEditing"_s).toBool());
        tapRows(view, u"localDirView_folders"_s, {0});
        buttons.clear();
        collectItems(dirView, u"btnRemove"_s, buttons);
        QTRY_VERIFY(buttons.value(0) && buttons.value(0)->isVisible());
        click(view, buttons.value(0));
        QTRY_VERIFY(findItem(view, u"alertTitle"_s));
        QCOMPARE(findItem(view, u"alertTitle"_s)->property("text").toString(), u"忽略选中项（1）"_s);
        confirmAlert(view);

        QTRY_COMPARE(libraryPaths(), QStringList{fileOf(u"b/B_Y_1.mp3"_s)});
        QCOMPARE(lib().ignorePaths(), QStringList{fileOf(u"a"_s)});
        QTRY_COMPARE(namesIn(view, u"page.storeOf(1)"_s), QStringList{u"b"_s});
        click(view, findItem(view, u"localTab0"_s));
        QTRY_COMPARE(namesIn(view, u"page.songsView.songsStore"_s), QStringList{u"B_Y_1"_s});
    }

    // A search filters what the results show: "abc" (whose part "a" also matches), then "b" within
    // those ("xb" stays out); "" the whole folder.
    void searchFolderTwice()
    {
        QVERIFY(makeLibraryOf(lib(), {u"s/abc1.mp3"_s, u"s/a.mp3"_s, u"s/xb.mp3"_s, u"s/zz.mp3"_s}));
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showScene(view, u"LocalSongsPage { id: page; anchors.fill: parent }"_s));
        QTRY_VERIFY(findItem(view, u"localTab1"_s));
        click(view, findItem(view, u"localTab1"_s));
        QTRY_COMPARE(namesIn(view, u"page.storeOf(1)"_s), QStringList{u"s"_s});
        tapRows(view, u"localDirView_folders"_s, {0});
        QTRY_COMPARE(namesIn(view, u"page.storeOf(1)"_s).size(), 4);
        tapMenuRow(view, u"localDirView_folders"_s, u"搜索"_s);
        QTRY_VERIFY(findItem(view, u"songSearchInput"_s));
        QTRY_COMPARE(namesIn(view, u"store"_s, findItem(view, u"songSearchResults"_s)).size(), 4);

        // Types `text` into the search bar, then submits it (Return) or taps the search button.
        const auto searchFor = [&view](const QString &text, bool byButton = false) {
            QQuickItem *field = settled(view, [&view] {
                QQuickItem *input = findItem(view, u"songSearchInput"_s);
                QQuickItem *bar = input ? input->property("input").value<QQuickItem *>() : nullptr;
                return bar ? bar->property("field").value<QQuickItem *>() : nullptr;
            });
            QVERIFY(field);
            QTest::mouseClick(&view, Qt::LeftButton, {}, centerOf(field));
            QTRY_VERIFY(field->hasActiveFocus());
            QTest::keySequence(&view, QKeySequence::SelectAll);
            QTest::keyClick(&view, Qt::Key_Backspace);
            for (const QChar c : text)
                QTest::keyClick(&view, c.toLatin1());
            if (byButton)
                click(view, findItem(view, u"songSearchButton"_s));
            else
                QTest::keyClick(&view, Qt::Key_Return);
        };
        searchFor(u"abc"_s);
        QTRY_COMPARE(namesIn(view, u"store"_s, findItem(view, u"songSearchResults"_s)), (QStringList{u"a"_s, u"abc1"_s}));
        searchFor(u"b"_s, true);
        QTRY_COMPARE(namesIn(view, u"store"_s, findItem(view, u"songSearchResults"_s)), QStringList{u"abc1"_s});
        searchFor(QString());
        QTRY_COMPARE(namesIn(view, u"store"_s, findItem(view, u"songSearchResults"_s)).size(), 4);
    }

    // Going up from a group brings the list back to where it was when the group was opened.
    void offsetAfterGoingUp()
    {
        QStringList names;
        for (int i = 0; i < 30; ++i)
            names << u"f%1/A_X_%1.mp3"_s.arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(makeLibraryOf(lib(), names));
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showScene(view, u"LocalSongsPage { id: page; anchors.fill: parent }"_s));
        QTRY_VERIFY(findItem(view, u"localTab1"_s));
        click(view, findItem(view, u"localTab1"_s));
        QTRY_COMPARE(namesIn(view, u"page.storeOf(1)"_s).value(0), u"f00"_s);
        evalIn(view, u"page.storeOf(1).scrollTo(15, false)"_s);
        QTRY_VERIFY(evalIn(view, u"page.storeOf(1).scrollController.offset"_s).toDouble() > 100);
        const double offset = evalIn(view, u"page.storeOf(1).scrollController.offset"_s).toDouble();
        const QStringList before = namesIn(view, u"page.storeOf(1)"_s);

        // The first row fully in view opens.
        QList<QQuickItem *> rows;
        collectItems(findItem(view, u"localDirView_folders"_s), u"myListRow"_s, rows);
        QQuickItem *target = nullptr;
        for (QQuickItem *row : std::as_const(rows))
            if (row->isVisible() && row->mapToScene(QPointF(0, 0)).y() > 200
                && (!target || row->property("index").toInt() < target->property("index").toInt()))
                target = row;
        QVERIFY(target);
        click(view, target);
        QTRY_COMPARE(namesIn(view, u"page.storeOf(1)"_s).size(), 1);
        QList<QQuickItem *> up;
        collectItems(findItem(view, u"localDirView_folders"_s), u"btnFolderUp"_s, up);
        click(view, up.value(0));
        QTRY_COMPARE(namesIn(view, u"page.storeOf(1)"_s).size(), before.size());
        QTRY_VERIFY(qAbs(evalIn(view, u"page.storeOf(1).scrollController.offset"_s).toDouble() - offset) < 1);
    }

    // --- the scan folders -------------------------------------------------------------------

    // "添加目录" of the sheet "扫描歌曲" opens the desktop's folder dialog (Qt's own) where a
    // listener keeps music: the desktop's Music folder (the one xdg-user-dirs names, here not "Music"), or the
    // home folder when that folder is missing; never the folder the program was started from.
    void folderDialogOpensAtTheMusic_data()
    {
        QTest::addColumn<bool>("musicFolder");
        QTest::addRow("a Music folder") << true;
        QTest::addRow("no Music folder") << false;
    }
    void folderDialogOpensAtTheMusic()
    {
        QFETCH(bool, musicFolder);
        const QString music = QDir::homePath() + u"/音乐"_s;
        QFile dirs(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/user-dirs.dirs"_s);
        QVERIFY(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(dirs.write(u"XDG_MUSIC_DIR=\"$HOME/音乐\"\n"_s.toUtf8()) > 0);
        dirs.close();
        QVERIFY(musicFolder ? QDir().mkpath(music) : QDir(music).removeRecursively());
        // Started from a folder that is neither.
        const QString startedIn = QDir::homePath() + u"/../started here"_s;
        QVERIFY(QDir().mkpath(startedIn));
        const QString was = QDir::currentPath();
        QVERIFY(QDir::setCurrent(startedIn));
        const auto back = qScopeGuard([&] { QDir::setCurrent(was); });
        QQuickView view(m_env.engine, nullptr);
        QFileDialog *dialog = openFolderDialog(view, u"scanAddFolder"_s);
        QVERIFY(dialog);
        const auto cancel = qScopeGuard([&] { dialog->reject(); });
        QCOMPARE(dialog->directory().canonicalPath(), QDir(musicFolder ? music : QDir::homePath()).canonicalPath());
    }

    // "扫描本地歌曲" on an empty library, then "添加目录" or the list's add control: the desktop's
    // folder dialog (Qt's own) opens; a folder typed into it and chosen joins the scan folders
    // (which closing the sheet stores).
    void folderFromTheDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addRow("添加目录") << u"scanAddFolder"_s;
        QTest::addRow("the add control") << u"btnAdd"_s;
    }
    void folderFromTheDialog()
    {
        QFETCH(QString, button);
        const QString folder = QDir::homePath() + u"/picked music"_s;
        QVERIFY(QDir().mkpath(folder));
        QQuickView view(m_env.engine, nullptr);
        QFileDialog *dialog = openFolderDialog(view, button);
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(u"buttonBox"_s);
        QVERIFY(name && buttons);
        QPushButton *choose = buttons->button(QDialogButtonBox::Open);
        QVERIFY(choose);
        // The folder typed into the name field, as a user does. While the dialog still reads the
        // folders on the way, its completer selects them in its list, and a selection rewrites the
        // field ("\"/\" \"tmp\"" followed by the rest of the keys): the user sees that and types
        // the folder again, once the dialog has read them.
        bool taken = false;
        for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
            name->clear();
            QTest::keyClicks(name, folder);
            taken = QTest::qWaitFor([&] { return dialog->selectedFiles().value(0) == folder; }, 5000);
        }
        QCOMPARE(dialog->selectedFiles().value(0), folder);
        QTRY_VERIFY(choose->isEnabled());
        QTest::mouseClick(choose, Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(lib().scanPaths(), QStringList{folder}, 10000);
        // The sheet's close stores the folder in the local-file filter's row.
        evalIn(view, u"local.scanOptions.close()"_s);
        QTRY_VERIFY_WITH_TIMEOUT(run.stored(1100005).value_or(QString()).contains(folder), 10000);
    }

    // The scan folders' rows in the sheet "扫描歌曲", in a window higher than wide (the folder list
    // as tall as its rows, in the sheet's one scrolling column) and in a wide one (the list
    // scrolling by itself beside the options): every folder has a row of its own height, inside
    // the list, one below the other; scrolled to, its "subtract" button removes that folder.
    // Without folders the empty view's texts lie inside the list in the same way.
    void scanFolderRows_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("count");
        QTest::addRow("tall 600x780") << QSize(600, 780) << 3;
        QTest::addRow("tall 500x900, one folder") << QSize(500, 900) << 1;
        QTest::addRow("tall 600x780, none") << QSize(600, 780) << 0;
        QTest::addRow("wide 1200x800") << QSize(1200, 800) << 3;
        QTest::addRow("wide 1200x800, none") << QSize(1200, 800) << 0;
    }
    void scanFolderRows()
    {
        QFETCH(QSize, size);
        QFETCH(int, count);
        QVERIFY(makeLibrary(lib(), 0));
        QStringList folders;
        for (const QString &name : QStringList{u"scan one"_s, u"scan two"_s, u"scan three"_s}.mid(0, count)) {
            folders << QDir::homePath() + u'/' + name;
            QVERIFY(QDir().mkpath(folders.last()));
        }
        lib().setScanPaths(folders);
        MyListEnv::instance()->setViewSize(size.width(), size.height());
        QQuickView view(m_env.engine, nullptr);
        QVERIFY(showScene(view, u"PlaylistLocalSongs { id: local; anchors.fill: parent }"_s, size));
        QTRY_VERIFY(findItem(view, u"localScanButton"_s) && findItem(view, u"localScanButton"_s)->isVisible());
        QTRY_VERIFY(!evalIn(view, u"local.viewCtrl.isLoading"_s).toBool());
        click(view, findItem(view, u"localScanButton"_s));
        QVERIFY(settled(view, [&] { return findItem(view, u"localScanOptions"_s); }));

        // What the list shows: its rows by index, or the empty view; each with a height of its
        // own, inside the list, one below the other.
        const auto shown = [&](int rows) {
            QList<QQuickItem *> items;
            collectItems(findItem(view, u"scanFolderList"_s), rows > 0 ? u"myListRow"_s : u"scanFolderEmpty"_s, items);
            items.removeIf([](QQuickItem *r) { return !r->isVisible() || !r->parentItem() || r->property("index").toInt() < 0; });
            std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->property("index").toInt() < b->property("index").toInt(); });
            return items;
        };
        const auto checkShown = [&](int rows) {
            QTRY_COMPARE_WITH_TIMEOUT(shown(rows).size(), std::max(rows, 1), 10000);
            QQuickItem *list = findItem(view, u"scanFolderList"_s);
            qreal lastBottom = -1;
            for (QQuickItem *item : shown(rows)) {
                const QRectF inList = item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
                const QString where = u"%1 %2 at %3,%4 %5x%6 in a list of %7x%8"_s.arg(item->objectName())
                                          .arg(item->property("index").toInt()).arg(inList.x()).arg(inList.y())
                                          .arg(inList.width()).arg(inList.height()).arg(list->width()).arg(list->height());
                QVERIFY2(inList.height() > 0 && inList.width() > 0, qPrintable(where));
                QVERIFY2(inList.top() >= 0 && inList.bottom() <= list->height() + 0.5, qPrintable(where));
                QVERIFY2(inList.left() >= 0 && inList.right() <= list->width() + 0.5, qPrintable(where));
                QVERIFY2(inList.top() >= lastBottom - 0.5, qPrintable(where));
                lastBottom = inList.bottom();
            }
            if (rows == 0)
                QVERIFY(findText(list, u"无自定义路径则自动全局扫描"_s));
        };
        checkShown(count);
        if (QTest::currentTestFailed() || count == 0)
            return;

        // The last folder's button, brought into view by the scrolling that holds it.
        QQuickItem *row = shown(count).value(count - 1);
        QVERIFY(row);
        QList<QQuickItem *> removes;
        collectItems(row, u"pathRemove"_s, removes);
        QQuickItem *remove = removes.value(0);
        QVERIFY(remove && remove->isVisible() && remove->height() > 0);
        for (QQuickItem *holder = row->parentItem(); holder; holder = holder->parentItem()) {
            if (!holder->inherits("QQuickFlickable"))
                continue;
            auto *content = holder->property("contentItem").value<QQuickItem *>();
            const qreal top = remove->mapToItem(content, QPointF(0, 0)).y();
            const qreal most = std::max(0.0, holder->property("contentHeight").toReal() - holder->height());
            const qreal at = holder->property("contentY").toReal();
            if (top - at < 0 || top - at + remove->height() > holder->height())
                holder->setProperty("contentY", std::clamp(top - holder->height() / 2, 0.0, most));
        }
        QTRY_VERIFY(centerOf(remove).y() > 0 && centerOf(remove).y() < view.height());
        click(view, remove);
        QTRY_COMPARE(lib().scanPaths(), folders.mid(0, count - 1));
        checkShown(count - 1);
        evalIn(view, u"local.scanOptions.close()"_s);
    }
};

int main(int argc, char *argv[])
{
    // Qt's own dialogs, whatever the desktop offers: the test drives their widgets.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestLocalSongsViews test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_localsongsviews.moc"
