// The music cloud over the fake cloud of one user (service on 127.0.0.1, object storage on disk),
// a real database in the temporary HOME and the program's stores: each service call against its
// answers (success, its own codes, unreachable, unreadable), and the upload queue's states and
// progress through its runs: files the folder or the service holds, a pause and a stop in the PUT,
// failures in the middle, songs added while it runs, and edits and refreshes of the folder meanwhile.
#include "FakeCloud.h"
#include "FakeCos.h"
#include "MsgStore.h"
#include "MusicCloudUploadController.h"
#include "EditMusicCloudSongCtrl.h"
#include "MusicCloudListCtrl.h"
#include "MusicCloudPageCtrl.h"
#include "MusicCloudUploadSheet.h"
#include "MyFileDigest.h"
#include "PageTestSupport.h"
#include "PluginsStore.h"
#include "MyGlobalUtil_c.h"
#include "MyNet_c.h"
#include "MyUrl_e.h"

#include <QProcess>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using Item = MusicCloudUploadItemState_e;
using State = MusicCloudUploadState_e;

// Runs the music cloud's client code end to end against a fake service, a fake object storage and
// a real database. Each test gets new fakes and stores, all held by the test class, with the
// program's service addresses pointed at them; service calls are then checked by result, toast and
// recorded request. The queue tests build a controller with newQueue(), which records progress,
// item states and folder reloads in shared fields, start it, and wait with ended(). Throttling the
// storage keeps an upload open long enough to pause, stop, extend or edit around it. The last
// group covers the list, page and editor controllers on the same folder.
Q_DECLARE_METATYPE(MusicCloudUploadItemState_e)

char *toString(MusicCloudUploadItemState_e state)
{
    // Indexed by the enum's numeric value, so the order here must follow the enum, and a state
    // added there needs its name here.
    static const char *names[] = {"Wait", "SumHash", "UploadingLyric", "UploadingIcon", "UPloadingFile", "Success", "Faild", "Ignore"};
    // Qt Test releases the returned text with delete[], so it has to be a heap copy and not the
    // literal.
    return qstrdup(names[int(state)]);
}

namespace {

// init() registers this token with the fake cloud for uid 7 and gives the same one to the client;
// a mismatch would make every call come from an unknown user.
const QString token = u"cloud-token-7"_s;

// A file of `size` bytes whose content differs by seed.
QString writeSong(const QString &name, qint64 size, char seed)
{
    // The path lies under the home directory's music folder, and an existing file of that name is
    // overwritten. The absolute path comes back, or an empty text if the file cannot be opened.
    const QString path = QDir::homePath() + u"/music/"_s + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The block is filled with the seed, and every 97th byte then gets a value that depends on its
    // position, so files with different seeds have different hashes even at the same size.
    QByteArray block(64 * 1024, seed);
    for (int i = 0; i < block.size(); i += 97)
        block[i] = char(i * 31 + seed);
    // The last write is cut to what is left: 200000 bytes are three blocks of 65536 and one piece
    // of 3392. A size of 0 skips the loop and leaves an empty file.
    for (qint64 left = size; left > 0; left -= block.size())
        f.write(block.constData(), std::min<qint64>(left, block.size()));
    return QFileInfo(path).absoluteFilePath();
}

// Each song gets the same sid, so songs in a queue differ only by name and audio source. The
// `kind` argument lets a test pass a link where a local file is usual.
SongEntity_c localSong(const QString &name, const QString &path, MySrcType_e kind = MySrcType_e::Local)
{
    SongAudioSrc_c src(path);
    src.info.type = kind;
    SongEntity_c s{.sid = 1, .name = name, .artist = u"歌手"_s, .type = 101};
    s.info.name = name;
    s.info.artist = s.artist;
    s.audio = {src};
    return s;
}

// The cloud's name for a file: the md5 in 32 hex digits, an underscore, then the sha1. Tests split
// it again with left(32) and mid(33), which skips the underscore.
QString nameOf(const QString &path)
{
    const MyFileDigest_c d = MyFileDigest_c::ofFile(path);
    return d.md5 + u'_' + d.sha1;
}

} // namespace

class TestMusicCloud : public QObject {
    Q_OBJECT

    PageRun run;
    // The service comes first because the fake storage and the fake cloud are built on it.
    // cleanup() resets these members in the reverse order of their creation.
    std::unique_ptr<FakeService> svc;
    std::unique_ptr<FakeCos> cos;
    std::unique_ptr<FakeCloud> cloud;
    // The registry receives only the raw pointer; the object belongs to the test and must outlive
    // every queue that uses it.
    std::unique_ptr<PluginsStore> plugins;
    std::unique_ptr<MsgStore> msgs;
    QStringList toasts;
    // The values of all items of a queue run into this one list, so the part of a single item must
    // be cut out by its values.
    QList<double> progress;
    QList<Item> reported;
    // Counts the rootDirReloaded signals seen since newQueue() connected to them, which is how
    // tests tell that a run's end has read the folder again.
    int loopEnds = 0;
    QList<MusicCloudFileEntity_c> succeeded;

    PluginsCloud *pc() const { return plugins->cloud(); }
    // Gives direct access to the service's side of the account. A change made here acts like one
    // from elsewhere: the client learns of it only with its next read.
    FakeCloud::User &user() { return *cloud->userByUid(7); }
    QList<Item> states(const MusicCloudUploadController_c &q) const
    {
        QList<Item> out;
        for (const MusicCloudUploadEntity_c &e : q.uploadList())
            out << e.itemState;
        return out;
    }
    // Reads the folder from the service into the client. Tests use it both as the first step and
    // as a refresh in the middle of a run.
    bool loaded() { return dbWait(pc()->cloud_netGetRootDir()).has_value(); }
    // A queue as the list makes it, whose callbacks are watched; covers stay out unless asked.
    std::shared_ptr<MusicCloudUploadController_c> newQueue(const QList<SongEntity_c> &songs, bool covers = false)
    {
        // The controller is also set in the plugin's store, as the program keeps it there;
        // cleanup() finds a queue left running through that same place.
        auto q = MusicCloudUploadController_c::createForRootDir();
        pc()->setUploadController(q);
        if (!covers)
            q->env.uploadCover = [](SongAudioSrc_c, MyProgressFn) -> QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> {
                co_return std::nullopt;
            };
        // A failed QCOMPARE here leaves only this callback: the failure is recorded, but the value
        // is not added to the list. The queue itself runs on.
        q->onItemProgress = [this](int, double value, double total) {
            QCOMPARE(total, 100.0);
            progress << value;
        };
        q->onItemStateChange = [this](Item s) { reported << s; };
        // Each call adds another connection, so a second queue in the same test would count every
        // reload twice.
        connect(pc(), &PluginsCloud::rootDirReloaded, this, [this] { ++loopEnds; });
        // The names already in the folder go into the queue's map before the run; a song whose
        // hashes are found there is ignored instead of uploaded.
        if (pc()->rootDir())
            for (const MusicCloudFileEntity_c &f : pc()->rootDir()->parseContentFiles().value_or(QList<MusicCloudFileEntity_c>()))
                q->cloudFileMap.insert(f.fileNameId);
        q->addUploadSongList(songs);
        // The queue is ready but not running when it is returned. The caller calls start(), often
        // after slowing the storage down.
        q->initDo();
        return q;
    }
    // Both conditions are needed: the state can change to Pause or Stop while the loop still
    // finishes its current step. A paused queue therefore counts as ended as well.
    static bool ended(const MusicCloudUploadController_c &q, int ms = 30000)
    {
        return QTest::qWaitFor([&q] { return !q.isLoopRunning() && q.uploadState() != State::Uploading; }, ms);
    }

private slots:
    void initTestCase()
    {
        // The device data is gathered before the first request, because it goes into a header of
        // the requests.
        QCoro::waitFor(MyGlobalUtil_c::initDeviceInfo());   // the "ClientInfo" header, once per run
    }
    void init()
    {
        // The directory is wiped while no store is open, and only then does the run open its
        // database in it.
        PageRun::wipe();
        run.open();
        svc = std::make_unique<FakeService>();
        cos = std::make_unique<FakeCos>(*svc);
        cloud = std::make_unique<FakeCloud>(svc.get());
        cloud->addUser(token, 7);
        plugins = std::make_unique<PluginsStore>();
        MyStoreRegistry::put<PluginsStore>(plugins.get());
        msgs = std::make_unique<MsgStore>();
        MyStoreRegistry::put<MsgStore>(msgs.get());
        toasts.clear();
        // The service is created anew for each test, so the addresses must be set each time. The
        // prefix and the referer end in a slash, the origin does not.
        MyUrl_e::myUrl_prefix = svc->base() + u'/';
        MyUrl_e::myUrl_referer = svc->base() + u'/';
        MyUrl_e::myUrl_origin = svc->base();
        MyUrl_e::myUrl_host = QStringLiteral("127.0.0.1:%1").arg(svc->port());
        // Time-outs of a few seconds keep a test with a silent service from waiting as long as the
        // program would.
        MyNet_c::serviceOptions = {std::chrono::seconds(5), std::chrono::seconds(5), std::chrono::seconds(5), 3};
        // The hook appends to a member, so `toasts` holds every text of the network client in
        // order. The editor's messages are read with lastToast() instead.
        MyNet_c::to()->setToastHook([this](const QString &text) { toasts << text; });
        MyNet_c::to()->setJwtUser(token);
        progress.clear();
        reported.clear();
        loopEnds = 0;
        succeeded.clear();
        // Drops a message left by the test before, which lastToast() would otherwise still report.
        clearToast();
    }
    void cleanup()
    {
        // A queue a failed check left running ends before its stores go.
        if (const auto q = pc()->uploadController()) {
            // The wait after stop() matters: a loop that still runs would go on using stores and
            // fakes that are destroyed a few lines below.
            q->stop();
            (void)QTest::qWaitFor([&q] { return !q->isLoopRunning(); }, 30000);
        }
        PageRun::settle(200);   // unawaited rows reach the database before it closes
        // Done while the store still exists, so that signals sent while things close no longer
        // reach this object.
        disconnect(pc(), nullptr, this, nullptr);
        // The database closes first, then the stores go, and the fakes last, since the stores may
        // still refer to the service.
        run.close();
        msgs.reset();
        plugins.reset();
        cloud.reset();
        cos.reset();
        svc.reset();
    }

