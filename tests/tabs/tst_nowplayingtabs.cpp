// The now-playing tabs over the real play queue, lyric store and database with a scripted engine:
// the lyric menu's offset and placeholders, the cover tab's sizes, and the queue list (following
// the current playlist, removals, the playing-song scroll and taps).
#include "IndexWarp.h"
#include "MySettingTypes.h"
#include "ListWarp.h"
#include "ListWarpCtrl.h"
#include "LyricWarp.h"
#include "QueueTestSupport.h"

#include <QSignalSpy>
#include <QTest>

// The lyric tests send offsets through LyricWarp and read them from the lyric store and its
// database row, while the text and layout functions are compared directly. The queue tests put a
// playlist into the play queue with makeQueue(), wait until the process-wide list of ListWarp has
// followed, then act on that list and check the queue or the list. That list, its edit mode and
// its scroll controller outlive a single test, so a test builds its own queue first and undoes
// edit mode and attachment at the end.
class TestNowPlayingTabs : public QObject {
    Q_OBJECT

    QueueRun run;

    // Order and repeats are kept, so comparing the result checks row positions and duplicates as
    // well as content.
    static QList<qint64> sids(const QList<SongEntity_c> &songs)
    {
        QList<qint64> out;
        for (const SongEntity_c &s : songs)
            out << s.sid;
        return out;
    }
    // A queue of songs with the given sids (sid 100 + i is song i).
    void makeQueue(const QList<int> &songIndexes)
    {
        // An index may occur twice, which gives two rows with the same sid. The list itself comes
        // from the same testList(0) on each call; only the songs change.
        PlaylistEntity_c list = testList(0);
        QList<SongEntity_c> songs;
        for (int i : songIndexes)
            songs << testSong(i);
        list.setSongs(songs);
        run.queue->set_slist(list, false);
        // The list follows the queue through its watchers, not within the call, so the new row
        // count is polled.
        QTRY_COMPARE(ListWarp::controller()->count(), int(songIndexes.size()));
    }

private slots:
    void initTestCase()
    {
        QueueRun::wipe();
        run.start();
        QueueRun::settle();
        // The queue tab starts the process-wide list (its watchers) when it is first shown.
        ListWarp::listCtrl();
        // Without running watchers the list would not follow the queue, and makeQueue() would wait
        // in vain.
        QVERIFY(ListWarp::controller()->isStarted());
    }
    void cleanupTestCase() { run.close(); }

    // ---- lyric menu ---------------------------------------------------------------------------

