/*
 * Drives a folder list controller and its store without a view, feeding them small directory trees
 * built by hand. Most tests follow one order: create the store, create the controller on it, call
 * init(), then initDo() with a root entry, and only then tap rows or menu entries. Results are
 * read back from the store, from signal spies and from fakes that register themselves as the
 * global popup and download instances while they live. A fake therefore has to exist before the
 * tap whose effect it records.
 */
#include "ListTestSupport.h"
#include "MyDirListCtrl.h"
#include "MyDownloadQueue.h"
#include "MyListEnv.h"
#include "MyLogger.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The folder list: the path stack, the back action, the filter, the download row and the row texts.
namespace {

class FakeDownloads : public MyDownloadQueue_i {
public:
    // One inner list for each call, so the order of calls and the order of songs within a call are
    // both kept.
    QList<QList<SongEntity_c>> batches;
    FakeDownloads() { MyDownloadQueue_i::setInstance(this); }
    ~FakeDownloads() override { MyDownloadQueue_i::setInstance(nullptr); }
    void addDownloadSongList(const QList<SongEntity_c> &songs) override { batches.append(songs); }
};

// Builds a song with a single audio source. The sid is 1 for every song, so tests must tell songs
// apart by name. The source type matters to the download test, where a Local song is left out.
SongEntity_c song(const QString &name, const QString &artist, MySrcType_e type = MySrcType_e::Webdav, const QString &md5 = {})
{
    SongEntity_c s{.sid = 1, .name = name, .artist = artist};
    SongAudioSrc_c src(QStringLiteral("/music/") + name);
    src.info.type = type;
    if (!md5.isEmpty())
        src.info.hash_md5 = md5;
    s.audio.append(src);
    return s;
}

// The entry and its song get the same name, so name() and songName() agree for files made here.
MyDirEntity_c songFile(const QString &name, const QString &artist, MySrcType_e type = MySrcType_e::Webdav)
{
    MyDirEntity_c e(QStringLiteral("/root/") + name, name, MyDirType_e::File);
    e.setSong(song(name, artist, type));
    return e;
}

// The path must end with a slash, because the name is the section before the last one:
// "/root/sub/" gives "sub", while "/root/sub" would give "root". The bare path "/" gives an empty
// name.
MyDirEntity_c folder(const QString &path, QList<MyDirEntity_c> children)
{
    MyDirEntity_c e(path, path.section(u'/', -2, -2), MyDirType_e::Dir);
    e.setChildren(std::move(children));
    return e;
}

QStringList names(const QList<MyDirEntity_c> &entries)
{
    QStringList out;
    for (const MyDirEntity_c &e : entries)
        out.append(e.name());
    return out;
}

} // namespace