    // ---- the service calls

    void rootDir_data()
    {
        // An empty `toast` means that the row does not check the toasts at all, not that none may
        // appear.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("toast");
        QTest::addRow("2000") << "" << true << "";
        QTest::addRow("4011") << "4011" << false << "云盘根目录获取失败";
        QTest::addRow("unreachable") << "unreachable" << false << "";
        QTest::addRow("unreadable") << "unreadable" << false << "";
    }
    void rootDir()
    {
        QFETCH(QString, answer);
        QFETCH(bool, read);
        QFETCH(QString, toast);
        const QString a = writeSong(u"a.mp3"_s, 1000, 'a');
        const QString seeded = cloud->seedFile(7, a, u"甲"_s, u"乙"_s);
        // The first read leaves a folder named "root" with one file in the client. The failing
        // rows must still find exactly that after the second read.
        QVERIFY(loaded());   // what a failure must keep
        // Created after the first read, so one signal means that the second read replaced the
        // folder and none means that it did not.
        QSignalSpy changed(pc(), &PluginsCloud::rootDirChanged);
        user().root.name = u"renamed"_s;
        if (answer == u"unreachable"_s)
            svc->setReachable(false);
        else if (answer == u"unreadable"_s)
            cloud->setUnreadable(true);
        else if (!answer.isEmpty())
            cloud->failWith(answer.toLongLong());
        toasts.clear();
        const std::optional<MusicCloudEntity_c> dir = dbWait(pc()->cloud_netGetRootDir());
        // The service is made reachable again before the checks, so a failed comparison does not
        // leave it switched off for the code that follows.
        svc->setReachable(true);
        QCOMPARE(dir.has_value(), read);
        QCOMPARE(changed.size(), read ? 1 : 0);
        QCOMPARE(pc()->rootDir()->name, read ? u"renamed"_s : u"root"_s);
        QCOMPARE(pc()->rootDir()->id, 107);
        QCOMPARE(pc()->rootDir()->fileList()->size(), 1);   // read on the worker
        QCOMPARE(pc()->rootDir()->fileList()->first().fileNameId, seeded);
        if (!toast.isEmpty())
            QCOMPARE(toasts, QStringList{toast});
    }

    void setDir_data()
    {
        // The code steers the fake: 0 lets it answer normally, a positive code is returned as a
        // refusal, and -1 makes the service unreachable.
        QTest::addColumn<qint64>("code");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("toast");
        QTest::addRow("2000") << qint64(0) << true << "";
        QTest::addRow("4001") << qint64(4001) << false << "没有权限修改该云盘文件夹";
        QTest::addRow("4010") << qint64(4010) << false << "缺少云盘文件夹信息";
        QTest::addRow("4011") << qint64(4011) << false << "修改云盘文件夹信息失败";
        QTest::addRow("unreachable") << qint64(-1) << false << "";
    }
    void setDir()
    {
        QFETCH(qint64, code);
        QFETCH(bool, ok);
        QFETCH(QString, toast);
        QVERIFY(loaded());
        MusicCloudFileEntity_c f;
        f.fileNameId = u"x_y"_s;
        f.size = 30;
        // Puts a record in front of the held folder without any upload, and raises the folder's
        // size by it: 0 becomes 30, the size the service must have after the write.
        pc()->rootDir()->prevFile(f);
        // The refusal is bound to the one route, so the read done before is not affected.
        if (code > 0)
            cloud->failWith(code, u"/api/cloud/dir/set"_s);
        if (code < 0)
            svc->setReachable(false);
        toasts.clear();
        QCOMPARE(dbWait(pc()->cloud_netSetRootDir()), ok);
        svc->setReachable(true);
        const QList<FakeRequest> sent = svc->requestsTo(u"/api/cloud/dir/set"_s);
        // An unreachable service records nothing; a refused write is still one request, which
        // shows that the client does not repeat it.
        QCOMPARE(sent.size(), code < 0 ? 0 : 1);
        if (!toast.isEmpty())
            QCOMPARE(toasts, QStringList{toast});
        // The checks below describe what was written, which applies only to the row where the
        // service accepted it.
        if (code != 0)
            return;
        // The form's fields, in order, and what the service kept.
        QStringList keys;
        for (const auto &[k, v] : sent.first().form().queryItems())
            keys << k;
        QCOMPARE(keys, (QStringList{u"id"_s, u"name"_s, u"size"_s, u"files"_s, u"dirs"_s}));
        QCOMPARE(user().root.size, 30);
        QCOMPARE(cloud->folderNames(7), QStringList{u"x_y"_s});
        QCOMPARE(user().root.dirs, u"[]"_s);
        QCOMPARE(pc()->rootDir()->files, user().root.files);   // the held folder keeps the text written
    }

    // A folder whose list cannot be read is never written (it would go out empty).
    void unreadableFolderNotWritten()
    {
        user().root.files = u"{broken"_s;
        // The read itself succeeds, because the broken text is only the list inside the folder.
        // The failure shows in the missing file list.
        QVERIFY(loaded());
        QVERIFY(!pc()->rootDir()->hasFileList());
        // No value rather than an empty list, so a caller can tell an unreadable folder from an
        // empty one.
        QCOMPARE(pc()->rootRows(), std::nullopt);
        QVERIFY(!dbWait(pc()->cloud_netSetRootDir()));
        QCOMPARE(svc->requestsTo(u"/api/cloud/dir/set"_s).size(), 0);
        QCOMPARE(user().root.files, u"{broken"_s);
    }