    void offsetText_data()
    {
        // A positive offset reads 提前 and a negative one 延后, with its minus sign kept. Zero has no
        // word, only the space that would follow it.
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addRow("earlier") << 1.5 << QStringLiteral("提前 1.5 秒");
        QTest::addRow("later") << -2.0 << QStringLiteral("延后 -2.0 秒");
        QTest::addRow("later, a tenth") << -0.3 << QStringLiteral("延后 -0.3 秒");
        QTest::addRow("none") << 0.0 << QStringLiteral(" 0.0 秒");
        // Minus zero equals zero in a comparison but carries a sign; the text must show neither a
        // sign nor a direction.
        QTest::addRow("minus zero") << -0.0 << QStringLiteral(" 0.0 秒");
    }
    void offsetText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(LyricWarp::offsetText(seconds), text);
    }

    void offsetIsKeptAndStored_data()
    {
        // The offset is held within -700 to 700 and kept to a tenth. An invalid variant means
        // reset.
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<double>("kept");
        QTest::addColumn<QString>("row");
        QTest::addRow("inside") << QVariant(1.5) << 1.5 << QStringLiteral("1.5");
        QTest::addRow("above the limit") << QVariant(800.0) << 700.0 << QStringLiteral("700.0");
        QTest::addRow("below the limit") << QVariant(-1000.0) << -700.0 << QStringLiteral("-700.0");
        // 0.1 + 0.2 gives 0.30000000000000004 as a double; 0.3 is kept, so steps of a tenth do not
        // drift.
        QTest::addRow("step drift rounded") << QVariant(0.1 + 0.2) << 0.3 << QStringLiteral("0.3");
        // The reset is written as "0.0"; the row is not left out.
        QTest::addRow("reset") << QVariant() << 0.0 << QStringLiteral("0.0");
    }
    void offsetIsKeptAndStored()
    {
        QFETCH(QVariant, input);
        QFETCH(double, kept);
        QFETCH(QString, row);
        LyricWarp::instance()->setOffset(input);
        // The store has the new value at once, while the database row is written later and
        // therefore polled.
        QCOMPARE(run.lyric->offSetTime(), kept);
        QTRY_COMPARE(run.stored(LyricStore::kIdOffSetTime), std::optional<QString>(row));
    }

    void offsetIsRestored()
    {
        // Each case writes the row by hand and loads it into a new store, so the value can come
        // only from the database. `run.lyric` is not reloaded.
        run.store(LyricStore::kIdOffSetTime, QStringLiteral("-2.5"));
        LyricStore fresh;
        dbWait(fresh.initDo());
        QCOMPARE(fresh.offSetTime(), -2.5);
        // The limit applies on loading too: 9999 becomes 700.
        run.store(LyricStore::kIdOffSetTime, QStringLiteral("9999"));
        LyricStore clamped;
        dbWait(clamped.initDo());
        QCOMPARE(clamped.offSetTime(), 700.0);
        // A row that is no number counts as no offset.
        run.store(LyricStore::kIdOffSetTime, QStringLiteral("abc"));
        LyricStore broken;
        dbWait(broken.initDo());
        QCOMPARE(broken.offSetTime(), 0.0);
    }

    // Reload without a lyric says so (a temporary lyric is then chosen in the selection sheet).
    void withoutLyricReloadSaysInvalid()
    {
        // A popup left from an earlier step is closed, so the toast found below comes from this
        // reload.
        MyPopup::closeEasy();
        QVERIFY(!run.lyric->hasLyric());
        LyricWarp::instance()->reload();
        QCOMPARE(MyPopup::instance()->kind(), MyPopup::Kind::Toast);
        QCOMPARE(MyPopup::instance()->text(), QStringLiteral("当前使用的歌词无效"));
        QCOMPARE(LyricWarp::lrcidText(), QString());
    }

    // ---- cover tab ----------------------------------------------------------------------------

    void coverSizes_data()
    {
        // The side is the height less 450 units with a lyric or 100 units without, capped by the
        // width (770 for a width of 1000 here). The gap is a quarter of the height left over, at
        // least 50 units. The short lyric gets what remains after side and gap, or 0 if it is not
        // shown.
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("hasLyric");
        QTest::addColumn<int>("miniType");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("showLyric");
        QTest::addColumn<double>("lyricHeight");
        const int show = int(MusicWarpMiniLyricShowType_e::Show), honly = int(MusicWarpMiniLyricShowType_e::Honly),
                  hide = int(MusicWarpMiniLyricShowType_e::Hide), vonly = int(MusicWarpMiniLyricShowType_e::Vonly);
        // A unit of 0.5 px: 450 units are 225 px, 100 units 50 px, 50 units 25 px.
        QTest::addRow("lyric, Honly: only the cover, capped by the width")
            << 1800.0 << 1000.0 << true << honly << 770.0 << 257.5 << false << 0.0;
        // 1000 - 225 = 775 is above the cap, so the side is 770. The gap is (1000 - 770) / 4 =
        // 57.5 and the lyric height is 1000 - 770 - 57.5 = 172.5.
        QTest::addRow("lyric, Show: H - 450 units") << 1000.0 << 1000.0 << true << show << 770.0 << 57.5 << true << 172.5;
        QTest::addRow("tall, lyric: H - 450 units") << 1200.0 << 1400.0 << true << vonly << 975.0 << 56.25 << true << 168.75;
        // A quarter of the remaining 50 px would be 12.5, so the minimum of 25 applies and leaves
        // 1000 - 950 - 25 = 25 for the lyric.
        QTest::addRow("no lyric: H - 100 units, gap at least 50 units")
            << 1000.0 << 1400.0 << false << show << 950.0 << 25.0 << true << 25.0;
        QTest::addRow("hidden short lyric") << 1000.0 << 1400.0 << false << hide << 950.0 << 25.0 << false << 0.0;
    }
    void coverSizes()
    {
        QFETCH(double, height);
        QFETCH(double, width);
        QFETCH(bool, hasLyric);
        QFETCH(int, miniType);
        QFETCH(double, side);
        QFETCH(double, gap);
        QFETCH(bool, showLyric);
        QFETCH(double, lyricHeight);
        const IndexWarp::Layout l = IndexWarp::layout(height, width, 0.5, hasLyric, miniType);
        QCOMPARE(l.side, side);
        QCOMPARE(l.gap, gap);
        QCOMPARE(l.showLyric, showLyric);
        QCOMPARE(l.lyricHeight, lyricHeight);
        // The box around the cover includes a third of the gap only when the short lyric follows
        // it.
        QCOMPARE(l.coverBoxHeight, showLyric ? side + gap / 3 : side);
    }

    // ---- queue tab ----------------------------------------------------------------------------

    void queueFollowsTheCurrentPlaylist()
    {
        makeQueue({0, 1, 2});
        QCOMPARE(sids(ListWarp::controller()->list()), (QList<qint64>{100, 101, 102}));
        QVERIFY(ListWarp::instance()->hasPlaylist());
        // A shorter queue comes second, so rows of the first one must not stay behind.
        makeQueue({5, 6});
        QCOMPARE(sids(ListWarp::controller()->list()), (QList<qint64>{105, 106}));
    }

    void removeOneRow_data()
    {
        // A sid does not identify a row: in 1, 2, 1 the first and the last row share sid 101, and
        // the order of the remaining sids shows which of them went.
        QTest::addColumn<QList<int>>("queue");
        QTest::addColumn<bool>("inSearchList");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QList<qint64>>("after");
        QTest::addRow("unique sid") << QList<int>{1, 2, 3} << false << 1 << true << QList<qint64>{101, 103};
        QTest::addRow("repeated sid: only the chosen row") << QList<int>{1, 2, 1} << false << 2 << true << QList<qint64>{101, 102};
        QTest::addRow("repeated sid, first row") << QList<int>{1, 2, 1} << false << 0 << true << QList<qint64>{102, 101};
        QTest::addRow("search list over the queue") << QList<int>{1, 2, 3} << true << 1 << true << QList<qint64>{101, 103};
        // The search list holds only the song, not its row in the queue; here the first of the two
        // equal rows goes.
        QTest::addRow("search list, repeated sid") << QList<int>{1, 2, 1} << true << 0 << true << QList<qint64>{102, 101};
        QTest::addRow("no such row") << QList<int>{1, 2} << false << 5 << false << QList<qint64>{101, 102};
    }
    void removeOneRow()
    {
        QFETCH(QList<int>, queue);
        QFETCH(bool, inSearchList);
        QFETCH(int, row);
        QFETCH(bool, answer);
        QFETCH(QList<qint64>, after);
        makeQueue(queue);
        MySongListStore *list = ListWarp::controller();
        list->editOpen();
        // Cleared after edit mode opens, so isChange() below tells only about the removal.
        list->setEditChange(false);
        // A search list over the queue showing the chosen row's song.
        MySongListStore search({list->at(row < list->count() ? row : 0)});
        const bool removed = inSearchList ? ListWarp::removeOneRow(&search, 0) : ListWarp::removeOneRow(list, row);
        if (inSearchList)
            QCOMPARE(search.count(), 0);
        QCOMPARE(removed, answer);
        QCOMPARE(sids(list->list()), after);
        // A refused removal must not mark the list as changed.
        QCOMPARE(list->isChange(), answer);
        list->editExit();
    }

    void removeCheckedRowsSavesTheQueue()
    {
        makeQueue({1, 2, 3, 4});
        MySongListStore *list = ListWarp::controller();
        list->editOpen();
        // Both numbers mean rows before the removal. Taking out row 0 first and then row 2 of the
        // rest would remove 104 instead of 103.
        QCoro::Task<bool> removing = ListWarp::removeRows({2, 0});
        QVERIFY(dbWait(std::move(removing)));
        QCOMPARE(sids(list->list()), (QList<qint64>{102, 104}));
        // The queue itself has to change with the list, and its stored song count with its songs.
        QCOMPARE(sids(run.queue->slist().song), (QList<qint64>{102, 104}));
        QCOMPARE(run.queue->slist().song_num, qint64(2));
        // The list's own save closes edit mode once the removal has let go of the list.
        QTRY_VERIFY(!list->isEditing());
        // Compared again, since leaving edit mode must not bring the old rows back.
        QCOMPARE(sids(list->list()), (QList<qint64>{102, 104}));
    }

    void tapPlaysTheSongAndMarksIt()
    {
        makeQueue({1, 2, 3});
        auto *ctrl = qobject_cast<ListWarpCtrl *>(ListWarp::listCtrl());
        QVERIFY(ctrl);
        ctrl->itemTap(2);
        // Playing starts after the tap returns, so the queue's song is polled. Row 2 holds song 3,
        // sid 103.
        QTRY_COMPARE(run.queue->ssong().sid, qint64(103));
        QVERIFY(ListWarp::controller()->isSelected(2));
        QVERIFY(!ListWarp::controller()->isSelected(0));
    }

    void songChangesScrollOnceWhenAllowed_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("scrolls");
        QTest::addRow("scrolling on: one scroll for three changes") << true << 1;
        QTest::addRow("scrolling off: none") << false << 0;
    }
    void songChangesScrollOnceWhenAllowed()
    {
        QFETCH(bool, allowed);
        QFETCH(int, scrolls);
        makeQueue({1, 2, 3, 4});
        // Longer than the debounce, so a scroll still pending from the new queue or an earlier row
        // runs out before requests are counted.
        QueueRun::settle(ListWarp::scrollDebounceMs + 200);
        run.queue->setDoScrollToSSong(allowed);
        MyListScrollCtrl *scroll = ListWarp::controller()->scrollController();
        // No view exists here, so the scroll controller is told by hand that one is attached and
        // how high a row is.
        scroll->setAttached(true);
        scroll->setRowExtent(50);
        QSignalSpy requests(scroll, &MyListScrollCtrl::scrollRequested);
        for (int i : {1, 2, 3}) {
            const SongEntity_c song = ListWarp::controller()->at(i);
            QCoro::Task<bool> playing = run.queue->play_ssong(run.queue->slist(), song, false);
            dbWait(std::move(playing));
        }
        QCOMPARE(run.queue->ssong().sid, qint64(104));
        // Long enough for a further scroll to show up if the three changes were not merged.
        QueueRun::settle(3 * ListWarp::scrollDebounceMs);
        QCOMPARE(requests.count(), scrolls);
        // Song 104 is in row 3, so the target is 2. The guard keeps first() away from an empty
        // spy.
        if (scrolls > 0)
            QCOMPARE(requests.first().at(0).toInt(), 2);   // the row before the playing song's
        scroll->setAttached(false);
    }

    void noPlaylistNoList()
    {
        // A default playlist stands for none. The flag changes at once, the rows are cleared a
        // little later.
        PlaylistEntity_c none;
        run.queue->set_slist(none, false);
        QVERIFY(!ListWarp::instance()->hasPlaylist());
        QTRY_COMPARE(ListWarp::controller()->count(), 0);
    }
};

QTEST_MAIN(TestNowPlayingTabs)
#include "tst_nowplayingtabs.moc"