class TestDirList : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests; the expected toasts and menu titles below are
    // Chinese literals and depend on this locale.
    void initTestCase() { useChineseTexts(); }

    // In at 800 px, scrolled inside, out: the parent comes back at 800 and the offset is cleared.
    void pathStack()
    {
        QList<MyDirEntity_c> inner;
        for (int i = 0; i < 30; ++i)
            inner.append(songFile(QStringLiteral("in%1").arg(i), QStringLiteral("a")));
        MyDirEntity_c sub = folder(QStringLiteral("/root/sub/"), inner);
        // Built directly instead of through folder(), so its children are never set, which differs
        // from setting an empty list.
        MyDirEntity_c empty(QStringLiteral("/root/none/"), QStringLiteral("none"), MyDirType_e::Dir);
        MyDirEntity_c root = folder(QStringLiteral("/root/"), {sub, empty, songFile(QStringLiteral("top"), QStringLiteral("b"))});

        MyDirListStore store;
        // Checks the model's consistency on each change signal and reports a violation as a
        // failure of this test.
        QAbstractItemModelTester tester(store.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        MyDirListCtrl ctrl(&store, false);
        ctrl.init();
        ctrl.initDo(root);
        QVERIFY(store.list().isSharedWith(*root.children()));   // the root's own list
        QCOMPARE(ctrl.dirs().currentPath(), QStringLiteral("/root/"));
        QVERIFY(ctrl.isFolderRoot());
        QVERIFY(!ctrl.backAction());   // at the root the page may close
        ctrl.folderUpTap();             // and going up does nothing
        QCOMPARE(store.count(), 3);

        MyListScrollCtrl *scroll = store.scrollController();
        // No view exists here, so the test plays its part: it marks the scroll controller as
        // attached and reports offsets itself.
        scroll->setAttached(true);
        scroll->setOffset(800);
        // Created after the offset is set, so it counts just the jumps requested from the first
        // tap on.
        QSignalSpy jumps(scroll, &MyListScrollCtrl::offsetRequested);
        ctrl.itemTap(0);   // a tap on a folder enters it
        QCOMPARE(ctrl.dirs().currentPath(), QStringLiteral("/root/sub/"));
        QCOMPARE(store.count(), 30);
        // The parent's offset is kept on the folder being entered, not on the parent. Reading it
        // through the local sub works because the copy placed in root's children shares its state.
        QCOMPARE(sub.scrollOffset(), std::optional<double>(800));
        QCOMPARE(jumps.count(), 0);   // entering moves no scroll position by itself
        QVERIFY(!ctrl.isFolderRoot());
        scroll->setOffset(1500);

        QVERIFY(ctrl.backAction());   // back goes up a folder first
        QCOMPARE(ctrl.dirs().currentPath(), QStringLiteral("/root/"));
        QCOMPARE(names(store.list()), names(*root.children()));
        QCOMPARE(jumps.count(), 1);
        QCOMPARE(jumps.at(0).at(0).toDouble(), 800.0);
        QVERIFY(!sub.scrollOffset());

        ctrl.itemTap(1);   // a folder without children shows an empty list, its path all the same
        QCOMPARE(store.count(), 0);
        QCOMPARE(ctrl.dirs().currentPath(), QStringLiteral("/root/none/"));
        ctrl.folderUpTap();
        // Nothing answered the earlier request to jump to 800, so the scroll controller still held
        // 1500 from inside sub. That value was saved on entering the empty folder and is what
        // going up asks for.
        QCOMPARE(jumps.last().at(0).toDouble(), 1500.0);
        QVERIFY(ctrl.isFolderRoot());
    }

    void searchSongs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::addRow("empty text") << QString() << QStringList{"AB", "a", "", "x", "docs", "Folk"};
        // Matching works in both directions: "AB" contains the text when case is ignored, "a" is
        // contained in the text, and "x" is found through its artist "Abba".
        QTest::addRow("ab: AB, a and the artist") << "ab" << QStringList{"AB", "a", "x"};
        QTest::addRow("case ignored") << "FOLK" << QStringList{"Folk"};
        QTest::addRow("no match") << "zzz" << QStringList{};
        QTest::addRow("field inside the text") << "mydocs" << QStringList{"docs"};
    }
    void searchSongs()
    {
        // The artist "q" occurs in none of the searched texts, so entries carrying it can match by
        // name alone. A new data row whose text contains a q would upset that.
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        const QList<MyDirEntity_c> entries{
            songFile(QStringLiteral("AB"), QStringLiteral("q")),
            songFile(QStringLiteral("a"), QStringLiteral("q")),
            songFile(QString(), QStringLiteral("q")),     // an empty name never matches through the name
            songFile(QStringLiteral("x"), QStringLiteral("Abba")),
            MyDirEntity_c(QStringLiteral("/docs/"), QStringLiteral("docs"), MyDirType_e::Dir),
            MyDirEntity_c(QStringLiteral("/Folk/"), QStringLiteral("Folk"), MyDirType_e::Dir),
        };
        // The outer optional tells whether the callback ran, the inner one whether it was handed a
        // list. A plain optional could not separate "never called" from "called with nothing".
        std::optional<std::optional<QList<MyDirEntity_c>>> called;
        // The callback has to run before searchSongs returns, since its result is checked right
        // afterwards.
        const QList<MyDirEntity_c> result =
            MyDirListCtrl::searchSongs(entries, text, [&called](std::optional<QList<MyDirEntity_c>> r) { called = r; });
        QStringList got;
        for (const MyDirEntity_c &e : result)
            got.append(e.hasSong() ? e.songName() : e.name());
        QCOMPARE(got, found);
        QVERIFY(called.has_value());
        // An empty text hands over no list, meaning no filter, while "zzz" hands over a list that
        // is empty.
        QCOMPARE(called->has_value(), !text.isEmpty());
    }

    void downloadRow_data()
    {
        QTest::addColumn<QList<int>>("checks");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("toasts");
        QTest::addRow("nothing checked") << QList<int>{} << QStringList{} << QStringList{"请选择要下载的歌曲"};
        // Check order; the folder and the local file are left out.
        QTest::addRow("checked") << QList<int>{3, 0, 1, 2} << QStringList{"net2", "net0"} << QStringList{};
    }
    void downloadRow()
    {
        QFETCH(QList<int>, checks);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, toasts);
        // Both fakes are declared before the controller, so they are destroyed after it.
        FakeListUi ui;
        FakeDownloads downloads;
        // Rows 0 to 3 are net0, the folder, local and net2. Checks 3, 0, 1, 2 thus queue net2 and
        // then net0, in check order rather than row order.
        MyDirEntity_c root = folder(QStringLiteral("/"), {songFile(QStringLiteral("net0"), QString()),
                                                          MyDirEntity_c(QStringLiteral("/d/"), QStringLiteral("d"), MyDirType_e::Dir),
                                                          songFile(QStringLiteral("local"), QString(), MySrcType_e::Local),
                                                          songFile(QStringLiteral("net2"), QString(), MySrcType_e::UrlLink)});
        MyDirListStore store;
        MyDirListCtrl ctrl(&store, true);
        ctrl.init();
        ctrl.initDo(root);
        // Without checks, editing stays off here, so the later isEditing() check proves that the
        // tap itself turned it on.
        if (!checks.isEmpty()) {
            store.editOpen();
            store.setCheckIndexList(checks);
        }
        // The menu rows are read after this task has finished, as opening the menu is what
        // prepares them.
        QVERIFY(runTask(ctrl.onMenuTapDo()));
        const MyListMenuRow_c &first = store.menuController()->rows().constFirst();
        QCOMPARE(first.title, QStringLiteral("下载"));
        QCOMPARE(first.subtitle, QStringLiteral("下载选中的网络歌曲"));
        QVERIFY(first.emphasis);
        store.menuController()->tap(0);
        QVERIFY(store.isEditing());   // turned on when it was off
        QCOMPARE(ui.toasts, toasts);
        QCOMPARE(ui.menusClosed, 1);
        // Flattens the batches: names and their order are compared, not how the songs were split
        // over calls.
        QStringList got;
        for (const auto &batch : downloads.batches)
            for (const SongEntity_c &s : batch)
                got.append(s.name);
        QCOMPARE(got, queued);
    }

    // Passing false as the second argument is what drops the download row; downloadRow() passes
    // true.
    void localFoldersHaveNoDownloadRow()
    {
        FakeListUi ui;
        MyDirListStore store;
        MyDirListCtrl ctrl(&store, false);
        ctrl.init();
        QVERIFY(runTask(ctrl.onMenuTapDo()));
        QVERIFY(!store.menuController()->find(QStringLiteral("download")));
        QVERIFY(!store.menuController()->find(QStringLiteral("add")));   // folder lists keep add hidden
        QVERIFY(!ctrl.enableDrop());
        QVERIFY(!ctrl.showBtnTipCount());
        QVERIFY(ctrl.enableCheck());
    }

    void rowTexts()
    {
        MyDirEntity_c f = folder(QStringLiteral("/m/"), {songFile(QStringLiteral("a"), QString()), songFile(QStringLiteral("b"), QString())});
        f.setSongs(QList<SongEntity_c>{song(QStringLiteral("a"), QString())});
        // One song against two children reads "1/2"; once both numbers are 2, the tag shrinks to
        // "2" and counts as music.
        QCOMPARE(f.countTag(), QStringLiteral("1/2"));
        QVERIFY(!f.countTagIsMusic());
        f.setSongs(QList<SongEntity_c>{song(QStringLiteral("a"), QString()), song(QStringLiteral("b"), QString())});
        QCOMPARE(f.countTag(), QStringLiteral("2"));
        QVERIFY(f.countTagIsMusic());
        QCOMPARE(f.secondLine(), QStringLiteral("/m/"));
        MyDirEntity_c file(QStringLiteral("/m/x.flac"), QStringLiteral("x.flac"), MyDirType_e::File);
        file.setSong(song(QStringLiteral("x"), QStringLiteral("歌手"), MySrcType_e::Local, QStringLiteral("d41d8cd9")));
        // A file with a song shows the artist on its second line, where the folder above shows its
        // path.
        QCOMPARE(file.secondLine(), QStringLiteral("歌手"));
        QVERIFY(file.hasLinkTag());
        QVERIFY(file.countTag().isEmpty());
        // The removal question names each entry.
        FakeListUi ui;
        MyDirListStore store;
        MyDirListCtrl::DirOptions options;
        // The fake popup confirms by default, so this hook is reached and its false matches the
        // result expected from onRemoveTapDo().
        options.onRemoveDo = MyListCtrlBtn_c<std::function<QCoro::Task<bool>(QList<int>)>>::shown(
            [](QList<int>) -> QCoro::Task<bool> { co_return false; });
        MyDirListCtrl ctrl(&store, false, options);
        ctrl.init();
        ctrl.initDo(f);
        store.editOpen();
        store.setCheckIndexList({1});
        QVERIFY(!runTask(ctrl.onRemoveTapDo()));
        // value(0) yields an empty question if none was asked, so the comparison fails cleanly
        // instead of reading out of range.
        QCOMPARE(ui.questions.value(0).text, QStringLiteral("1. b\n"));
    }

    void folderHooksResolveOnce()
    {
        QStringList logged;
        const int listener = MyLogger::addListener(
            [&logged](MyLogLevel, const QString &, const QString &message, qint64, qint64) { logged.append(message); });
        // Gives the test a public way to run initFunction() a second time; the log must then name
        // each of the folder hooks checked below.
        struct Twice : MyDirListCtrl {
            using MyDirListCtrl::MyDirListCtrl;
            void again() { initFunction(); }
        };
        MyDirListStore store;
        Twice ctrl(&store, false);
        ctrl.init();
        ctrl.again();
        // Removed before the checks, because a failing check returns at once and the listener
        // holds a reference to the local logged.
        MyLogger::removeListener(listener);
        const QString all = logged.join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("use_folderPathBuilder")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("use_onFolderUpTap")));
        QVERIFY(all.contains(QStringLiteral("use_isFolderRoot")));
    }
};

QTEST_GUILESS_MAIN(TestDirList)
#include "tst_dirlist.moc"
