// The song and playlist forms without a window: the song form's save, its source editor, the
// Bilibili lookup and part picker (SongFormCtrl, BiliPartPickCtrl) against the fake Bilibili, and
// the playlist form's checks and saves (PlaylistFormCtrl) over real stores on a temporary database
// and the fake playlist service.
#include "SongListTestSupport.h"

#include "BiliFolderImport.h"
#include "BiliPartPickCtrl.h"
#include "FakeBili.h"
#include "MyBiliPlugin.h"
#include "MyBiliUrl_e.h"
#include "MyViewStr.h"
#include "PlaylistFormCtrl.h"
#include "SongFormCtrl.h"
#include "TestWait.h"

#include <QCoroTimer>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace std::chrono_literals;

// A check inside a coroutine (where QCOMPARE cannot return): a failure is kept and reported when
// the test function ends.
#define CO_CHECK(cond)                                                                                   \
    do {                                                                                                 \
        if (!(cond))                                                                                     \
            coFailures() << QStringLiteral("line %1: %2").arg(__LINE__).arg(QStringLiteral(#cond));      \
    } while (0)

// The list lives in a function-local static, and the returned reference lets both sides work on
// it: CO_CHECK appends to it from inside coroutines, and cleanup() takes its content out and
// leaves it empty for the next run.
static QStringList &coFailures()
{
    static QStringList failures;
    return failures;
}

namespace {

// The arguments fill SongFormSwitches_c in the order bili, cloud, webdav, so switchesOf(false,
// false, true) turns on WebDAV alone. Swapping two of them would still compile, since they are
// three bools.
SongFormSwitches_c switchesOf(bool bili, bool cloud = false, bool webdav = false) { return {bili, cloud, webdav}; }

// Builds one audio source from its kind, value and extra infos. For a Bili source the first entry
// of addInfos is the part number as text, so {"2"} means the second part; with no addInfos the
// part is left unset.
SongAudioSrc_c source(MySrcType_e kind, const QString &value, QStringList addInfos = {})
{
    SongAudioSrc_c s(value);
    s.info.type = kind;
    s.info.addInfos = std::move(addInfos);
    return s;
}

// n UTF-16 units: "a" repeated, ending in an emoji (two units) when n > 2.
QString unitsWithEmoji(int n) { return QString(n - 2, u'a') + QString::fromUtf8("😀"); }

// Reads the maps that kindLabels() hands to the view and keeps the labels whose "marked" flag is
// set. The result is a list and not one string, so a comparison also fails when two labels are
// marked, and an empty list shows that the current kind has no label on offer.
QStringList markedLabels(const SongFormCtrl &form)
{
    QStringList out;
    for (const QVariant &v : form.kindLabels())
        if (v.toMap().value(QStringLiteral("marked")).toBool())
            out << v.toMap().value(QStringLiteral("label")).toString();
    return out;
}

QStringList labels(const SongFormCtrl &form)
{
    QStringList out;
    for (const QVariant &v : form.kindLabels())
        out << v.toMap().value(QStringLiteral("label")).toString();
    return out;
}

// The import sheets as a test scripts them: each call runs its step (or closes at once).
class FakeImportUi : public BiliImportUi_i {
public:
    // What happens while a sheet is open is put into these functions by a test. One left empty
    // makes its sheet return at once, as if closed without any action; an unset text makes
    // multiText() answer nullopt.
    std::function<QCoro::Task<>(BiliVideosImportCtrl *)> onVideos;
    std::optional<QString> text;
    std::function<QCoro::Task<>(BiliMultiImportCtrl *)> onMulti;
    std::function<QCoro::Task<>(BiliStarImportCtrl *)> onStar;
    std::function<QCoro::Task<>(BiliUpImportCtrl *)> onUp;
    std::function<QCoro::Task<>(BiliVideoSheetCtrl *)> onVideoSheet;
    // The object registers itself as the one import UI on construction and unregisters in its
    // destructor, so a test holds it as a local that outlives the import it runs. Two at a time
    // would replace each other.
    FakeImportUi() { BiliImportUi_i::setInstance(this); }
    // The function is taken by value on purpose: the copy sits in this coroutine's frame and keeps
    // the lambda's closure, and with it the captures the running script reads, alive across its
    // suspensions.
    template <typename T>
    static QCoro::Task<> step(std::function<QCoro::Task<>(T *)> f, T *sheet)
    {
        // Calling an empty std::function throws std::bad_function_call, so a sheet without a
        // script has to end here.
        if (!f)
            co_return;
        QCoro::Task<> running = f(sheet);
        co_await std::move(running);
    }
    // Clearing the instance keeps the global pointer from outliving this stack object; a later
    // test without a fake would otherwise reach destroyed memory.
    ~FakeImportUi() override { BiliImportUi_i::setInstance(nullptr); }
    // Not a coroutine itself: it passes a copy of the member on to step() and returns that task,
    // so a script that is replaced while it runs does not disturb the running one.
    QCoro::Task<> videos(BiliVideosImportCtrl *s) override { return step(onVideos, s); }
    QCoro::Task<std::optional<QString>> multiText() override { co_return text; }
    QCoro::Task<> multi(BiliMultiImportCtrl *s) override { return step(onMulti, s); }
    QCoro::Task<> star(BiliStarImportCtrl *s) override { return step(onStar, s); }
    QCoro::Task<> up(BiliUpImportCtrl *s) override { return step(onUp, s); }
    QCoro::Task<> videoSheet(BiliVideoSheetCtrl *s) override { return step(onVideoSheet, s); }
};

// A target song list: a store of songs with a save that counts.
struct Target {
    // Holds the songs an import writes to. Its save callback is set in the constructor, so an
    // automatic save by SongBottomSheet::autoSave ends up in the counter below.
    MySongListStore store;
    int saves = 0;
    // The callback captures this, so a Target has to stay where it was built: a copied or moved
    // one would carry a callback that counts in the old object.
    explicit Target(QList<SongEntity_c> songs = {}) : store(std::move(songs))
    {
        // The page's save: the list as it stands is what gets stored.
        store.onEditSaveDoFun = [this]() -> QCoro::Task<bool> {
            // Nothing is written anywhere. The count tells a test whether the list was saved once
            // for a whole batch, once per song or not at all, and the true below reports success
            // to the caller.
            ++saves;
            co_return true;
        };
    }
    // Turns each song into "source#part", for example "BV1tH4y1a7Q3#2", so order, source and part
    // can be compared in one list. value(0) gives a default object where a song has no audio or no
    // part, instead of reading past the end.
    QStringList sources() const
    {
        QStringList out;
        for (const SongEntity_c &s : store.list())
            out << s.audio.value(0).src + u'#' + s.audio.value(0).info.addInfos.value(0);
        return out;
    }
};

} // namespace

// QtTest calls init() and cleanup() around each data row, so a row starts with wiped storage, a
// fresh fake Bilibili and the source switches off. A test then sets the process-wide hooks it
// needs (switches, pickers, dialogs, faults) before it drives a form or an import, and compares
// the form's state, the stored lists and the toasts afterwards.
class TestPlaylistForms : public QObject {
    Q_OBJECT

    SongListRun m_run;
    // Created in init() and dropped in cleanup(), so the faults, delays, extra videos and request
    // log a test sets on it end with that row and cannot affect the next one.
    std::unique_ptr<FakeBili> m_bili;
    QStringList &toasts() { return m_run.toasts; }

private slots:
    // Runs once, before the first init(), and sets process-wide values. The page waits and the
    // scroll delay go to zero so the tests don't wait for them; a test that needs a real wait has
    // to put the zero back itself, as starSheetClosedStopsReading() does.
    void initTestCase()
    {
        SongListRun::wipe();
        MyBiliPlugin_c::pageWaitShort = 0ms;
        MyBiliPlugin_c::pageWaitLong = 0ms;
        BiliPartPickCtrl::scrollDelay = 0ms;
        // The expected labels and toasts are compared as Chinese text, so the locale is fixed here
        // and not taken from the machine that runs the tests.
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
        MyNet_c::plainOptions = {3000ms, 3000ms, 3000ms, 3};
    }
    void init()
    {
        // Wiping comes before open(), so the stores open on empty data and not on what an earlier
        // row wrote.
        SongListRun::wipe();
        m_run.open();
        m_bili = std::make_unique<FakeBili>();
        m_bili->exportEnvironment();
        MyBiliUrl_e::resetDefaults();
        // Every kind behind a switch is off unless the test turns it on. Since this runs before
        // each row, a test may replace the source function and need not restore it.
        SongFormSwitches_c::source() = [] { return switchesOf(false); };
    }
    void cleanup()
    {
        // The kept failures are taken out before they are checked, because QVERIFY2 returns from
        // the function when it fails; left in the list, they would be reported again by the tests
        // that follow.
        const QStringList failures = std::exchange(coFailures(), {});
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        m_bili.reset();
        m_run.close();
        // A test's picker captures that test's locals by reference, so it must not stay installed
        // once the function has returned. The local picker goes back to the real sheet, the cloud
        // picker and the fallback dialog to none.
        SongFormPickers_c::local() = [](SongSelectOptions_c o) { return SongBottomSheet::showSelectLocalSong(std::move(o)); };
        SongFormPickers_c::musicCloud() = nullptr;
        PlaylistFormCtrl::fallbackDialog() = nullptr;
    }

    // ---- the song form: save -------------------------------------------------------------------

    void songSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("toast");   // "" saved
        const QString nameErr = QStringLiteral("歌曲名称 不符合要求, 限制1 ~ 1000个字符");
        const QString artistErr = QStringLiteral("艺术家 不符合要求, 限制0 ~ 1000个字符");
        // The limit counts UTF-16 units, not visible characters. unitsWithEmoji(1000) is 998
        // letters plus an emoji of two units, 1000 units in all, and passes. The next row has 999
        // letters plus the emoji: that is 1000 characters to a reader but 1001 units, and it is
        // refused.
        QTest::addRow("name of 1000 units with an emoji") << unitsWithEmoji(1000) << "a" << "";
        QTest::addRow("name of 1001 units with an emoji") << unitsWithEmoji(1001) << "a" << nameErr;
        QTest::addRow("empty name") << "" << "a" << nameErr;
        // Blank characters count like any others and the name is not trimmed: songSave() expects
        // exactly these spaces and the line break back in the saved song.
        QTest::addRow("name of spaces and a line break") << "  \n " << "" << "";
        QTest::addRow("empty artist") << "n" << "" << "";
        QTest::addRow("artist of 1001 units") << "n" << QString(1001, u'b') << artistErr;
    }
    void songSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, artist);
        QFETCH(QString, toast);
        SongFormCtrl form;
        form.startAdd();
        form.nameHolder()->setText(name);
        form.artistHolder()->setText(artist);
        // Taken before the save, so the creation time stamped by saveDo() can be no earlier than
        // this moment.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const std::optional<SongEntity_c> saved = form.saveDo();
        // One comparison covers both directions: a row with an expected toast must not save, and a
        // row without one must.
        QCOMPARE(saved.has_value(), toast.isEmpty());
        if (!saved) {
            // value() with index -1 gives an empty string when no toast was shown, so a missing
            // toast ends in a readable mismatch and not in an assertion inside QList.
            QCOMPARE(toasts().value(toasts().size() - 1), toast);
            return;
        }
        QCOMPARE(saved->name, name);
        QCOMPARE(saved->artist, artist);
        QVERIFY(saved->sid >= 0 && saved->sid <= 99999999);
        // created_time is an optional, and an empty optional compares less than any value, so this
        // fails for a time that was not set as well as for one that is too early.
        QVERIFY(saved->info.created_time >= before);
        QCOMPARE(saved->info.append_time, saved->info.created_time);
        QCOMPARE(saved->audio.size(), 1);
        QCOMPARE(saved->audio.first().info.type, MySrcType_e::Local);   // Bilibili plugin off
    }

    // The kind of the first source depends on the switches at the moment of startAdd(), so they
    // are set before it. With Bilibili on, the part number starts as "1" in the text field and in
    // the song's addInfos alike.
    void songAddStartsByPlugin()
    {
        SongFormSwitches_c::source() = [] { return switchesOf(true); };
        SongFormCtrl form;
        form.startAdd();
        QCOMPARE(form.song().audio.first().info.type, MySrcType_e::Bili);
        QCOMPARE(form.pindexHolder()->text(), QStringLiteral("1"));
        QCOMPARE(form.song().audio.first().info.addInfos, QStringList{QStringLiteral("1")});
    }

    void songEdit()
    {
        // The caller's song: a WebDAV first source while its plugin is off, a Bili second one.
        SongEntity_c given;
        given.sid = 42;
        given.name = QStringLiteral("原名");
        given.artist = QStringLiteral("原艺术家");
        given.info.created_time = 1000;
        given.audio = {source(MySrcType_e::Webdav, QStringLiteral("dav")), source(MySrcType_e::Bili, QStringLiteral("BV1tH4y1a7Q3"), {"2"})};
        // The route argument the caller keeps: the form edits a copy of the song in it.
        QVariant argument = QVariant::fromValue(given);
        SongFormCtrl form;
        form.startEdit(argument);
        // The form keeps the WebDAV kind of the stored source although the switch for it is off.
        // No label is marked then, and a save without a new choice must keep the kind, which the
        // check on the saved song's first source confirms.
        QCOMPARE(form.srcKind(), int(MySrcType_e::Webdav));
        QCOMPARE(markedLabels(form), QStringList());   // its label is not offered
        QCOMPARE(labels(form), (QStringList{"本地文件", "音乐链接", "自定义"}));
        form.nameHolder()->setText(QStringLiteral("新名"));
        form.setCover(QStringLiteral("/tmp/cover.png"));
        const std::optional<SongEntity_c> saved = form.saveDo();
        QVERIFY(saved);
        QCOMPARE(saved->sid, 42);
        QCOMPARE(saved->name, QStringLiteral("新名"));
        QCOMPARE(saved->audio.first().info.type, MySrcType_e::Webdav);   // kept, not Undefined
        // The second source was never shown in the editor, so it has to come back exactly as
        // given, its part "2" included.
        QCOMPARE(saved->audio.at(1), given.audio.at(1));
        // An edit leaves the creation time alone and stamps lasted_time instead; a new song gets
        // its creation and append time from saveDo(), as songSave() checks.
        QCOMPARE(saved->info.created_time, 1000);
        QVERIFY(saved->info.lasted_time.has_value());
        QCOMPARE(argument.value<SongEntity_c>(), given);   // the caller's song untouched

        // Picking a kind changes the kind only.
        form.setSrcKind(int(MySrcType_e::UrlLink));
        // The value typed or picked under the old kind stays in the source after the switch to a
        // link, while the hint text follows the new kind.
        QCOMPARE(form.song().audio.first().src, QStringLiteral("dav"));
        QCOMPARE(form.srcTip(), QStringLiteral("填入音乐文件的下载链接"));

        // Without an argument: one empty Undefined source, and sid -1 on save.
        SongFormCtrl empty;
        // An invalid QVariant carries no song. The form must still have one source to edit, since
        // the editor works on a current source.
        empty.startEdit(QVariant());
        QCOMPARE(empty.song().audio.size(), 1);
        QCOMPARE(empty.song().audio.first().info.type, MySrcType_e::Undefined);
        // The name is needed for the next line: an empty one is refused, and saveDo() would return
        // an empty optional that the arrow then reads.
        empty.nameHolder()->setText(QStringLiteral("x"));
        // The id is -1, unlike the ids from 0 to 99999999 that a song begun with startAdd() gets,
        // so an edit without a song does not invent one.
        QCOMPARE(empty.saveDo()->sid, -1);
    }

    void songPartNumberChecked_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("saved");
        QTest::addRow("2") << "2" << true;
        QTest::addRow("0") << "0" << false;
        QTest::addRow("-1") << "-1" << false;
        QTest::addRow("x") << "x" << false;
    }
    // The checked source is the second one on purpose: the first keeps its valid part "1", so a
    // refusal shows that saveDo() looks at the parts of later sources too.
    void songPartNumberChecked()
    {
        QFETCH(QString, part);
        QFETCH(bool, saved);
        SongFormSwitches_c::source() = [] { return switchesOf(true); };
        SongFormCtrl form;
        form.startAdd();
        form.nameHolder()->setText(QStringLiteral("n"));
        form.addSource();   // a second Bili source, its part set when it is shown
        // Adding a source does not show it. Until this call the part field still belongs to source
        // 0, and typing in it would change that source.
        form.selectSource(1);
        form.pindexHolder()->setText(part);
        // The text goes into the source as typed, even "x" or "-1". The check comes in saveDo(),
        // which accepts "2" and refuses zero, negative numbers and text that is no number.
        QCOMPARE(form.song().audio.at(1).info.addInfos.value(0), part);
        QCOMPARE(form.saveDo().has_value(), saved);
        if (!saved)
            QCOMPARE(toasts().last(), QStringLiteral("第几个视频 不符合要求"));
    }

    // ---- the source editor ---------------------------------------------------------------------

    void sourceLabels_data()
    {
        QTest::addColumn<bool>("bili");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("webdav");
        QTest::addColumn<QStringList>("labels");
        QTest::addRow("all off") << false << false << false << QStringList{"本地文件", "音乐链接", "自定义"};
        // The switched kinds have fixed places among the three labels that are on offer in each of
        // these rows: bili before the local file, the cloud disk and WebDAV between the local file
        // and the link. The order is part of the comparison.
        QTest::addRow("all on") << true << true << true
                                << QStringList{"bili", "本地文件", "音乐云盘", "Webdav", "音乐链接", "自定义"};
        QTest::addRow("webdav only") << false << false << true << QStringList{"本地文件", "Webdav", "音乐链接", "自定义"};
    }
    void sourceLabels()
    {
        QFETCH(bool, bili);
        QFETCH(bool, cloud);
        QFETCH(bool, webdav);
        QFETCH(QStringList, labels);
        // Captured by value, because the installed function stays in place after this test
        // function returns, until init() replaces it.
        SongFormSwitches_c::source() = [=] { return switchesOf(bili, cloud, webdav); };
        SongFormCtrl form;
        form.startAdd();
        // The global qualifier is needed here: the fetched variable labels hides the helper
        // function of the same name.
        QCOMPARE(::labels(form), labels);
        // The mark shows which kind startAdd() chose: bili when its switch is on, otherwise the
        // local file, whatever the other two switches say.
        QCOMPARE(markedLabels(form), QStringList{bili ? QStringLiteral("bili") : QStringLiteral("本地文件")});
    }

    // Follows the current index through adding, removing and moving. The text field shows the
    // current source, so its content after a step tells which source the index now points at.
    void sourceList()
    {
        SongFormCtrl form;
        form.startAdd();
        form.srcHolder()->setText(QStringLiteral("/music/a.mp3"));
        form.addSource();
        form.addSource();
        QCOMPARE(form.srcCount(), 3);
        form.selectSource(2);
        form.srcHolder()->setText(QStringLiteral("BV1tH4y1a7Q3"));
        QCOMPARE(form.song().audio.at(2).info.addInfos, QStringList{QStringLiteral("1")});   // a shown Bili source gets part 1
        // The tip joins the kind's short name and the value, with "[空]" in place of an empty
        // value. It also shows that the two added sources are Bili ones, although the first source
        // of this form started as a local file.
        QCOMPARE(form.removeTip(0), QStringLiteral("local /music/a.mp3"));
        QCOMPARE(form.removeTip(1), QStringLiteral("bili [空]"));
        // Removing the current third source makes the second current.
        QVERIFY(form.removeSources({2}));
        // Index 2 no longer exists after the removal, so the current index falls back to 1. That
        // source has no value yet, which is why the field must be empty and not still hold the
        // removed id.
        QCOMPARE(form.srcIndex(), 1);
        QCOMPARE(form.srcHolder()->text(), QString());
        // Removing every source is refused.
        QVERIFY(!form.removeSources({0, 1}));
        QCOMPARE(toasts().last(), QStringLiteral("至少需要保留1个"));
        QCOMPARE(form.srcCount(), 2);
        // A reorder keeps the current index's number.
        form.moveSource(0, 1);
        // Before the move the list was {"/music/a.mp3", ""} with index 1 on the empty source.
        // Moving 0 to 1 gives {"", "/music/a.mp3"}; the index is still 1 and now shows the file,
        // so the field has to be refreshed although the number did not change.
        QCOMPARE(form.srcIndex(), 1);
        QCOMPARE(form.srcHolder()->text(), QStringLiteral("/music/a.mp3"));
    }

    void webdavValueRoundTrips()
    {
        SongFormSwitches_c::source() = [] { return switchesOf(false, false, true); };
        // The source's value is itself a serialised record with an id and a path. The path
        // contains a space and Chinese characters, so the comparisons below would notice text lost
        // or changed by writing and reading it.
        WebdavSrc_c inner(QStringLiteral("7"), WebdavSrcInfo_c{MySrcType_e::Webdav, QStringLiteral("/音乐/一首 歌.flac")});
        SongEntity_c picked;
        picked.name = QStringLiteral("一首 歌");
        picked.audio = {source(MySrcType_e::Webdav, inner.toString())};
        int opened = 0;
        SongFormPickers_c::webdav() = [&]() -> QCoro::Task<std::optional<QList<std::optional<SongEntity_c>>>> {
            ++opened;
            co_return QList<std::optional<SongEntity_c>>{picked};
        };
        SongFormCtrl form;
        form.startAdd();
        form.setSrcKind(int(MySrcType_e::Webdav));
        waitOrThrow(form.pickWebdavTask());
        // Checked so that the comparisons after it can't pass without the picker having run.
        QCOMPARE(opened, 1);
        QCOMPARE(form.song().audio.first().src, inner.toString());
        // The editor shows the record in readable form, "[id] path", and for the file name just
        // what follows the last slash; the source keeps the serialised string.
        QCOMPARE(form.valueLine(), QStringLiteral("[7] /音乐/一首 歌.flac"));
        QCOMPARE(form.valueFileName(), QStringLiteral("一首 歌.flac"));
        // The name was empty, so the picked song's name fills it. The second pick below finds a
        // typed name and must leave it.
        QCOMPARE(form.nameHolder()->text(), QStringLiteral("一首 歌"));
        // A name already typed stays.
        form.nameHolder()->setText(QStringLiteral("我的名字"));
        waitOrThrow(form.pickWebdavTask());
        QCOMPARE(form.nameHolder()->text(), QStringLiteral("我的名字"));
        // Reads the saved value back into a record and compares it with the one that went in, so
        // the whole way through picker, form and save is covered.
        WebdavSrc_c back;
        back.oFromString(form.saveDo()->audio.first().src);
        QCOMPARE(back, inner);
    }

    void localAndCloudPickers_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("loadInfo");
        QTest::addRow("local, info off") << false << false;
        QTest::addRow("local, info on") << false << true;
        QTest::addRow("cloud, info on") << true << true;
    }
    void localAndCloudPickers()
    {
        QFETCH(bool, cloud);
        QFETCH(bool, loadInfo);
        SongEntity_c picked;
        picked.name = QStringLiteral("选中的歌");
        picked.artist = QStringLiteral("选中的艺术家");
        picked.icon = MySrc_c<MySrcInfo_c>(QStringLiteral("/covers/c.png"), MySrcInfo_c{MySrcType_e::Local});
        picked.info.duration = 180000;
        SongAudioSrc_c src = source(cloud ? MySrcType_e::MyId : MySrcType_e::Local, QStringLiteral("/music/picked.flac"));
        src.info.size = 1234;
        src.info.hash_md5 = QStringLiteral("abc");
        picked.audio = {src};
        // Stays empty if the form does not call the picker. The options are kept here because the
        // checks run after the picker's coroutine has ended.
        std::optional<SongSelectOptions_c> seen;
        SongFormPickers_c::SongPicker picker = [&](SongSelectOptions_c o) -> QCoro::Task<std::optional<QList<SongEntity_c>>> {
            // The options come in by value, so the choice can reach the form only through the
            // object reDoLoadInfo points to. It plays the user who ticks or unticks loading the
            // song's info while the picker is open.
            o.reDoLoadInfo->value = loadInfo;
            seen = o;
            co_return QList<SongEntity_c>{picked};
        };
        (cloud ? SongFormPickers_c::musicCloud() : SongFormPickers_c::local()) = picker;
        SongFormCtrl form;
        form.startAdd();
        form.srcHolder()->setText(QStringLiteral("/music/start.flac"));
        waitOrThrow(form.pickSong(cloud ? MySrcType_e::MyId : MySrcType_e::Local));
        QVERIFY(seen);
        QVERIFY(!seen->multiple);
        // The picker is told what the source holds now, so it can start from there. One source is
        // edited, so it is also asked for a single song.
        QCOMPARE(seen->startSongs.value(0).audio.value(0).src, QStringLiteral("/music/start.flac"));
        const SongAudioSrc_c &now = form.song().audio.first();
        QCOMPARE(now.src, src.src);
        // The source's info is replaced as a whole: kind, size and hash come from the picked song.
        // This happens with the info option off, too.
        QCOMPARE(now.info, src.info);
        // Name, duration and cover belong to the song and not to the source, so they change only
        // when loading the info was chosen; with it off the name stays empty and the duration
        // unset.
        QCOMPARE(form.nameHolder()->text(), loadInfo ? picked.name : QString());
        QCOMPARE(form.song().info.duration, loadInfo ? std::optional<qint64>(180000) : std::nullopt);
        QCOMPARE(form.coverSrc().isEmpty(), !loadInfo);
        // The picked song stays as it was when the form changes its copy.
        form.srcHolder()->setText(QStringLiteral("changed"));
        QCOMPARE(picked.audio.first().src, QStringLiteral("/music/picked.flac"));
    }

    // Two ways to get no song: no picker installed at all, and a picker that closes with nullopt.
    // Both must end the task normally and leave the source's value in place.
    void pickerOffChangesNothing()
    {
        SongFormPickers_c::musicCloud() = nullptr;   // no cloud picker installed
        SongFormCtrl form;
        form.startAdd();
        form.srcHolder()->setText(QStringLiteral("keep"));
        waitOrThrow(form.pickSong(MySrcType_e::MyId));
        QCOMPARE(form.song().audio.first().src, QStringLiteral("keep"));
        SongFormPickers_c::local() = [](SongSelectOptions_c) -> QCoro::Task<std::optional<QList<SongEntity_c>>> { co_return std::nullopt; };
        waitOrThrow(form.pickSong(MySrcType_e::Local));
        QCOMPARE(form.song().audio.first().src, QStringLiteral("keep"));
    }

    // ---- the Bilibili lookup -------------------------------------------------------------------

    void lookupVideo_data()
    {
        QTest::addColumn<QString>("bvid");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("name");     // expected name
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<int>("parts");
        const QString three = QStringLiteral("BV1tH4y1a7Q3");
        const QString one = QStringLiteral("BV1sJ411a7Xy");
        // A part number inside the video's range takes that part's title and length: "2" of 3
        // gives the second part's name and 30000 ms. Numbers out of range and text that is no
        // number ("4", "0", "-1", "x") fall back to the whole video, with its title and 90000 ms.
        QTest::addRow("3 parts, p=2") << three << "2" << "第二段 中音" << qint64(30000) << 3;
        QTest::addRow("3 parts, p=4") << three << "4" << "三段的歌曲合集" << qint64(90000) << 3;
        QTest::addRow("3 parts, p=x") << three << "x" << "三段的歌曲合集" << qint64(90000) << 3;
        QTest::addRow("3 parts, p=0") << three << "0" << "三段的歌曲合集" << qint64(90000) << 3;
        QTest::addRow("3 parts, p=-1") << three << "-1" << "三段的歌曲合集" << qint64(90000) << 3;
        // A video with one part has no second one to offer, so "2" and "x" both give the video's
        // own title.
        QTest::addRow("1 part, p=2") << one << "2" << "一段的歌曲" << qint64(30000) << 1;
        QTest::addRow("1 part, p=x") << one << "x" << "一段的歌曲" << qint64(30000) << 1;
    }
    void lookupVideo()
    {
        QFETCH(QString, bvid);
        QFETCH(QString, part);
        QFETCH(QString, name);
        QFETCH(qint64, duration);
        QFETCH(int, parts);
        SongFormSwitches_c::source() = [] { return switchesOf(true); };
        SongFormCtrl form;
        form.startAdd();
        // Types the id with a lower-case prefix and a space on both sides: mid(2) drops "BV" and "
        // bv" goes in front. The lookup has to write the plain "BV…" form back to the field and
        // the source.
        form.srcHolder()->setText(QStringLiteral(" bv") + bvid.mid(2) + u' ');
        form.pindexHolder()->setText(part);
        waitOrThrow(form.onleadBvidTap());
        QCOMPARE(form.srcHolder()->text(), bvid);
        QCOMPARE(form.song().audio.first().src, bvid);
        QCOMPARE(form.nameHolder()->text(), name);
        QCOMPARE(form.song().info.name, name);
        QCOMPARE(form.artistHolder()->text(), bvid.startsWith(QLatin1String("BV1sJ")) ? QStringLiteral("另一位UP主") : QStringLiteral("测试UP主"));
        // The length is kept in two places, in the song's info and in its source's info, and the
        // lookup has to fill both with the same value.
        QCOMPARE(form.song().info.duration, duration);
        QCOMPARE(form.song().audio.first().info.duration, duration);
        QVERIFY(*form.song().info.created_time > 1600000000000LL);   // ms, not s
        QCOMPARE(form.pindexHolder()->text(), part);                 // unchanged by the lookup
        QCOMPARE(form.song().audio.first().info.type, MySrcType_e::Bili);
        // The toast counts the parts of the video, not the songs taken over, so "3 parts, p=2"
        // still reports 3.
        QVERIFY(toasts().contains(QStringLiteral("该视频包含%1首歌曲").arg(parts)));
    }

    void lookupIds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");   // the value after the lookup
        QTest::addColumn<QString>("toast");   // the last toast
        const QString bvErr = QStringLiteral("请输入正确的bv号");
        // The AV number is converted to its BV id before the site answers. The value is therefore
        // rewritten even though the lookup then fails and the error toast appears.
        QTest::addRow("AV with spaces") << " AV170001 " << "BV17x411w7KC" << bvErr;   // unknown to the fake
        // The digits are joined across the space and the prefix goes to upper case, so "au 12 3"
        // becomes "AU123".
        QTest::addRow("au, lower case, split digits") << "au 12 3" << "AU123" << "";
        // When both kinds of id are in the text the video wins, even though the audio id stands
        // first.
        QTest::addRow("BV and AU") << "AU123 BV1sJ411a7Xy" << "BV1sJ411a7Xy" << "该视频包含1首歌曲";
        QTest::addRow("empty") << "" << "" << bvErr;
        QTest::addRow("no id") << "hello" << "hello" << bvErr;
        QTest::addRow("unknown AU") << "AU999" << "AU999" << bvErr;
    }
    void lookupIds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QFETCH(QString, toast);
        SongFormCtrl form;
        form.startAdd();
        // The kind has to be set by hand, because startAdd() begins with a local file while the
        // Bilibili switch is off.
        form.setSrcKind(int(MySrcType_e::Bili));
        form.srcHolder()->setText(typed);
        toasts().clear();
        waitOrThrow(form.onleadBvidTap());
        QCOMPARE(form.song().audio.first().src, value);
        // The row without an expected toast is the audio lookup. It must show neither the error
        // nor a count of parts, as an audio id has no parts to count.
        if (toast.isEmpty())
            QVERIFY(!toasts().contains(QStringLiteral("请输入正确的bv号")) && !toasts().join(u' ').contains(QStringLiteral("该视频包含")));
        else
            QVERIFY2(toasts().contains(toast), qPrintable(toasts().join(u' ')));
        if (value == QLatin1String("AU123")) {
            QCOMPARE(form.nameHolder()->text(), QStringLiteral("音频歌曲"));
            QCOMPARE(form.song().info.duration, 30000);                  // the site's seconds × 1000
            QCOMPARE(form.song().info.created_time, 1700000000000LL);
            QCOMPARE(form.song().audio.first().info.duration, 30000);
        }
    }

    void lookupFailures_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addRow("500") << int(FakeBiliFault::Status500);
        QTest::addRow("html") << int(FakeBiliFault::Html);
        QTest::addRow("data null") << int(FakeBiliFault::DataNull);
        QTest::addRow("wrong types") << int(FakeBiliFault::WrongTypes);
    }
    // Four kinds of unusable answer must look the same to the user: one error toast, the typed
    // name kept and the duration unset, so nothing half-read gets into the song.
    void lookupFailures()
    {
        QFETCH(int, fault);
        m_bili->setFault(QStringLiteral("/x/web-interface/view"), FakeBiliFault(fault));
        SongFormCtrl form;
        form.startAdd();
        form.setSrcKind(int(MySrcType_e::Bili));
        form.srcHolder()->setText(QStringLiteral("BV1tH4y1a7Q3"));
        form.nameHolder()->setText(QStringLiteral("typed"));
        waitOrThrow(form.onleadBvidTap());
        QVERIFY(toasts().contains(QStringLiteral("请输入正确的bv号")));
        QCOMPARE(form.nameHolder()->text(), QStringLiteral("typed"));
        QVERIFY(!form.song().info.duration);
    }

    void lookupsAnsweredInReverse()
    {
        // The first lookup's answer comes after the second's: only the second writes the form.
        m_bili->delayOf = [](const FakeRequest &r) {
            // Holds back the answer for the first id by 600 ms and lets the second through at
            // once, so the answers arrive in the opposite order of the requests.
            return r.query.queryItemValue(QStringLiteral("bvid")) == QLatin1String("BV1tH4y1a7Q3") ? 600ms : 0ms;
        };
        SongFormCtrl form;
        form.startAdd();
        form.setSrcKind(int(MySrcType_e::Bili));
        form.srcHolder()->setText(QStringLiteral("BV1tH4y1a7Q3"));
        // A QCoro task starts running when it is called, so the request for the first id is
        // already under way when the next line changes the text. Keeping the task lets the test
        // wait for it later.
        QCoro::Task<> first = form.onleadBvidTap();
        form.srcHolder()->setText(QStringLiteral("BV1sJ411a7Xy"));
        waitOrThrow(form.onleadBvidTap());
        // The late answer has to be in before the comparisons; without this wait they would pass
        // even if that answer overwrote the form afterwards.
        waitOrThrow(std::move(first));
        QCOMPARE(form.nameHolder()->text(), QStringLiteral("一段的歌曲"));
        QCOMPARE(form.song().info.duration, 30000);
    }

    // ---- the part picker -----------------------------------------------------------------------

    void partPicker_data()
    {
        QTest::addColumn<QString>("pindex");
        QTest::addColumn<int>("tap");           // the row tapped, -1 none
        QTest::addColumn<bool>("importInfo");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("part");      // the part number after
        QTest::addColumn<QString>("name");
        // Rows count from 0 and parts from 1: tapping row 2 selects the third part and writes "3".
        QTest::addRow("tap P3, import") << "1" << 2 << true << true << "3" << "第三段 高音";
        QTest::addRow("tap P2, no import") << "1" << 1 << false << true << "2" << "typed";
        // Nothing is tapped here. The picker itself selects the part whose number is already in
        // the form, and confirming then imports that part's info. With "x" in the next row there
        // is no such part, so confirming changes neither number nor name.
        QTest::addRow("wanted P2 kept") << "2" << -1 << true << true << "2" << "第二段 中音";
        QTest::addRow("nothing selected") << "x" << -1 << true << true << "x" << "typed";
        QTest::addRow("cancel") << "1" << 2 << true << false << "1" << "typed";
    }
    void partPicker()
    {
        QFETCH(QString, pindex);
        QFETCH(int, tap);
        QFETCH(bool, importInfo);
        QFETCH(bool, confirm);
        QFETCH(QString, part);
        QFETCH(QString, name);
        // Plays the user in the sheet: load the parts, tap a row if the data row asks for it, set
        // the import option, then confirm or cancel. The captured references stay valid because
        // showPartPicker() is awaited inside this function.
        SongFormPickers_c::partSheet() = [&](BiliPartPickCtrl *pick) -> QCoro::Task<> {
            auto step1 = pick->load();
            co_await std::move(step1);
            CO_CHECK((pick->store()->count()) == (3));
            if (tap >= 0)
                pick->tapPart(tap);
            pick->setImportInfo(importInfo);
            if (confirm)
                pick->confirm();
            else
                pick->cancel();
        };
        SongFormCtrl form;
        form.startAdd();
        form.setSrcKind(int(MySrcType_e::Bili));
        form.srcHolder()->setText(QStringLiteral("bv1tH4y1a7Q3"));
        form.pindexHolder()->setText(pindex);
        form.nameHolder()->setText(QStringLiteral("typed"));
        waitOrThrow(form.showPartPicker());
        // The id is corrected to its proper form when the picker opens, so this also holds for the
        // cancelled row, where part and name stay as they were.
        QCOMPARE(form.song().audio.first().src, QStringLiteral("BV1tH4y1a7Q3"));
        QCOMPARE(form.pindexHolder()->text(), part);
        QCOMPARE(form.song().audio.first().info.addInfos.value(0), part);
        QCOMPARE(form.nameHolder()->text(), name);
        // The artist comes along with the name when info is imported, so it is checked in just the
        // rows where the name changed.
        if (name != QLatin1String("typed"))
            QCOMPARE(form.artistHolder()->text(), QStringLiteral("测试UP主"));
    }

    void partPickerFailedLoad()
    {
        m_bili->setFault(QStringLiteral("/x/web-interface/view"), FakeBiliFault::Status500);
        bool loaded = false;
        SongFormPickers_c::partSheet() = [&](BiliPartPickCtrl *pick) -> QCoro::Task<> {
            auto step2 = pick->load();
            co_await std::move(step2);
            // After the failed load the list must be truly empty and not left full of loading
            // placeholders. The flag is read outside the coroutine, where QVERIFY can end the
            // test, and it also proves that the sheet was opened.
            loaded = pick->store()->count() == 0 && !pick->store()->isAllShimmer();
            // Confirming with no part loaded is allowed and must change neither the part number
            // nor the name.
            pick->confirm();
        };
        SongFormCtrl form;
        form.startAdd();
        form.setSrcKind(int(MySrcType_e::Bili));
        form.srcHolder()->setText(QStringLiteral("BV1tH4y1a7Q3"));
        form.pindexHolder()->setText(QStringLiteral("2"));
        form.nameHolder()->setText(QStringLiteral("typed"));
        waitOrThrow(form.showPartPicker());
        QVERIFY(loaded);
        QCOMPARE(form.pindexHolder()->text(), QStringLiteral("2"));
        QCOMPARE(form.nameHolder()->text(), QStringLiteral("typed"));
        // No video id: the picker does not open.
        form.srcHolder()->setText(QStringLiteral("AU123"));
        // An audio id is valid for the lookup but has no video parts, so the form stops with its
        // own message, which differs from the lookup's.
        waitOrThrow(form.showPartPicker());
        QCOMPARE(toasts().last(), QStringLiteral("请输入正确的AV号或BV号"));
    }

    // ---- the playlist form ---------------------------------------------------------------------

    void playlistChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("depict");
        QTest::addColumn<int>("access");
        QTest::addColumn<QString>("passwd");
        QTest::addColumn<QString>("toast");   // "" passes
        const QString nameErr = QStringLiteral("歌单名称 不符合要求, 限制1 ~ 50个字符");
        const QString depictErr = QStringLiteral("歌单描述 不符合要求, 限制255个字符内");
        const QString pwErr = QStringLiteral("歌单 访问密码 不符合要求, 限制4 ~ 10个字符，仅允许数字、字母");
        // These limits count UTF-16 units as well: 48 letters plus a two-unit emoji make 50 and
        // pass, one letter more makes 51 and fails. The description rows do the same at 255 and
        // 256.
        QTest::addRow("name 50") << unitsWithEmoji(50) << "" << 200 << "" << "";
        QTest::addRow("name 51") << unitsWithEmoji(51) << "" << 200 << "" << nameErr;
        QTest::addRow("name empty") << "" << "" << 200 << "" << nameErr;
        QTest::addRow("depict 255") << "n" << unitsWithEmoji(255) << 200 << "" << "";
        QTest::addRow("depict 256") << "n" << unitsWithEmoji(256) << 200 << "" << depictErr;
        // Access 100 is the value that needs a password, and the check runs for it alone. The last
        // two rows give unusable passwords with 200 (public) and 0 (private), and both pass.
        QTest::addRow("passwd 3") << "n" << "" << 100 << "abc" << pwErr;
        QTest::addRow("passwd 4") << "n" << "" << 100 << "ab1C" << "";
        QTest::addRow("passwd 10") << "n" << "" << 100 << "abcde12345" << "";
        QTest::addRow("passwd 11") << "n" << "" << 100 << "abcde123456" << pwErr;
        // Four characters, so the length is fine; the row fails because of the character that is
        // neither an ASCII letter nor a digit.
        QTest::addRow("passwd abc中") << "n" << "" << 100 << "abc中" << pwErr;
        QTest::addRow("public ignores it") << "n" << "" << 200 << "abc中" << "";
        QTest::addRow("private ignores it") << "n" << "" << 0 << "x" << "";
    }
    void playlistChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, depict);
        QFETCH(int, access);
        QFETCH(QString, passwd);
        QFETCH(QString, toast);
        PlaylistEntity_c given = SongListRun::record(pl::listA, 7, QStringLiteral("A"));
        // An old password on the record shows later whether an ignored one was left alone or
        // overwritten.
        given.passwd = QStringLiteral("old1");
        PlaylistFormCtrl form;
        form.startEdit(QVariant::fromValue(given));
        form.nameHolder()->setText(name);
        form.depictHolder()->setText(depict);
        form.setAccess(access);
        form.passwdHolder()->setText(passwd);
        // validate() returns the message instead of showing it, and an empty string means the form
        // may be sent.
        QCOMPARE(form.validate(), toast);
        if (toast.isEmpty())
            QCOMPARE(form.playlist().passwd, access == 100 ? passwd : QStringLiteral("old1"));
    }

    void playlistAddLocal()
    {
        PlaylistFormCtrl form;
        // The argument decides where the list goes: 3 gives a local form, while an invalid
        // QVariant or 1 gives one that asks the playlist service first, as the tests below use
        // them.
        form.startAdd(3);
        QVERIFY(form.isLocal());
        QCOMPARE(form.title(), QStringLiteral("创建本地歌单"));
        form.nameHolder()->setText(QStringLiteral("本地一"));
        form.setAccess(0);
        QVERIFY(waitOrThrow(form.submitTask()));
        QCOMPARE(form.result(), QVariant(true));
        const QList<PlaylistEntity_c> &lists = m_run.queue->lists_local();
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first().name, QStringLiteral("本地一"));
        // The form was set to 0, yet the stored list has 200: a local list does not take over the
        // chosen access. The fallback from the online form ends with the same value.
        QCOMPARE(lists.first().access, 200);
        QCOMPARE(lists.first().type, 101);
    }

    void playlistFiftyFirstRefused()
    {
        // Fills the store up to its limit of 50 local lists, so the form's own list would be
        // number 51.
        for (int i = 0; i < 50; ++i)
            m_run.makeLocal(QStringLiteral("L%1").arg(i));
        PlaylistFormCtrl form;
        form.startAdd(3);
        form.nameHolder()->setText(QStringLiteral("第51个"));
        QVERIFY(!waitOrThrow(form.submitTask()));
        // The result stays invalid, so whoever opened the form can tell a refusal from a creation,
        // which gives true.
        QVERIFY(!form.result().isValid());
        QCOMPARE(toasts().last(), QStringLiteral("创建失败，已有50个本地歌单"));
        QCOMPARE(m_run.queue->lists_local().size(), 50);
    }

    void playlistAddOnline()
    {
        PlaylistFormCtrl form;
        form.startAdd(QVariant());
        QVERIFY(!form.isLocal());
        QCOMPARE(form.title(), QStringLiteral("创建歌单"));
        form.nameHolder()->setText(QStringLiteral("网上的"));
        form.setAccess(100);
        form.passwdHolder()->setText(QStringLiteral("pw1234"));
        QVERIFY(waitOrThrow(form.submitTask()));
        QStringList mine;
        // The test does not reload the user's lists itself, so the new one has to be among them by
        // the time submitTask() has finished. Name and access are joined, "网上的/100", to be checked
        // together.
        for (const PlaylistEntity_c &p : m_run.queue->userLists()->lists_my())
            mine << p.name + u'/' + QString::number(p.access);
        QVERIFY2(mine.contains(QStringLiteral("网上的/100")), qPrintable(mine.join(u',')));
    }

    void playlistUnreachableFallsBack_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addRow("confirmed") << true;
        QTest::addRow("cancelled") << false;
    }
    void playlistUnreachableFallsBack()
    {
        QFETCH(bool, confirm);
        int dialogs = 0;
        // The form hands the dialog a function that creates the list locally. Confirming runs it
        // and its result becomes the result of submitTask(); cancelling returns false without
        // calling it, so no local list may appear.
        PlaylistFormCtrl::fallbackDialog() = [&](std::function<QCoro::Task<bool>()> createLocal) -> QCoro::Task<bool> {
            ++dialogs;
            if (!confirm)
                co_return false;
            auto step3 = createLocal();
            co_return co_await std::move(step3);
        };
        // No readable answer: an error status (a refused connection reads the same).
        m_run.svc->on("POST", QStringLiteral("/api/playlist/add/create/list"), FakeReply::text("busy", "text/plain", 502));
        // Started as an online form: the local list that appears after confirming comes from the
        // fallback alone.
        PlaylistFormCtrl form;
        form.startAdd(1);
        form.nameHolder()->setText(QStringLiteral("离线"));
        form.setAccess(0);
        QCOMPARE(waitOrThrow(form.submitTask()), confirm);
        // Asked exactly once in both rows, so the failed request leads to one question and not to
        // a repeated one.
        QCOMPARE(dialogs, 1);
        QCOMPARE(m_run.queue->lists_local().size(), confirm ? 1 : 0);
        if (confirm) {
            QCOMPARE(m_run.queue->lists_local().first().access, 200);
            QCOMPARE(form.result(), QVariant(true));
        }
    }

    void playlistServiceRefusalNoDialog_data()
    {
        QTest::addColumn<int>("code");
        QTest::addRow("4010") << 4010;
        QTest::addRow("4011") << 4011;
        QTest::addRow("5000") << 5000;
    }
    // The counterpart to the unreachable service: a readable answer with an error code is a
    // decision of the service. The form must then fail without offering a local list, since
    // creating one would get round the refusal.
    void playlistServiceRefusalNoDialog()
    {
        QFETCH(int, code);
        int dialogs = 0;
        PlaylistFormCtrl::fallbackDialog() = [&](std::function<QCoro::Task<bool>()>) -> QCoro::Task<bool> {
            ++dialogs;
            co_return false;
        };
        m_run.svc->on("POST", QStringLiteral("/api/playlist/add/create/list"), FakeReply::envelope(code, nlohmann::ordered_json(), QStringLiteral("refused")));
        PlaylistFormCtrl form;
        form.startAdd(1);
        form.nameHolder()->setText(QStringLiteral("被拒"));
        QVERIFY(!waitOrThrow(form.submitTask()));
        QCOMPARE(dialogs, 0);
        QCOMPARE(m_run.queue->lists_local().size(), 0);
    }

    void playlistEdit()
    {
        PlaylistEntity_c local = m_run.makeLocal(QStringLiteral("旧名"));
        PlaylistFormCtrl form;
        form.startEdit(QVariant::fromValue(local));
        QVERIFY(form.isLocal());
        QCOMPARE(form.title(), QStringLiteral("修改本地歌单信息"));
        form.nameHolder()->setText(QStringLiteral("新名"));
        QVERIFY(waitOrThrow(form.submitTask()));
        // An edit returns the changed record as its result, where a creation returns true. The
        // caller's own record keeps the old name, because the form works on a copy.
        QCOMPARE(form.result().value<PlaylistEntity_c>().name, QStringLiteral("新名"));
        QCOMPARE(local.name, QStringLiteral("旧名"));   // the caller's record untouched
        // Fetches the local lists again before the last check, so it looks at what was stored and
        // not at a copy changed in memory.
        waitOrThrow(m_run.queue->localDB_getList());
        QCOMPARE(m_run.queue->lists_local().first().name, QStringLiteral("新名"));
    }

    // ---- the Bilibili imports ------------------------------------------------------------------

    void importMapping()
    {
        BiliVideoInfoEntity_c v;
        v.bvid = QStringLiteral("BV1tH4y1a7Q3");
        v.title = QStringLiteral("视频");
        v.own = QStringLiteral("作者");
        v.cover = biliCover(QStringLiteral("http://127.0.0.1/v.jpg"));
        v.duration = 90000;
        v.created_time = 1700000000000;
        v.attr = 0;
        // The first part has no cover of its own and the second has one. This difference shows,
        // flow by flow, whether a missing part cover is replaced by the video's.
        BiliVideoInfoPagesItem_c p1{.duration = 30000, .cover = biliCover(QString(), false), .part = QStringLiteral("一"), .page = 1};
        BiliVideoInfoPagesItem_c p2{.duration = 40000, .cover = biliCover(QStringLiteral("http://127.0.0.1/p2.jpg")), .part = QStringLiteral("二"), .page = 2};
        v.pages = {p1, p2};
        // Same video, but with another author and creation time, so the result tells which of the
        // two records a flow took them from.
        BiliVideoInfoEntity_c looked = v;
        looked.own = QStringLiteral("查到的作者");
        looked.created_time = 1600000000000;
        // QCOMPARE returns from this lambda only, so after a mismatch the calls below still run;
        // the test counts as failed all the same.
        const auto check = [](const SongEntity_c &s, const QString &name, const QString &artist, const QString &cover, qint64 duration,
                              const QString &part, qint64 created) {
            QCOMPARE(s.type, 200);
            QCOMPARE(s.name, name);
            QCOMPARE(s.info.name, name);
            QCOMPARE(s.artist, artist);
            QCOMPARE(s.info.artist, artist);
            QCOMPARE(s.icon.src, cover);
            QCOMPARE(s.info.album, QString());
            QCOMPARE(s.info.listen_num, 0);
            QCOMPARE(s.info.duration, duration);
            QCOMPARE(s.info.created_time, created);
            QCOMPARE(s.audio.size(), 1);
            QCOMPARE(s.audio.first().src, QStringLiteral("BV1tH4y1a7Q3"));
            QCOMPARE(s.audio.first().info.type, MySrcType_e::Bili);
            QCOMPARE(s.audio.first().info.size, -1);
            QCOMPARE(s.audio.first().info.duration, duration);
            QCOMPARE(s.audio.first().info.addInfos.value(0), part);
            QVERIFY(s.video.isEmpty());
        };
        // With a looked-up record passed in, author and creation time come from it
        // (1600000000000), while title, cover and length come from the list entry of the second
        // part.
        check(BiliImportSong_c::songOf(BiliImportFlow_e::OneVideo, v.getList().at(1), &looked), "二", "查到的作者", "http://127.0.0.1/p2.jpg",
              40000, "2", 1600000000000);
        check(BiliImportSong_c::songOf(BiliImportFlow_e::SeveralVideos, v, nullptr, &p2), "二", "作者", "http://127.0.0.1/p2.jpg", 40000,
              "2", 1700000000000);
        // The first part has no cover, so this flow uses the video's, v.jpg. The row before it
        // shows a part with a cover keeping its own.
        check(BiliImportSong_c::songOf(BiliImportFlow_e::SeveralVideos, v, nullptr, &p1), "一", "作者", "http://127.0.0.1/v.jpg", 30000,
              "1", 1700000000000);
        // The favourites flow takes title and length from the first part, 30000 ms, but leaves the
        // missing cover empty instead of using the video's.
        check(BiliImportSong_c::songOf(BiliImportFlow_e::StarFolder, v), "一", "作者", "", 30000, "1", 1700000000000);
        // The uploader flow describes the whole video, with its own title and 90000 ms, and still
        // points at part "1".
        check(BiliImportSong_c::songOf(BiliImportFlow_e::Uploader, v), "视频", "作者", "http://127.0.0.1/v.jpg", 90000, "1",
              1700000000000);
    }

    // Each song goes in at the front, last in first; with dedup a source the list already held or
    // an earlier song of the batch brought is skipped; every copy gets a sid of its own.
    void insertEachDedup_data()
    {
        QTest::addColumn<bool>("dedup");
        QTest::addColumn<QStringList>("sources");
        // Traced: the list holds a1, b1 and the batch is c1, a1, c1, a2. c1 goes to the front; a1
        // is already held and the second c1 came with the batch, so both are skipped; a2 goes to
        // the front. That leaves a2, c1, a1, b1.
        QTest::addRow("dedup") << true << QStringList{"BVa#2", "BVc#1", "BVa#1", "BVb#1"};
        QTest::addRow("no dedup") << false << QStringList{"BVa#2", "BVc#1", "BVa#1", "BVc#1", "BVa#1", "BVb#1"};
    }
    void insertEachDedup()
    {
        QFETCH(bool, dedup);
        QFETCH(QStringList, sources);
        // Makes a song through the favourites flow, which turns the page into the source's part
        // number. Two songs with the same id and different pages therefore count as different
        // sources.
        const auto song = [](const QString &bvid, qint64 page) {
            BiliVideoInfoEntity_c e;
            e.bvid = bvid;
            e.pages = {BiliVideoInfoPagesItem_c{.part = bvid, .page = page}};
            return BiliImportSong_c::songOf(BiliImportFlow_e::StarFolder, e);
        };
        QList<SongEntity_c> held{song(QStringLiteral("BVa"), 1), song(QStringLiteral("BVb"), 1)};
        held[0].sid = 1;
        held[1].sid = 2;
        Target target(held);
        const QList<SongEntity_c> songs{song(QStringLiteral("BVc"), 1), song(QStringLiteral("BVa"), 1), song(QStringLiteral("BVc"), 1),
                                        song(QStringLiteral("BVa"), 2)};
        // The return value is the number of songs added, so the two held ones are taken off: 4 - 2
        // = 2 with dedup and 6 - 2 = 4 without.
        QCOMPARE(BiliImport_c::insertEach(&target.store, songs, dedup), sources.size() - 2);
        QCOMPARE(target.sources(), sources);
        QVERIFY(target.store.isEditing());
        // A set drops repeated ids, so its size matches the number of songs only if no two share
        // one, not even two copies of the same source.
        QSet<qint64> sids;
        for (const SongEntity_c &s : target.store.list())
            sids.insert(s.sid);
        QCOMPARE(sids.size(), sources.size());
    }

    void importOneVideo_data()
    {
        QTest::addColumn<bool>("dedup");
        QTest::addColumn<int>("added");
        // The sheet has 8 rows: 3 parts of the video and 5 season episodes. One episode is the
        // video itself, which is the same source as its part 1, so dedup adds 7.
        QTest::addRow("dedup") << true << 7;
        QTest::addRow("no dedup") << false << 8;
    }
    void importOneVideo()
    {
        QFETCH(bool, dedup);
        QFETCH(int, added);
        m_bili->videos[0].seasonEpisodes = 5;
        m_bili->videos[0].seasonHoldsItself = true;
        FakeImportUi ui;
        int rows = -1;
        ui.onVideos = [&](BiliVideosImportCtrl *s) -> QCoro::Task<> {
            // The text has an AV number inside a link and a BV id in lower case. The BV id wins,
            // and the field is rewritten to it alone, which the check below confirms.
            s->input()->setText(QStringLiteral("看这个 https://b23/video/av1001 bv1tH4y1a7Q3"));
            auto step4 = s->lookupTask();
            co_await std::move(step4);
            rows = s->entries()->count();
            // Rows start out ticked after a lookup, so importing without touching them takes the
            // whole list.
            CO_CHECK((s->entries()->checkedCount()) == (rows));
            CO_CHECK((s->input()->text()) == (QStringLiteral("BV1tH4y1a7Q3")));
            s->setDedup(dedup);
            s->importTicked();
        };
        Target target({testSong(1)});
        // autoSave() runs the import and then saves the list through the store's callback. The
        // import opens the sheet by way of FakeImportUi, so the script above runs inside this
        // call.
        QVERIFY(waitOrThrow(SongBottomSheet::autoSave(&target.store, [&] { return BiliImportRows_c::menuEvent_leadBiliVideos(&target.store); })));
        QCOMPARE(rows, 8);
        QCOMPARE(target.store.count(), 1 + added);
        // One save for the whole batch, not one per added song.
        QCOMPARE(target.saves, 1);
        // From the last ticked row to the first, each at the front: with dedup the season's row of
        // the video itself goes in first and its part 1 row is then skipped.
        QCOMPARE(target.sources().mid(0, 3), dedup ? (QStringList{"BV1tH4y1a7Q3#2", "BV1tH4y1a7Q3#3", "BV1tH4y1a7Q3#1"})
                                                   : (QStringList{"BV1tH4y1a7Q3#1", "BV1tH4y1a7Q3#2", "BV1tH4y1a7Q3#3"}));
        // The import's own toast; the season's unknown episodes may answer with theirs after it.
        const QString said = (dedup ? QStringLiteral("[去重]") : QString()) + QStringLiteral("成功添加%1首").arg(added);
        QVERIFY2(toasts().contains(said), qPrintable(toasts().join(u" | ")));
    }

    // Two failed lookups in one open sheet, first a text without an id and then an answer of the
    // wrong shape. Importing afterwards must report false, and with nothing changed the list must
    // be neither saved nor left in editing state.
    void importOneVideoBadInput()
    {
        FakeImportUi ui;
        ui.onVideos = [&](BiliVideosImportCtrl *s) -> QCoro::Task<> {
            s->input()->setText(QStringLiteral("no id"));
            auto step5 = s->lookupTask();
            co_await std::move(step5);
            CO_CHECK((toasts().last()) == (QStringLiteral("请输入正确的AV号或BV号")));
            m_bili->setFault(QStringLiteral("/x/web-interface/view"), FakeBiliFault::WrongTypes);
            s->input()->setText(QStringLiteral("BV1tH4y1a7Q3"));
            auto step6 = s->lookupTask();
            co_await std::move(step6);
            CO_CHECK((s->entries()->count()) == (0));
            CO_CHECK(!s->entries()->isAllShimmer());
            CO_CHECK(!s->importTicked());
        };
        Target target({testSong(1)});
        QVERIFY(!waitOrThrow(SongBottomSheet::autoSave(&target.store, [&] { return BiliImportRows_c::menuEvent_leadBiliVideos(&target.store); })));
        QCOMPARE(target.store.count(), 1);
        QCOMPARE(target.saves, 0);
        QVERIFY(!target.store.isEditing());
    }

    void multiIds()
    {
        // One id is taken per line. The second line has an AV number first, yet its BV id is used;
        // the third has none and gives no entry. The mixed line endings, \r\n and \n, must both
        // split the text.
        QCOMPARE(BiliMultiImportCtrl::idsOf(QStringLiteral("x BV1tH4y1a7Q3 y\r\nav170001 then BV1sJ411a7Xy\nnothing here")),
                 (QStringList{"BV1tH4y1a7Q3", "BV1sJ411a7Xy"}));
    }

    void importMulti()
    {
        BiliMultiImportCtrl::parseDelay = 0ms;
        BiliMultiImportCtrl::pause = 0ms;
        FakeImportUi ui;
        ui.text = QStringLiteral("BV1dB4y1k7Zq\nBV1tH4y1a7Q3\nBV1dB4y1k7Zq\n");
        ui.onMulti = [&](BiliMultiImportCtrl *s) -> QCoro::Task<> {
            auto step7 = s->startTask();
            co_await std::move(step7);
            CO_CHECK((s->state()) == (BiliMultiImportCtrl::State_e::Stop));
            // After the lookup each entry starts with its first part chosen, one inner list per
            // line of the text.
            CO_CHECK((s->chosen()) == ((QList<QList<qint64>>{{1}, {1}, {1}})));
            s->setChosen(1, {3, 1});   // the three-part video: parts 3 then 1
            s->setChosen(2, {});       // nothing ticked: the first part
            CO_CHECK((s->mainLine(1)) == (QStringLiteral("三段的歌曲合集 - 测试UP主")));
            CO_CHECK((s->chosenLine(1)) == (QStringLiteral("[3, 1]")));
            CO_CHECK((s->countTag(1)) == (QStringLiteral("2/3")));
            CO_CHECK(s->importChosen());
        };
        Target target;
        QVERIFY(waitOrThrow(SongBottomSheet::autoSave(&target.store, [&] { return BiliImportRows_c::showLeadMultiBiliSong(&target.store); })));
        // Line order, each with its parts in the chosen order; the same id on lines 1 and 3 kept once,
        // at the later line's place.
        QCOMPARE(target.sources(), (QStringList{"BV1tH4y1a7Q3#3", "BV1tH4y1a7Q3#1", "BV1dB4y1k7Zq#1"}));
        QCOMPARE(toasts().last(), QStringLiteral("[去重]成功添加3首歌曲"));
        QCOMPARE(target.store.list().first().info.created_time, 1700000000000);
    }

    void multiPauseAndResume()
    {
        BiliMultiImportCtrl::parseDelay = 0ms;
        BiliMultiImportCtrl::pause = 0ms;
        // Delays each answer by 300 ms, so the toggles below fall into a running fetch and not
        // after it.
        m_bili->delayOf = [](const FakeRequest &) { return 300ms; };
        Target target;
        BiliMultiImportCtrl s(&target.store, QStringLiteral("BV1tH4y1a7Q3\nBV1sJ411a7Xy\nBV1dB4y1k7Zq"));
        QCoro::Task<> started = s.startTask();
        // Runs the event loop until the pass has begun its first entry; pausing before that would
        // test a different state.
        QVERIFY(QTest::qWaitFor([&] { return s.currentIndex() == 0; }, 5000));
        s.toggle();   // " 暂停 " during the first fetch
        QCOMPARE(s.state(), BiliMultiImportCtrl::State_e::ShouldToStop);
        s.toggle();   // " 继续 " before the pass reached its next entry: the same pass goes on
        QCOMPARE(s.state(), BiliMultiImportCtrl::State_e::Loading);
        waitOrThrow(std::move(started));
        // Still one pass: pausing and resuming before the next entry must not start a second one
        // beside the first, which would fetch entries twice. The request count below checks the
        // same from the side of the fake.
        QCOMPARE(s.passes(), 1);
        int views = 0;
        for (const FakeBili::Seen &seen : m_bili->seen)
            views += seen.request.path == QLatin1String("/x/web-interface/view");
        QCOMPARE(views, 3);   // no entry fetched twice
        QCOMPARE(s.chosen(), (QList<QList<qint64>>{{1}, {1}, {1}}));
        // A pause lets the running fetch finish; " 继续 " from Stop fetches only what is left.
        BiliMultiImportCtrl t(&target.store, QStringLiteral("BV1tH4y1a7Q3\nBV1sJ411a7Xy"));
        // Here the pause is left to take effect: the first entry's fetch finishes and gives {1},
        // the second stays {} and the state becomes Stop.
        QCoro::Task<> second = t.startTask();
        QVERIFY(QTest::qWaitFor([&] { return t.currentIndex() == 0; }, 5000));
        t.toggle();
        waitOrThrow(std::move(second));
        QCOMPARE(t.state(), BiliMultiImportCtrl::State_e::Stop);
        QCOMPARE(t.chosen(), (QList<QList<qint64>>{{1}, {}}));
        t.toggle();
        // Resuming from Stop starts a new pass whose task is not handed out by toggle(), so the
        // test waits for the loading state to end instead.
        QVERIFY(QTest::qWaitFor([&] { return !t.loading(); }, 5000));
        QCOMPARE(t.chosen(), (QList<QList<qint64>>{{1}, {1}}));
        QCOMPARE(t.passes(), 2);
    }

    void starIds_data()
    {
        QTest::addColumn<bool>("userMode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addRow("ml12345") << false << "ml12345" << "12345";
        QTest::addRow("12345") << false << "12345" << "12345";
        // The first number in the text is used and the rest is dropped, so "uid: 678 and 9"
        // becomes "678" in the field.
        QTest::addRow("uid: 678 and 9") << true << "uid: 678 and 9" << "678";
    }
    void starIds()
    {
        QFETCH(bool, userMode);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        FakeImportUi ui;
        QStringList opened;
        // Records the number of rows per opened video sheet. A folder lookup opens the sheet
        // directly, so exactly one entry is expected; in user mode the lookup fills the list of
        // folders instead.
        ui.onVideoSheet = [&](BiliVideoSheetCtrl *v) -> QCoro::Task<> {
            auto step8 = v->load();
            co_await std::move(step8);
            opened << QString::number(v->entries()->count());
        };
        Target target;
        BiliStarImportCtrl star(&target.store);
        star.setUserMode(userMode);
        star.input()->setText(typed);
        waitOrThrow(star.lookupTask());
        QCOMPARE(star.input()->text(), written);
        if (userMode)
            QVERIFY(star.folders()->count() > 0);
        else
            QCOMPARE(opened, QStringList{QString::number(m_bili->favMediaCount)});
    }

    void starInvalid_data()
    {
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("toast");
        // Ten videos, two of them marked invalid: ignoring those leaves 10 - 2 = 8. The toast's
        // prefix names the options that were on, so it differs between the rows, too.
        QTest::addRow("ignored") << true << 8 << "[忽略失效|去重]成功添加8首歌曲";
        QTest::addRow("kept") << false << 10 << "[去重]成功添加10首歌曲";
    }
    void starInvalid()
    {
        QFETCH(bool, ignore);
        QFETCH(int, added);
        QFETCH(QString, toast);
        m_bili->favMediaCount = 10;
        m_bili->favInvalid = {2, 7};
        FakeImportUi ui;
        // The lookup in this outer sheet opens the inner video sheet and waits for it, so the
        // import in the script below happens before this one ends. Its success reaches autoSave(),
        // which returns true.
        ui.onStar = [&](BiliStarImportCtrl *s) -> QCoro::Task<> {
            s->setUserMode(false);
            s->input()->setText(QStringLiteral("ml55"));
            auto step9 = s->lookupTask();
            co_await std::move(step9);
        };
        ui.onVideoSheet = [&](BiliVideoSheetCtrl *v) -> QCoro::Task<> {
            auto step10 = v->load();
            co_await std::move(step10);
            v->setIgnoreInvalid(ignore);
            v->importTicked();
        };
        Target target;
        QVERIFY(waitOrThrow(SongBottomSheet::autoSave(&target.store, [&] { return BiliImportRows_c::menuEvent_leadBiliStar(&target.store); })));
        QCOMPARE(target.store.count(), added);
        QCOMPARE(toasts().last(), toast);
        QCOMPARE(target.saves, 1);
    }

    void starSheetClosedStopsReading()
    {
        // A folder that claims 100 million videos and has them: only closing the sheet ends it.
        MyBiliPlugin_c::pageWaitShort = 20ms;
        // Restores the zero wait on each way out of the function, including the early return of a
        // failed QVERIFY; otherwise the tests after it would run with the longer wait.
        const auto restore = qScopeGuard([] { MyBiliPlugin_c::pageWaitShort = 0ms; });
        m_bili->favMediaCount = 100'000'000;
        // Counts the requests for folder pages that reached the fake, which shows from outside
        // whether the reading still goes on.
        const auto pagesAsked = [this] { return m_bili->api().requestsTo(QStringLiteral("/x/v3/fav/resource/list")).size(); };
        FakeImportUi ui;
        bool sawPages = false;
        // The script does not call load(): the pages are read while the sheet is open anyway. It
        // waits for three of them, at most 500 times 20 ms, so a reading that does not start ends
        // the test after about ten seconds instead of hanging it.
        ui.onVideoSheet = [&](BiliVideoSheetCtrl *) -> QCoro::Task<> {
            // Open while a few pages arrive, then closed.
            for (int i = 0; i < 500 && pagesAsked() < 3; ++i)
                co_await QCoro::sleepFor(20ms);
            sawPages = pagesAsked() >= 3;
        };
        Target target;
        BiliStarImportCtrl star(&target.store);
        star.setUserMode(false);
        star.input()->setText(QStringLiteral("ml900"));
        waitOrThrow(star.lookupTask());
        QVERIFY(sawPages);
        const qsizetype atClose = pagesAsked();
        QTest::qWait(1000);   // fifty page waits
        // One more request is allowed, as it may have been on its way when the sheet closed. With
        // a 20 ms wait between pages, a reading that went on would show many more after a second.
        QVERIFY2(pagesAsked() <= atClose + 1, qPrintable(QStringLiteral("%1 pages asked after the sheet closed").arg(pagesAsked() - atClose)));
        QVERIFY(!toasts().contains(QStringLiteral("拉取失败")));
        QCOMPARE(target.store.count(), 0);
    }

    void upCollections_data()
    {
        QTest::addColumn<int>("fault");      // on the collection list; None: answers
        QTest::addColumn<int>("seasons");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("toast");
        // Two seasons and one series make three rows. They replace the row put in before the
        // lookup, and in the next row an answer with no collections must empty the list as well.
        QTest::addRow("three") << int(FakeBiliFault::None) << 2 << 3 << "";
        QTest::addRow("none") << int(FakeBiliFault::None) << 0 << 0 << "";
        QTest::addRow("failing") << int(FakeBiliFault::Status500) << 2 << 1 << "加载失败";
        QTest::addRow("garbage") << int(FakeBiliFault::Html) << 2 << 1 << "加载失败";
    }
    void upCollections()
    {
        QFETCH(int, fault);
        QFETCH(int, seasons);
        QFETCH(int, rows);
        QFETCH(QString, toast);
        m_bili->upSeasons = seasons;
        m_bili->upSeries = seasons > 0 ? 1 : 0;
        m_bili->setFault(QStringLiteral("/x/polymer/space/seasons_series_list"), FakeBiliFault(fault));
        Target target;
        BiliUpImportCtrl up(&target.store);
        up.setFoldersTab(true);
        // Stands for the result of an earlier lookup. The two failing rows expect a count of 1:
        // this row must survive an error, not be cleared or be covered by placeholders.
        up.collections()->update_list({BiliUpFolderEntity_c{.id = 1, .name = QStringLiteral("earlier row")}});
        toasts().clear();
        up.input()->setText(QStringLiteral("uid 42"));
        waitOrThrow(up.lookupTask());
        QCOMPARE(up.collections()->count(), rows);   // a failure keeps the earlier rows
        QVERIFY(!up.collections()->isAllShimmer());
        QCOMPARE(toasts().contains(QStringLiteral("加载失败")), !toast.isEmpty());
    }

    void upRowImportKeepsOuterSheet()
    {
        // Importing from a collection row: the outer sheet stays, its result is false, and the
        // add-music sheet still saves the list it changed.
        FakeImportUi ui;
        ui.onUp = [&](BiliUpImportCtrl *s) -> QCoro::Task<> {
            s->setFoldersTab(true);
            s->input()->setText(QStringLiteral("42"));
            auto step11 = s->lookupTask();
            co_await std::move(step11);
            // Created after the lookup and right before the row is opened, so it counts close
            // requests that come from the import out of that row and no others.
            QSignalSpy closing(s, &BiliUpImportCtrl::closeRequested);
            auto step12 = s->openRowTask(1);
            co_await std::move(step12);
            CO_CHECK((closing.count()) == (0));
        };
        ui.onVideoSheet = [&](BiliVideoSheetCtrl *v) -> QCoro::Task<> {
            auto step13 = v->load();
            co_await std::move(step13);
            CO_CHECK((v->entries()->count()) == (5));
            v->importTicked();
        };
        Target target;
        // The result is false because the outer sheet did not finish with an import of its own.
        // The one save checked below shows that autoSave() goes by the changed list and not by
        // this result alone.
        QVERIFY(!waitOrThrow(SongBottomSheet::autoSave(&target.store, [&] { return BiliImportRows_c::showLeadBiliUpVideos(&target.store); })));
        QCOMPARE(target.store.count(), 5);
        QCOMPARE(target.saves, 1);
        QCOMPARE(toasts().last(), QStringLiteral("[去重]成功添加5首歌曲"));
    }

    void upUploadsFailing()
    {
        m_bili->setFault(QStringLiteral("/x/space/wbi/arc/search"), FakeBiliFault::DataNull);
        FakeImportUi ui;
        bool empty = false;
        ui.onUp = [&](BiliUpImportCtrl *s) -> QCoro::Task<> {
            s->input()->setText(QStringLiteral("42"));
            auto step14 = s->lookupTask();
            co_await std::move(step14);
        };
        ui.onVideoSheet = [&](BiliVideoSheetCtrl *v) -> QCoro::Task<> {
            auto step15 = v->load();
            co_await std::move(step15);
            // A failed load must leave an empty list without loading placeholders. The import
            // after it then has nothing ticked to add, so the target keeps its one song and is not
            // saved.
            empty = v->entries()->count() == 0 && !v->entries()->isAllShimmer();
            v->importTicked();
        };
        Target target({testSong(1)});
        QVERIFY(!waitOrThrow(SongBottomSheet::autoSave(&target.store, [&] { return BiliImportRows_c::showLeadBiliUpVideos(&target.store); })));
        QVERIFY(empty);
        QVERIFY(toasts().contains(QStringLiteral("加载失败")));
        QCOMPARE(target.store.count(), 1);
        QCOMPARE(target.saves, 0);
    }

    // An answer that comes after the one-video sheet closed fills nothing the closed sheet could
    // still show, and a lookup still running when the sheet is let go ends without touching it.
    void closedSheetTouchesNothing_data()
    {
        // The first row is the control: with the sheet open the same answer does bring 3 rows, so
        // the zero in the second row is due to the closing and not to a lookup that found nothing.
        QTest::addColumn<int>("closing");   // 0 stays open, 1 closed, 2 closed and let go
        QTest::addColumn<int>("rows");
        QTest::addRow("open") << 0 << 3;
        QTest::addRow("closed") << 1 << 0;
        QTest::addRow("closed and let go") << 2 << 0;
    }
    void closedSheetTouchesNothing()
    {
        QFETCH(int, closing);
        QFETCH(int, rows);
        Target target;
        auto sheet = std::make_unique<BiliVideosImportCtrl>(&target.store);
        QSignalSpy changes(sheet.get(), &BiliVideosImportCtrl::changed);
        sheet->input()->setText(QStringLiteral("BV1tH4y1a7Q3"));
        // The task belongs to the test and not to the sheet, so it can still be waited for after
        // the sheet is destroyed.
        QCoro::Task<> lookup = sheet->lookupTask();
        // Makes sure the closing below really happens in the middle of the lookup; if the task
        // were already done, the test would say nothing about late answers.
        QVERIFY(!lookup.isReady());   // the answer is still on its way
        if (closing >= 1)
            sheet->closed();
        if (closing == 2)
            sheet.reset();
        waitOrThrow(std::move(lookup));
        const auto asked = [](const FakeBili::Seen &seen) { return seen.request.route == QLatin1String("/x/web-interface/view"); };
        // One request reached the fake, so the lookup was under way in all three rows and not
        // dropped before it was sent.
        QCOMPARE(std::count_if(m_bili->seen.cbegin(), m_bili->seen.cend(), asked), 1);   // and answered
        // After the third case the pointer is empty and there is nothing left to ask; that row
        // passes if the wait above ends without touching the destroyed sheet.
        if (sheet) {
            QCOMPARE(sheet->entries()->count(), rows);
            // The arriving rows are announced by one changed signal. A closed sheet must stay
            // silent, since a view could still react to the signal.
            QCOMPARE(changes.count(), rows > 0 ? 1 : 0);
        }
    }
};

// Runs the tests on a QCoreApplication: the coroutines, timers and network replies need an event
// loop but no window. The moc include below is needed because the class with Q_OBJECT is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlaylistForms)
#include "tst_playlistforms.moc"