    void removeFile_data()
    {
        // Deleting nothing counts as a success and sends nothing, so callers need not check for an
        // empty list themselves.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("toast");
        QTest::addRow("none: no request") << QStringList() << qint64(0) << true << "" << "";
        QTest::addRow("two") << QStringList{u"a_1"_s, u"b_2"_s} << qint64(0) << true << "hash=a_1&hash=b_2" << "";
        QTest::addRow("5000") << QStringList{u"a_1"_s} << qint64(5000) << false << "hash=a_1" << "删除失败";
        QTest::addRow("4010") << QStringList{u"a_1"_s} << qint64(4010) << false << "hash=a_1" << "缺失要删除的文件信息";
    }
    void removeFile()
    {
        QFETCH(QStringList, names);
        QFETCH(qint64, code);
        QFETCH(bool, ok);
        QFETCH(QString, query);
        QFETCH(QString, toast);
        if (code)
            cloud->failWith(code, u"/api/cloud/file/remove"_s);
        QCOMPARE(dbWait(pc()->cloud_netRemoveFile(names)), ok);
        const QList<FakeRequest> sent = svc->requestsTo(u"/api/cloud/file/remove"_s);
        QCOMPARE(sent.size(), names.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            // The names travel as repeated "hash" keys in the order given. The raw query is
            // compared because a parsed one could hide the order or the encoding.
            QCOMPARE(sent.first().rawQuery, query);
            QVERIFY(sent.first().body.isEmpty());
        }
        QCOMPARE(toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
    }

    // The envelope comes back as it is; no failure is shown.
    void hasFile_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<qint64>("code");
        QTest::addRow("held") << "held" << qint64(2000);
        QTest::addRow("not held") << "other" << qint64(4004);
        QTest::addRow("malformed") << "bad" << qint64(4010);
        QTest::addRow("5000") << "5000" << qint64(5000);
        QTest::addRow("unreachable") << "unreachable" << qint64(-1);
    }
    void hasFile()
    {
        QFETCH(QString, which);
        QFETCH(qint64, code);
        const QString a = writeSong(u"a.mp3"_s, 2000, 'a');
        const QString name = cloud->seedFile(7, a, u"甲"_s, u"乙"_s);
        // The seeded name is cut back into its two hashes, which the call takes as separate
        // arguments.
        QString md5 = name.left(32);
        QString sha1 = name.mid(33);
        if (which == u"other"_s)
            md5 = QString(32, u'0');
        // Too short and not hexadecimal, so the service answers with its code for malformed input
        // and not with "not held".
        if (which == u"bad"_s)
            sha1 = u"xyz"_s;
        if (which == u"5000"_s)
            cloud->failWith(5000);
        if (which == u"unreachable"_s)
            svc->setReachable(false);
        const MyResponse_c r = dbWait(pc()->cloud_hasFile(md5, sha1));
        svc->setReachable(true);
        // The code reaches the caller unchanged. When no answer arrives, the code is -1, which is
        // how an unreachable service is told from one that says no.
        QCOMPARE(r.code, code);
        if (code == 2000) {
            QCOMPARE(fromStd(r.data["name"].get<std::string>()), name);
            QCOMPARE(r.data["size"].get<qint64>(), 2000);
        }
        QCOMPARE(toasts, QStringList());
    }

    void upload_data()
    {
        // In this table an empty toast means none may appear, "*" means exactly one with any text,
        // and other texts must match. Only status 200 from the storage counts as stored: 201 and
        // 204 give no result.
        QTest::addColumn<qint64>("lrcid");
        QTest::addColumn<QString>("misbehave");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("toast");
        QTest::addRow("lrcid -1") << qint64(-1) << "" << true << "";
        QTest::addRow("lrcid 0") << qint64(0) << "" << true << "";
        QTest::addRow("lrcid 12") << qint64(12) << "" << true << "";
        QTest::addRow("PUT 201") << qint64(-1) << "201" << false << "";
        QTest::addRow("PUT 204") << qint64(-1) << "204" << false << "";
        QTest::addRow("PUT 500") << qint64(-1) << "500" << false << "*";
        QTest::addRow("cut mid-body") << qint64(-1) << "drop" << false << "*";
        QTest::addRow("4015 over the quota") << qint64(-1) << "quota" << false << "文件太大，上传失败";
        QTest::addRow("4017") << qint64(-1) << "4017" << false << "上传次数过多";
        QTest::addRow("4011") << qint64(-1) << "4011" << false << "上传失败";
        QTest::addRow("5000") << qint64(-1) << "5000" << false << "服务器异常";
        QTest::addRow("unreadable") << qint64(-1) << "unreadable" << false << "*";
        QTest::addRow("unreachable") << qint64(-1) << "unreachable" << false << "";
        QTest::addRow("0 bytes") << qint64(-1) << "empty" << false << "";
    }
    void upload()
    {
        QFETCH(qint64, lrcid);
        QFETCH(QString, misbehave);
        QFETCH(bool, stored);
        QFETCH(QString, toast);
        // 300000 bytes are more than the 100000 after which the "drop" row cuts the connection and
        // more than the quota of 1000 set in its row, so both limits are reached.
        const QString path = writeSong(u"up.flac"_s, misbehave == u"empty"_s ? 0 : 300000, 'u');
        const MyFileDigest_c d = MyFileDigest_c::ofFile(path);
        const QString name = d.md5 + u'_' + d.sha1;
        FakeCloudStorage &storage = cloud->storage();
        // Each word sets one fault: a status for the PUT, a cut connection, a small quota, no
        // address requests allowed, a refusal code, an unreadable answer or no service. The lrcid
        // rows have an empty word and set none.
        if (misbehave == u"201"_s || misbehave == u"204"_s || misbehave == u"500"_s)
            storage.putStatus = misbehave.toInt();
        else if (misbehave == u"drop"_s)
            storage.dropPutAfter = 100000;
        else if (misbehave == u"quota"_s)
            user().quota = 1000;
        else if (misbehave == u"4017"_s)
            cloud->maxAddressRequests = 0;
        else if (misbehave == u"4011"_s || misbehave == u"5000"_s)
            cloud->failWith(misbehave.toLongLong());
        else if (misbehave == u"unreadable"_s)
            cloud->setUnreadable(true);
        else if (misbehave == u"unreachable"_s)
            svc->setReachable(false);
        SongInfoEntity_c info;
        info.name = u"上传"_s;
        // Collects the pairs of sent and total bytes. The last one must be complete, 300000 of
        // 300000, when the file was stored.
        QList<std::pair<qint64, qint64>> sends;
        const auto result = dbWait(pc()->cloud_netUpload(std::make_shared<MyCancelToken_c>(), path, d.md5, d.sha1, u"cover-text"_s,
                                                         info, lrcid, [&sends](qint64 sent, qint64 total) { sends << std::pair{sent, total}; }));
        svc->setReachable(true);
        QCOMPARE(result.has_value(), stored);
        QCOMPARE(storage.has(name), stored);
        if (stored) {
            // The result refers to the file by its hash name and the type MyId, not by the signed
            // address used for the PUT, which stays valid only for a time.
            QCOMPARE(result->src, name);
            QCOMPARE(result->info.type, MySrcType_e::MyId);
            QCOMPARE(sends.last(), (std::pair<qint64, qint64>{300000, 300000}));
            QVERIFY(user().held.contains(name));
            QCOMPARE(user().held.value(name).icon, u"cover-text"_s);
        }
        const QList<FakeRequest> asked = svc->requestsTo(u"/api/proxy/cloud/upload/geturl"_s);
        // An empty file is turned down before the service is asked, so it leaves the same traces
        // as an unreachable service: no address request and no PUT.
        if (misbehave == u"empty"_s || misbehave == u"unreachable"_s) {
            QCOMPARE(asked.size(), 0);
            QCOMPARE(storage.putsStored + storage.putsRefused, 0);
            return;
        }
        // One address request in each remaining row, including those where the PUT fails: the call
        // does not start over with a new address.
        QCOMPARE(asked.size(), 1);
        const QUrlQuery q = asked.first().query;
        QCOMPARE(q.queryItemValue(u"hash_md5"_s), d.md5);
        QCOMPARE(q.queryItemValue(u"hash_sha1"_s), d.sha1);
        QCOMPARE(q.queryItemValue(u"size"_s), u"300000"_s);
        QCOMPARE(q.queryItemValue(u"icon"_s), u"cover-text"_s);
        // The parameter is sent only for a positive id. Both -1 and 0 leave it out, so the service
        // never sees them as a lyric id.
        QCOMPARE(q.hasQueryItem(u"lrcid"_s), lrcid > 0);
        if (lrcid > 0)
            QCOMPARE(q.queryItemValue(u"lrcid"_s), QString::number(lrcid));
        // The song's data goes in the JSON body, while the hashes, size, cover and lyric id go in
        // the query.
        QCOMPARE(asked.first().json()["name"].get<std::string>(), "上传");
        if (toast == u"*"_s)
            QCOMPARE(toasts.size(), 1);   // the client's own text for a failed transfer
        else
            QCOMPARE(toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
    }

    // The service holds the bytes already: its name, no PUT, nothing shown.
    void uploadHeldAlready()
    {
        const QString path = writeSong(u"held.mp3"_s, 5000, 'h');
        const QString name = cloud->seedFile(7, path, u"甲"_s, QString());
        // Reset after the seeding, so the count of zero below speaks only about the upload call.
        cloud->storage().resetCounts();
        const MyFileDigest_c d = MyFileDigest_c::ofFile(path);
        const auto result = dbWait(pc()->cloud_netUpload(std::make_shared<MyCancelToken_c>(), path, d.md5, d.sha1, QString(),
                                                         SongInfoEntity_c(), -1, {}));
        // The caller gets the same kind of result as after a real upload and cannot see from it
        // that no bytes were sent.
        QVERIFY(result);
        QCOMPARE(result->src, name);
        QCOMPARE(cloud->storage().putsStored + cloud->storage().putsRefused, 0);
        QCOMPARE(toasts, QStringList());
    }

    // The PUT's send time-out: 20 s per MiB, never under 20 s.
    void sendTimeout_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("seconds");
        // Half a MiB would give 10 s and is raised to the minimum of 20. 3 MiB give 60 s, and 10.5
        // MiB give 210 s, so a part of a MiB counts and is not rounded away.
        QTest::addRow("0.5 MiB") << qint64(524288) << qint64(20);
        QTest::addRow("3 MiB") << qint64(3145728) << qint64(60);
        QTest::addRow("10.5 MiB") << qint64(11010048) << qint64(210);
    }
    void sendTimeout()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, seconds);
        QCOMPARE(PluginsCloud::uploadSendTimeout(size).count(), seconds);
    }

    // The signed download address: the caller's own files only; the storage answers ranges and
    // refuses an address past its lifetime.
    void downloadAddress()
    {
        const QString path = writeSong(u"dl.mp3"_s, 4000, 'd');
        const QString name = cloud->seedFile(7, path, u"甲"_s, QString());
        cloud->addUser(u"other"_s, 8);
        // The second user exists but does not hold the file, so the refusal concerns the file and
        // not an unknown token.
        MyNet_c::to()->setJwtUser(u"other"_s);
        QCOMPARE(MyResponse_c::fromResp(dbWait(MyNet_c::to()->myGet(u"/api/proxy/cloud/download/geturl"_s, false,
                                                                    {.queryParameters = {{u"name"_s, name}}})))
                     .code,
                 4011);
        MyNet_c::to()->setJwtUser(token);
        const MyResponse_c r = MyResponse_c::fromResp(
            dbWait(MyNet_c::to()->myGet(u"/api/proxy/cloud/download/geturl"_s, false, {.queryParameters = {{u"name"_s, name}}})));
        QCOMPARE(r.code, 2000);
        // The answer's data is the address itself as plain text, not an object with fields.
        const QString url = fromStd(r.data.get<std::string>());
        QVERIFY(url.startsWith(cloud->storage().base()));
        QVERIFY(QUrlQuery(QUrl(url)).hasQueryItem(u"t"_s));
        QVERIFY(QUrlQuery(QUrl(url)).hasQueryItem(u"sign"_s));
        // Both ends of a range are included, so 1000-1999 asks for 1000 bytes, which must equal
        // the 1000 bytes of the file from offset 1000.
        const MyNetResp part = dbWait(MyNet_c::to()->get(url, {{u"Range"_s, u"bytes=1000-1999"_s}}, {}, MyRespType_e::Bytes));
        QVERIFY(part);
        QCOMPARE(part->statusCode, 206);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(part->body, f.readAll().mid(1000, 1000));
        // The present time is captured as a value, so the fake's clock stands still at five
        // seconds past the lifetime. The address that worked above must now be refused.
        const qint64 realNow = cloud->now();
        cloud->clock = [realNow] { return realNow + FakeCloudStorage::lifetimeSeconds + 5; };
        QVERIFY(!dbWait(MyNet_c::to()->get(url, {}, {}, MyRespType_e::Bytes)));
    }

    // ---- the upload queue

    void plainUpload()
    {
        const QString a = writeSong(u"a.mp3"_s, 200000, 'a');
        const QString b = writeSong(u"b.mp3"_s, 150000, 'b');
        QVERIFY(loaded());
        // The third song has another name but the same path as the first, so the queue compares
        // the file and not the song's name.
        auto q = newQueue({localSong(u"A"_s, a), localSong(u"B"_s, b), localSong(u"A again"_s, a)});
        QCOMPARE(q->count(), 2);   // the same file queued once
        QCOMPARE(msgs->count(), 1);
        // The label shows the current index before the total, and the index is -1 until the queue
        // starts. While the second of two files is in work it reads 1/2.
        QCOMPARE(msgs->getItem(*q->msgId)->label, u"正在上传：-1/2"_s);
        QCOMPARE(msgs->getItem(*q->msgId)->svg, u"cloudShare"_s);
        q->start();
        // The message disappears when the run ends, so the item is looked up only while the store
        // still has one; otherwise an empty text is compared.
        QTRY_COMPARE_WITH_TIMEOUT(msgs->count() == 1 ? msgs->getItem(*q->msgId)->label : QString(), u"正在上传：1/2"_s, 20000);
        QVERIFY(ended(*q));
        QCOMPARE(states(*q), (QList<Item>{Item::Success, Item::Success}));
        QCOMPARE(q->uploadState(), State::Stop);
        QVERIFY(!q->isCancelled());
        QCOMPARE(q->successNum(), 2);
        QCOMPARE(msgs->count(), 0);
        // The store lets go of the finished queue, while the local shared pointer keeps it alive
        // for the checks here.
        QVERIFY(!pc()->uploadController());
        QVERIFY(cloud->storage().has(nameOf(a)));
        QVERIFY(cloud->storage().has(nameOf(b)));
        // Each file went first into the folder, and the folder was written after each.
        QTRY_COMPARE_WITH_TIMEOUT(cloud->folderNames(7), (QStringList{nameOf(b), nameOf(a)}), 10000);
        // One write for each finished file, so a run broken off later keeps the files already done
        // in the folder.
        QCOMPARE(svc->requestsTo(u"/api/cloud/dir/set"_s).size(), 2);
        QCOMPARE(user().root.size, 350000);
        QTRY_COMPARE_WITH_TIMEOUT(loopEnds, 1, 10000);   // the run's end reloaded the folder
        // One item's progress: 0, 5, 10, 20, 30, the PUT's share, 100; never backwards.
        QCOMPARE(progress.mid(0, 5), (QList<double>{0, 5, 10, 20, 30}));
        // The list holds both items, and the second starts again at 0. The check therefore stops
        // at the first 100, the end of the first item.
        QVERIFY(std::is_sorted(progress.begin(), progress.begin() + progress.indexOf(100) + 1));
        QVERIFY(reported.contains(Item::SumHash) && reported.contains(Item::UploadingLyric) && reported.contains(Item::UploadingIcon)
                && reported.contains(Item::UPloadingFile));
        // The hash rows and the audio cache now know the local files.
        const QList<SongHashEntityDB> rows = dbWait(run.db->songHash->findByHash(nameOf(a).left(32), nameOf(a).mid(33)));
        // The upload stored the path under both hashes, so the file's digest can later be matched
        // to its place on disk.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().path, SongHashEntityDB::standardPath(a));
        MusicCloudFileEntity_c file;
        file.fileNameId = nameOf(a);
        file.size = 200000;
        // The cache id comes from the cloud file's audio source, for which a record with only the
        // name and the size is enough. Looking it up must lead to the local file that was
        // uploaded.
        const qint64 id = MyFileCacheManager_c::cacheIdOf(file.getAudioSrc());
        QTRY_COMPARE_WITH_TIMEOUT(dbWait(run.src->fileCacheManagers.audio().getCacheFilelist(id)).value_or(QStringList()), QStringList{a}, 10000);
    }

    void heldOrInFolder()
    {
        const QString inFolder = writeSong(u"in.mp3"_s, 3000, 'i');
        const QString held = writeSong(u"held.mp3"_s, 4000, 'h');
        // `held` is seeded before `inFolder`, and the newest seeded file stands first in the
        // folder. Keeping only the first entry below thus drops `held` from the list.
        const QString heldName = cloud->seedFile(7, held, u"服务上的名字"_s, u"某人"_s);
        cloud->seedFile(7, inFolder, u"f"_s, QString());
        QVERIFY(loaded());
        // The service still holds `held`, but the folder lost it (an older edit).
        pc()->rootDir()->setFileList({pc()->rootDir()->fileList()->first()});
        // Seeding put files into the storage, so the counters start again before the run.
        cloud->storage().resetCounts();
        auto q = newQueue({localSong(u"In"_s, inFolder), localSong(u"Held"_s, held)});
        q->start();
        QVERIFY(ended(*q));
        // The two ways to skip an upload end differently: a file found in the folder is ignored,
        // while one that only the service holds is added to the folder and counts as a success.
        QCOMPARE(states(*q), (QList<Item>{Item::Ignore, Item::Success}));
        QCOMPARE(q->ignoreNum(), 1);
        QCOMPARE(q->successNum(), 1);
        QCOMPARE(svc->requestsTo(u"/api/proxy/cloud/hasfile"_s).size(), 1);   // not for the ignored one
        QCOMPARE(svc->requestsTo(u"/api/proxy/cloud/upload/geturl"_s).size(), 0);
        QCOMPARE(cloud->storage().putsStored, 0);
        // The service's record went into the folder.
        const MusicCloudFileEntity_c first = pc()->rootDir()->fileList()->first();
        QCOMPARE(first.fileNameId, heldName);
        QCOMPARE(first.info.name, u"服务上的名字"_s);
        QCOMPARE(first.size, 4000);
        // The item jumps to 100 without passing 30, because a held file never reaches the steps
        // for the cover and the PUT.
        QVERIFY(progress.contains(100) && !progress.contains(30));
    }

    // The second of three fails (its file is gone; one is a link, one empty): the queue goes on.
    void failuresInTheMiddle_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addRow("missing file") << "missing";
        QTest::addRow("empty file") << "empty";
        QTest::addRow("a link song") << "link";
    }
    void failuresInTheMiddle()
    {
        QFETCH(QString, second);
        const QString a = writeSong(u"a.mp3"_s, 10000, 'a');
        const QString c = writeSong(u"c.mp3"_s, 10000, 'c');
        // The default is a path that was never written. The other two cases replace the whole song
        // with an empty file or a link.
        SongEntity_c middle = localSong(u"B"_s, QDir::homePath() + u"/music/gone.mp3"_s);
        if (second == u"empty"_s)
            middle = localSong(u"B"_s, writeSong(u"empty.mp3"_s, 0, 'e'));
        if (second == u"link"_s)
            middle = localSong(u"B"_s, svc->url(u"/media/b.mp3"_s), MySrcType_e::UrlLink);
        QVERIFY(loaded());
        auto q = newQueue({localSong(u"A"_s, a), middle, localSong(u"C"_s, c)});
        // All three songs are accepted when added. What is wrong with the middle one is found only
        // when the loop reaches it.
        QCOMPARE(q->count(), 3);
        q->start();
        QVERIFY(ended(*q));
        // The failed item keeps its state and does not stop the loop, so the third is still
        // uploaded, and the queue ends as Stop like a full success.
        QCOMPARE(states(*q), (QList<Item>{Item::Success, Item::Faild, Item::Success}));
        QCOMPARE(q->successNum(), 2);
        QCOMPARE(q->uploadState(), State::Stop);
        QTRY_COMPARE_WITH_TIMEOUT(cloud->folderNames(7), (QStringList{nameOf(c), nameOf(a)}), 10000);
    }

    // A pause in the PUT cancels it: the item waits again (not failed, no failure shown) and a
    // start uploads it from its beginning. A stop ends the queue as cancelled.
    void pauseInThePut()
    {
        // 4 MiB at 1 MiB per second take about four seconds, which leaves time to pause while the
        // file is being sent.
        const QString a = writeSong(u"big.mp3"_s, 4 * 1024 * 1024, 'p');
        QVERIFY(loaded());
        cloud->storage().throttleBytesPerSecond = 1024 * 1024;   // some seconds
        auto q = newQueue({localSong(u"Big"_s, a)});
        q->start();
        // Sending: the kernel's buffers may have taken all of it, but the storage reads slowly.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last() > 30, 20000);
        QCOMPARE(states(*q), QList<Item>{Item::UPloadingFile});
        // Proves that the pause below comes before the storage has the whole file; otherwise the
        // test would only check a finished upload.
        QCOMPARE(cloud->storage().putsStored, 0);
        q->pause();
        QVERIFY(ended(*q));
        QCOMPARE(q->uploadState(), State::Pause);
        QCOMPARE(states(*q), QList<Item>{Item::Wait});
        QCOMPARE(toasts, QStringList());
        // The folder is reloaded at the end of a paused run as well, not only after a complete
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(loopEnds, 1, 10000);
        QVERIFY(!cloud->storage().has(nameOf(a)));
        QCOMPARE(msgs->count(), 1);   // still queued
        // A rate of 0 lifts the throttle, so the second attempt runs at full speed.
        cloud->storage().throttleBytesPerSecond = 0;
        q->start();
        QVERIFY(ended(*q));
        QCOMPARE(states(*q), QList<Item>{Item::Success});
        // One stored file in all: the cancelled attempt left nothing behind, and the restart sent
        // the file once.
        QCOMPARE(cloud->storage().putsStored, 1);
        QCOMPARE(q->uploadState(), State::Stop);
    }

    void stopInThePut()
    {
        const QString a = writeSong(u"a.mp3"_s, 10000, 'a');
        const QString b = writeSong(u"big.mp3"_s, 2 * 1024 * 1024, 'b');
        const QString c = writeSong(u"c.mp3"_s, 10000, 'c');
        QVERIFY(loaded());
        auto q = newQueue({localSong(u"A"_s, a), localSong(u"Big"_s, b), localSong(u"C"_s, c)});
        // Attached before the start, so the sheet receives the reports from the first item on.
        MusicCloudUploadSheet_c sheet(q);
        sheet.attach();
        // The big file of 2 MiB needs about four seconds at this rate, while the first one of
        // 10000 bytes passes almost at once.
        cloud->storage().throttleBytesPerSecond = 512 * 1024;
        q->start();
        // Waiting for the index and the state together makes sure that the stop hits the second
        // file's PUT and not the change from one item to the next.
        QTRY_VERIFY_WITH_TIMEOUT(q->currentIndex() == 1 && states(*q).at(1) == Item::UPloadingFile, 20000);
        q->stop();
        QVERIFY(ended(*q));
        QCOMPARE(q->uploadState(), State::Stop);
        // The finished item keeps its success. The interrupted one goes back to waiting like the
        // one never begun, since a stop is not a failure of the file.
        QCOMPARE(states(*q), (QList<Item>{Item::Success, Item::Wait, Item::Wait}));
        QVERIFY(q->isCancelled());
        QCOMPARE(toasts, QStringList());
        // Unlike a pause, a stop removes the message and releases the queue from the store.
        QCOMPARE(msgs->count(), 0);
        QVERIFY(!pc()->uploadController());
        // The sheet tells a cancel from an end.
        QCOMPARE(sheet.tip(), u"请保持应用前台运行上传，等待上传完成\n已取消上传（已上传1首）\n"_s);
        QTRY_COMPARE_WITH_TIMEOUT(loopEnds, 1, 10000);
    }

    // Songs added while the queue runs join its end; no second loop, no second message.
    void addedMidRun()
    {
        const QString a = writeSong(u"a.mp3"_s, 600000, 'a');
        const QString b = writeSong(u"b.mp3"_s, 10000, 'b');
        QVERIFY(loaded());
        // Slows the first file to more than half a second, so that the additions arrive while the
        // loop is running.
        cloud->storage().throttleBytesPerSecond = 1024 * 1024;
        auto q = newQueue({localSong(u"A"_s, a)});
        q->start();
        QTRY_COMPARE_WITH_TIMEOUT(states(*q).value(0), Item::UPloadingFile, 20000);
        // The list contains the running song once more; it is dropped, so only B is added and the
        // count becomes 2.
        q->addUploadSongList({localSong(u"A"_s, a), localSong(u"B"_s, b)});
        q->start();   // the list's delayed start finds it uploading
        QCOMPARE(q->count(), 2);
        QCOMPARE(msgs->count(), 1);
        QVERIFY(ended(*q));
        QCOMPARE(states(*q), (QList<Item>{Item::Success, Item::Success}));
        QTRY_COMPARE_WITH_TIMEOUT(loopEnds, 1, 10000);
        // One address request for each file. A second loop started by the extra start() would have
        // asked more often.
        QCOMPARE(svc->requestsTo(u"/api/proxy/cloud/upload/geturl"_s).size(), 2);
    }

    // A refresh and a saved edit while a file uploads: the file joins the folder as it is then,
    // so the edit stays and nothing removed comes back.
    void editsMidRun()
    {
        const QString old1 = writeSong(u"o1.mp3"_s, 1000, '1');
        const QString old2 = writeSong(u"o2.mp3"_s, 1000, '2');
        const QString n1 = cloud->seedFile(7, old1, u"旧一"_s, QString());
        const QString n2 = cloud->seedFile(7, old2, u"旧二"_s, QString());
        const QString a = writeSong(u"a.mp3"_s, 1024 * 1024, 'a');
        QVERIFY(loaded());
        // 1 MiB at this rate takes about two seconds, the time in which the refresh and the edit
        // below have to happen.
        cloud->storage().throttleBytesPerSecond = 512 * 1024;
        auto q = newQueue({localSong(u"A"_s, a)});
        q->start();
        QTRY_COMPARE_WITH_TIMEOUT(states(*q).value(0), Item::UPloadingFile, 20000);
        // Another device renamed the folder's first file; this one refreshes, then removes n1.
        user().root.name = u"refreshed"_s;
        QVERIFY(loaded());
        // The list is copied, changed and set again, and then saved, so the service has the edit
        // before the running upload finishes.
        QList<MusicCloudFileEntity_c> files = *pc()->rootDir()->fileList();
        files.removeIf([&n1](const MusicCloudFileEntity_c &f) { return f.fileNameId == n1; });
        pc()->rootDir()->setFileList(files);
        QVERIFY(dbWait(pc()->cloud_netSetRootDir()));
        // Lifted only after the edit is saved, which puts the end of the upload behind it.
        cloud->storage().throttleBytesPerSecond = 0;
        QVERIFY(ended(*q));
        QCOMPARE(states(*q), QList<Item>{Item::Success});
        // The new file stands in front of n2, and n1 stays away. A queue that wrote a folder
        // remembered from its start would have brought n1 and the old name back.
        QTRY_COMPARE_WITH_TIMEOUT(cloud->folderNames(7), (QStringList{nameOf(a), n2}), 10000);
        QCOMPARE(user().root.name, u"refreshed"_s);
    }

    // The embedded cover goes to the object storage and becomes the file's cover.
    void coverUploaded()
    {
        // The tool that builds the file may not be installed; an empty path then skips the test
        // instead of failing it.
        const QString fx = makeFixture();
        if (fx.isEmpty())
            QSKIP("ffmpeg cannot make the fixture");
        QVERIFY(loaded());
        // With `true` the queue keeps its real cover upload, which the other queue tests replace.
        auto q = newQueue({localSong(u"Cover"_s, fx)}, true);
        q->start();
        QVERIFY(ended(*q));
        QCOMPARE(states(*q), QList<Item>{Item::Success});
        QCOMPARE(cos->objects.size(), 1);
        const MusicCloudFileEntity_c f = pc()->rootDir()->fileList()->first();
        QCOMPARE(f.icon.info.type, MySrcType_e::MyCos);
        QVERIFY(f.icon.src.startsWith(svc->base()));
        // The service keeps the cover as one text, the serialized form of the source that the
        // folder's record holds as an object.
        QCOMPARE(user().held.value(f.fileNameId).icon, f.icon.toString());
        QVERIFY(progress.mid(0, 6).contains(20) && progress.mid(0, 8).contains(30));
    }

    // The sheet's texts: the status by state and report, the progress with one decimal.
    void sheetTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The function takes a share of 1 and not a percentage: 0.375 becomes "37.5 %". Whole
        // values keep their decimal.
        QTest::addRow("37.5") << 0.375 << "37.5 %";
        QTest::addRow("100") << 1.0 << "100.0 %";
        QTest::addRow("0") << 0.0 << "0.0 %";
    }
    void sheetTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(MusicCloudUploadSheet_c::progressTextOf(value), text);
    }
    void sheetStatus_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("index");
        QTest::addColumn<Item>("report");
        QTest::addColumn<QString>("status");
        // The state column is an int, so the enum values are converted here and turned back in the
        // test.
        const int pause = int(State::Pause), stop = int(State::Stop), up = int(State::Uploading);
        QTest::addRow("paused") << pause << 0 << Item::UPloadingFile << "已暂停";
        QTest::addRow("all done") << stop << 3 << Item::Success << "已全部完成上传";
        // A stopped queue of three songs with index 1 has songs left and reads as cancelled; with
        // index 3 it is past the last song and reads as complete.
        QTest::addRow("cancelled with songs left") << stop << 1 << Item::Wait << "已取消上传（已上传1首）";
        // Between the last item and the end of the run there is no current song, so the text is
        // empty whatever the last report was.
        QTest::addRow("past the end") << up << 3 << Item::Success << "";
        QTest::addRow("wait") << up << 0 << Item::Wait << "正在等待上传";
        QTest::addRow("hash") << up << 0 << Item::SumHash << "正在分析文件数据";
        QTest::addRow("lyric") << up << 0 << Item::UploadingLyric << "正在上传歌词...";
        QTest::addRow("cover") << up << 0 << Item::UploadingIcon << "正在上传封面...";
        QTest::addRow("file") << up << 0 << Item::UPloadingFile << "正在上传歌曲...";
        QTest::addRow("success") << up << 0 << Item::Success << "上传成功: 歌";
        QTest::addRow("failed") << up << 0 << Item::Faild << "上传失败: 歌";
        QTest::addRow("ignored") << up << 0 << Item::Ignore << "已存在，忽略上传: 歌";
    }
    void sheetStatus()
    {
        QFETCH(int, state);
        QFETCH(int, index);
        QFETCH(Item, report);
        QFETCH(QString, status);
        // The queue is taken to hold three songs with one of them uploaded, which is the number in
        // the cancelled text.
        QCOMPARE(MusicCloudUploadSheet_c::statusText(State(state), index, 3, u"歌"_s, report, 1), status);
    }
    void progressRedrawsAreThrottled()
    {
        // The queue is made with empty callbacks and is never started, so the reports come only
        // from the loop below.
        auto q = std::make_shared<MusicCloudUploadController_c>(MusicCloudUploadController_c::OnLoopEnd(), MusicCloudUploadController_c::OnSuccess());
        MusicCloudUploadSheet_c sheet(q);
        sheet.attach();
        QSignalSpy redraws(&sheet, &MusicCloudUploadSheet_c::progressChanged);
        QElapsedTimer t;
        t.start();
        double p = 0;
        while (t.elapsed() < 1000) {
            // Calls the sheet's callback directly, as fast as the loop can. The events are
            // processed in between, because a delayed redraw needs them to fire.
            q->onItemProgress(0, p, 100);
            p = std::min(100.0, p + 0.01);
            QCoreApplication::processEvents();
        }
        // This report arrives within the waiting time of an earlier one. It must still be shown
        // later, or the sheet would stop at an old value.
        q->onItemProgress(0, 37.5, 100);
        QTRY_COMPARE_WITH_TIMEOUT(sheet.progressText(), u"37.5 %"_s, 5000);
        // Thousands of reports, a handful of redraws (at most one per 250 ms, plus the last).
        QVERIFY2(redraws.size() <= 7, qPrintable(QString::number(redraws.size())));
        // At rest nothing fires.
        const int settled = int(redraws.size());
        // Longer than two of the 250 ms intervals, so a timer that kept running would show up as
        // one more redraw.
        QTest::qWait(600);
        QCOMPARE(redraws.size(), settled);
        // Detaching clears the progress callback and leaves the one for item states in place, so
        // code that watches the states goes on working.
        sheet.detach();
        QVERIFY(!q->onItemProgress);
        QVERIFY(q->onItemStateChange);
    }

    // ---- the list, the page and the editor

    void searchSongs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("hits");
        QTest::addRow("empty: all") << "" << QStringList{u"love"_s, u"Lovers"_s, u"其他"_s, u"dir"_s, u""_s};
        // Matching works in both directions: "Love Song" contains "love" and so finds it, although
        // the name does not contain the text. "Lovers" is in neither direction a part of it.
        QTest::addRow("text longer than the name") << "Love Song" << QStringList{u"love"_s};
        // Case is ignored, and here the names contain the text. "Lovers" has an empty artist,
        // which must not match by itself, or the longer text above would have found that row too.
        QTest::addRow("upper case") << "LOVE" << QStringList{u"love"_s, u"Lovers"_s};
        QTest::addRow("by artist") << "歌手乙" << QStringList{u"其他"_s};
        QTest::addRow("a folder by its name") << "DIR" << QStringList{u"dir"_s};
        QTest::addRow("none") << "xyz" << QStringList{};
    }
    void searchSongs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, hits);
        auto file = [](const QString &name, const QString &artist) {
            MusicCloudFileEntity_c f;
            f.fileNameId = name;
            f.info.name = name;
            f.info.artist = artist;
            return MusicCloudListItem_c::ofFile(f);
        };
        MusicCloudEntity_c dir;
        dir.name = u"dir"_s;
        // A file row without its file matches no text; the empty text keeps every row.
        const QList<MusicCloudListItem_c> rows{file(u"love"_s, u"甲"_s), file(u"Lovers"_s, u""_s), file(u"其他"_s, u"歌手乙"_s),
                                               MusicCloudListItem_c::ofDir(dir), MusicCloudListItem_c{}};
        QStringList got;
        // The callback must be called exactly once with the same rows that are returned, which the
        // last comparison checks by nesting the result in a list.
        QList<QList<MusicCloudListItem_c>> given;
        const QList<MusicCloudListItem_c> out =
            MusicCloudListCtrl::searchSongs(rows, text, [&given](const QList<MusicCloudListItem_c> &r) { given << r; });
        for (const MusicCloudListItem_c &r : out)
            got << MusicCloudListRow_c{r}.name();
        QCOMPARE(got, hits);
        QCOMPARE(given, QList<QList<MusicCloudListItem_c>>{out});
    }

    void countText_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("ticked");
        QTest::addColumn<QString>("text");
        QTest::addRow("5 rows") << false << 0 << "5";
        // The number of ticks appears only in edit mode and only when it is above zero; in the
        // other two rows the total stands alone.
        QTest::addRow("editing, 2 ticked") << true << 2 << "2/5";
        QTest::addRow("editing, none ticked") << true << 0 << "5";
    }
    void countText()
    {
        QFETCH(bool, editing);
        QFETCH(int, ticked);
        QFETCH(QString, text);
        QCOMPARE(MusicCloudListCtrl::countTextOf(editing, ticked, 5), text);
    }

    // The page: removing rows 2 and 5 deletes both files in one request, lowers the size by both
    // and writes the folder once, without the two rows.
    void pageRemovesRows()
    {
        QStringList names;
        qint64 total = 0;
        for (int i = 0; i < 5; ++i) {
            const QString path = writeSong(u"s%1.mp3"_s.arg(i), 1000 + i, char('a' + i));
            // Prepended because the newest file stands first in the folder: names.at(0) is file 4,
            // names.at(1) is file 3 and names.at(4) is file 0.
            names.prepend(cloud->seedFile(7, path, u"歌%1"_s.arg(i), u"手"_s));
            total += 1000 + i;
        }
        MusicCloudPageCtrl page;
        // The page loads by itself after construction. Its rows are placeholders until then, so
        // counting has to wait.
        QTRY_VERIFY_WITH_TIMEOUT(!page.store()->isAllShimmer(), 10000);
        QCOMPARE(page.store()->count(), 5);
        QVERIFY(pc()->rootDir());
        // The folder's size is set by hand to the sum of the five files, 5010. Removing the files
        // of 1003 and 1000 bytes must leave 3007.
        pc()->rootDir()->size = total;
        page.store()->editOpen();
        svc->clearRequests();
        // The indexes count from 0, so 1 and 4 are the second and fifth rows. The call gives false
        // here as it does after a refusal, so the outcome is read from the requests and the rows.
        QVERIFY(!dbWait(page.removeRows({1, 4})));
        const QList<FakeRequest> removes = svc->requestsTo(u"/api/cloud/file/remove"_s);
        QCOMPARE(removes.size(), 1);
        // The higher row comes first in the request: index 4, then index 1.
        QCOMPARE(removes.first().rawQuery, u"hash=%1&hash=%2"_s.arg(names.at(4), names.at(1)));
        QCOMPARE(svc->requestsTo(u"/api/cloud/dir/set"_s).size(), 1);
        QCOMPARE(cloud->folderNames(7), (QStringList{names.at(0), names.at(2), names.at(3)}));
        QCOMPARE(page.store()->count(), 3);
        QCOMPARE(pc()->rootDir()->size, total - (1000 + 3) - (1000 + 0));   // rows 2 and 5: files 3 and 0
        // A successful removal leaves edit mode, while the refused one in the next test stays in
        // it.
        QVERIFY(!page.store()->isEditing());
    }

    // A refused deletion changes nothing and keeps edit mode.
    void pageRemoveRefused()
    {
        cloud->seedFile(7, writeSong(u"a.mp3"_s, 1000, 'a'), u"甲"_s, u"乙"_s);
        MusicCloudPageCtrl page;
        QTRY_VERIFY_WITH_TIMEOUT(!page.store()->isAllShimmer(), 10000);
        page.store()->editOpen();
        // Only the deletion is refused. A folder write would still succeed, so its absence below
        // is the page's own decision.
        cloud->failWith(5000, u"/api/cloud/file/remove"_s);
        toasts.clear();
        QVERIFY(!dbWait(page.removeRows({0})));
        QCOMPARE(toasts, QStringList{u"删除失败"_s});
        QCOMPARE(page.store()->count(), 1);
        QVERIFY(page.store()->isEditing());
        QCOMPARE(svc->requestsTo(u"/api/cloud/dir/set"_s).size(), 0);
    }

    // A drag saved writes the new order; a file uploaded while the rows were edited stays in front
    // (the edit never saw it); an edited file is written with its new name.
    void pageSavesEdits()
    {
        const QString a = cloud->seedFile(7, writeSong(u"a.mp3"_s, 1000, 'a'), u"甲"_s, u"乙"_s);
        const QString b = cloud->seedFile(7, writeSong(u"b.mp3"_s, 1000, 'b'), u"丙"_s, u"丁"_s);
        MusicCloudPageCtrl page;
        QTRY_VERIFY_WITH_TIMEOUT(!page.store()->isAllShimmer(), 10000);
        QCOMPARE(page.store()->count(), 2);   // b, a
        page.store()->editOpen();
        // The target 2 lies behind the last row as counted before the move, so the first row lands
        // at the end: b, a becomes a, b.
        QVERIFY(page.store()->moveItem(0, 2, true));   // a, b
        // Index 1 is b after the move. The record is copied, renamed and put back, and the folder
        // held by the store is not changed by that.
        MusicCloudFileEntity_c edited = *page.store()->at(1).file;
        edited.info.name = u"新名"_s;
        page.store()->setItem(1, MusicCloudListItem_c::ofFile(edited));
        // An upload finishing meanwhile (as the queue's onSuccess does).
        MusicCloudFileEntity_c joined{.fileNameId = u"c_1"_s, .size = 5};
        // Goes into the held folder and not into the page's rows, so the save sees a file that is
        // in neither the rows nor the backup.
        QVERIFY(pc()->rootDir()->prevFile(joined));
        // The save passes both the edited rows and the backup taken when editing began; comparing
        // the two is how a removed file is told from one that joined later.
        QVERIFY(dbWait(page.store()->editSave(
            [&page](const QList<MusicCloudListItem_c> &rows, const std::optional<QList<MusicCloudListItem_c>> &backup, bool) {
                return page.saveRows(rows, backup);
            })));
        QCOMPARE(cloud->folderNames(7), (QStringList{u"c_1"_s, a, b}));
        QVERIFY(user().root.files.contains(u"新名"_s));
        // Saving without a change still writes.
        svc->clearRequests();
        // Here saveRows() is called directly with rows equal to the backup. It must not skip the
        // write, and the file that joined stays in front.
        page.store()->editOpen();
        QVERIFY(dbWait(page.saveRows(page.store()->list(), page.store()->backupList())));
        QCOMPARE(svc->requestsTo(u"/api/cloud/dir/set"_s).size(), 1);
        QCOMPARE(cloud->folderNames(7), (QStringList{u"c_1"_s, a, b}));
    }

    void filesToSave_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("backup");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("saved");
        QTest::addRow("plain reorder") << QStringList{u"b"_s, u"a"_s} << QStringList{u"a"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s}
                                       << QStringList{u"b"_s, u"a"_s};
        QTest::addRow("removed stays removed") << QStringList{u"b"_s} << QStringList{u"a"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s}
                                               << QStringList{u"b"_s};
        // c is held but missing from the backup, so it joined during the edit and goes in front. a
        // is in the backup but not in the rows, so it was removed. What remains is c, b.
        QTest::addRow("joined meanwhile kept in front") << QStringList{u"b"_s} << QStringList{u"a"_s, u"b"_s}
                                                        << QStringList{u"c"_s, u"a"_s, u"b"_s} << QStringList{u"c"_s, u"b"_s};
    }
    // The three inputs are the rows as edited, the rows when editing began and the folder as it is
    // now. The order comes from the first, and the other two only decide what was added meanwhile.
    void filesToSave()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, backup);
        QFETCH(QStringList, held);
        QFETCH(QStringList, saved);
        auto files = [](const QStringList &names) {
            QList<MusicCloudFileEntity_c> out;
            for (const QString &n : names)
                out << MusicCloudFileEntity_c{.fileNameId = n};
            return out;
        };
        auto items = [&files](const QStringList &names) {
            QList<MusicCloudListItem_c> out;
            for (const MusicCloudFileEntity_c &f : files(names))
                out << MusicCloudListItem_c::ofFile(f);
            return out;
        };
        QStringList got;
        for (const MusicCloudFileEntity_c &f : MusicCloudPageCtrl::filesToSave(items(rows), items(backup), files(held)))
            got << f.fileNameId;
        QCOMPARE(got, saved);
    }

    // A reload after an upload run shows in an open page outside edit mode only.
    void pageShowsReloads()
    {
        cloud->seedFile(7, writeSong(u"a.mp3"_s, 1000, 'a'), u"甲"_s, u"乙"_s);
        MusicCloudPageCtrl page;
        QTRY_VERIFY_WITH_TIMEOUT(!page.store()->isAllShimmer(), 10000);
        // Added on the service after the page has loaded, so the page knows one file and the
        // service two.
        cloud->seedFile(7, writeSong(u"b.mp3"_s, 1000, 'b'), u"丙"_s, u"丁"_s);
        page.store()->editOpen();
        QVERIFY(loaded());
        // loaded() updates the held folder only. The signal is sent by hand, as the end of an
        // upload run would send it.
        emit pc()->rootDirReloaded();
        QCOMPARE(page.store()->count(), 1);
        // Leaving edit mode does not by itself have to bring the new rows; a second signal outside
        // edit mode does.
        QVERIFY(dbWait(page.store()->editCancle()));
        emit pc()->rootDirReloaded();
        QCOMPARE(page.store()->count(), 2);
    }

    void editorChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("toast");
        QTest::addRow("ok") << "新名" << "新手" << "";
        QTest::addRow("empty artist ok") << "新名" << "" << "";
        QTest::addRow("empty name") << "" << "新手" << "歌曲名称 不符合要求, 限制1 ~ 1000个字符";
        // One character over the limit of 1000. An artist may be empty, while a name needs at
        // least one character.
        QTest::addRow("artist of 1001") << "新名" << QString(1001, u'x') << "艺术家 不符合要求, 限制0 ~ 1000个字符";
    }
    void editorChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, artist);
        QFETCH(QString, toast);
        MusicCloudFileEntity_c file{.fileNameId = u"n_1"_s, .size = 3};
        file.info.name = u"旧名"_s;
        file.info.artist = u"旧手"_s;
        // The editor gets the record inside a variant. The test keeps that variant to check at the
        // end that saving worked on a copy.
        const QVariant argument = QVariant::fromValue(file);
        EditMusicCloudSongCtrl editor;
        editor.load(argument);
        QCOMPARE(editor.songName(), u"旧名"_s);
        clearToast();
        svc->clearRequests();
        const QVariant saved = editor.save(name, artist);
        QCOMPARE(lastToast(), toast);
        // A refused input gives an invalid variant, so the caller can tell it from a saved record
        // without looking at the toast.
        QCOMPARE(saved.isValid(), toast.isEmpty());
        if (saved.isValid()) {
            const MusicCloudFileEntity_c out = saved.value<MusicCloudFileEntity_c>();
            QCOMPARE(out.info.name, name);
            QCOMPARE(out.info.artist, artist);
            // The edit stamps the record with a time, which was not set before; the file's name in
            // the cloud stays the same.
            QVERIFY(out.info.lasted_time.value_or(0) > 0);
            QCOMPARE(out.fileNameId, u"n_1"_s);
        }
        QCOMPARE(argument.value<MusicCloudFileEntity_c>().info.name, u"旧名"_s);   // the argument untouched
        QVERIFY(svc->requests().isEmpty());                                        // never the service
        // Without a file the inputs start empty.
        EditMusicCloudSongCtrl blank;
        // A variant that holds a text instead of a file is not an error: the editor opens with
        // empty inputs and a lyric id of -1.
        blank.load(QVariant(u"x"_s));
        QCOMPARE(blank.songName(), QString());
        QCOMPARE(blank.song().lrcid, -1);
    }

    // The menu by option: "搜索", the two additions only with enableAddToOther, "下载", then the
    // kit's rows.
    void menuByOption_data()
    {
        QTest::addColumn<bool>("addToOther");
        QTest::addColumn<QStringList>("ids");
        QTest::addRow("page") << true << QStringList{u"search"_s, u"addToOther"_s, u"addToPlaylist"_s, u"cloudDownload"_s, u"kit"_s};
        QTest::addRow("sheet") << false << QStringList{u"search"_s, u"cloudDownload"_s, u"kit"_s};
    }
    void menuByOption()
    {
        QFETCH(bool, addToOther);
        QFETCH(QStringList, ids);
        // The using declarations take over the base constructors and make onMenuTapFun callable
        // from the test without any behaviour being overridden.
        struct Probe : MusicCloudListCtrl {
            using MusicCloudListCtrl::MusicCloudListCtrl;
            using MusicCloudListCtrl::onMenuTapFun;
        };
        MusicCloudListStore store;
        Probe ctrl(&store, {});
        // Set before init(), so that the option is in force by the time the menu function is asked
        // for.
        ctrl.setEnableAddToOther(addToOther);
        ctrl.init();
        // The function receives the kit's rows and returns the full menu. One marked row stands
        // for them and must come back last, behind the rows of the list.
        const std::optional<MyListCtrlBase::MenuRows> rows =
            QCoro::waitFor(ctrl.onMenuTapFun()(MyListCtrlBase::MenuRows{MyListMenuRow_c{.id = u"kit"_s}}, false));
        QVERIFY(rows);
        QStringList got;
        for (const MyListMenuRow_c &r : *rows)
            got << r.id;
        QCOMPARE(got, ids);
    }

private:
    // Builds an mp3 with an embedded cover: a one-second tone is input 0 and one red 32x32 frame
    // is input 1, which is stored as an attached picture.
    static QString makeFixture()
    {
        const QString dir = QDir::homePath() + u"/fx"_s;
        QDir().mkpath(dir);
        const QString out = dir + u"/cover.mp3"_s;
        QProcess ff;
        ff.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                              u"sine=frequency=440:duration=1"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=red:s=32x32:d=1"_s,
                              u"-map"_s, u"0"_s, u"-map"_s, u"1"_s, u"-frames:v"_s, u"1"_s, u"-c:v"_s, u"png"_s,
                              u"-disposition:v"_s, u"attached_pic"_s, u"-id3v2_version"_s, u"3"_s, out});
        // A program that is not installed makes the wait fail, as does a run of over a minute;
        // both give an empty path, like an exit code other than 0.
        if (!ff.waitForFinished(60000) || ff.exitCode() != 0)
            return {};
        return out;
    }
};

// The main runs the slots in the order of their declaration, with init() and cleanup() around
// every data row. As the class is defined in this source file, its moc output is included below.
QTEST_MAIN(TestMusicCloud)
#include "tst_musiccloud.moc"
