// The hidden settings page's log upload against the fake object storage: what is sent, what is
// trimmed and emptied, and that nothing is lost when the upload fails.
#include "FakeCos.h"
#include "HideSettingCtrl.h"
#include "MyLogUpload.h"
#include "ServicePoint.h"
#include "SettingTestSupport.h"

#include <QFile>
#include <QTest>

class TestLogUpload : public QObject {
    Q_OBJECT

    SettingTestStores s;
    FakeService svc;
    FakeCos cos{svc};
    QStringList toasts;

    static QByteArray content(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A sparse file of `size` bytes with a mark at its head and one at its end.
    static void makeLog(const QString &path, qint64 size)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QVERIFY(f.resize(size));
        f.write("HEAD");
        f.seek(size - 3);
        f.write("END");
    }
    // The objects stored, in upload order: the address requests carry the type.
    QList<std::pair<QString, QByteArray>> uploads() const
    {
        QList<std::pair<QString, QByteArray>> out;
        for (const FakeRequest &r : svc.requestsTo("/api/proxy/cos/upload/geturl"))
            out << std::pair(r.query.queryItemValue("type"), cos.objects.value("obj-" + r.query.queryItemValue("hash_md5")));
        return out;
    }

private slots:
    void initTestCase()
    {
        s.open();
        pointAtService(svc, &toasts);
    }
    void init()
    {
        svc.clearRequests();
        cos.objects.clear();
        cos.putStatus = 200;
        cos.onPut = nullptr;
        MyLogger::initDo();   // (re)opens both files in the temporary documents folder
    }

    // An info log under 10 MiB is sent whole; from 10 MiB on only its last 10 MiB less 1 KiB. Only
    // the bytes sent are removed: what is logged while they travel stays.
    void sizes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("sent");
        QTest::addRow("10,485,759 bytes") << qint64(10485759) << qint64(10485759);
        QTest::addRow("10,485,760 bytes") << qint64(10485760) << qint64(10484736);
    }
    void sizes()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, sent);
        const QString info = MyLogger::infoLogFile();
        const QString err = MyLogger::errLogFile();
        makeLog(info, size);
        makeLog(err, 1000);
        const QByteArray errBefore = content(err);
        cos.onPut = [](const FakeRequest &) {
            MyLogger::_instance().info(MyLogItem("during the upload"));
            MyLogger::_instance().severe(MyLogItem("an error during the upload"));
        };
        MyLogUpload upload;
        QVERIFY(dbWait(upload.run()));
        QCOMPARE(upload.progress(), 1.0);
        QVERIFY(!upload.uploading());

        const auto up = uploads();
        QCOMPARE(up.size(), 2);
        QCOMPARE(up[0].first, QString("12"));
        QCOMPARE(up[0].second.size(), sent);
        QVERIFY(up[0].second.endsWith("END"));
        QCOMPARE(up[0].second.startsWith("HEAD"), sent == size);
        QCOMPARE(up[1].first, QString("11"));
        QVERIFY(up[1].second.startsWith(errBefore));   // with what was logged before its turn

        // What remains of each log is what was written while it was sent.
        const QByteArray infoLeft = content(info);
        QVERIFY(infoLeft.startsWith("{"));
        QVERIFY(infoLeft.contains("during the upload"));
        QVERIFY(!infoLeft.contains("END"));
        QVERIFY(content(err).contains("an error during the upload"));
        QVERIFY(!content(err).contains("HEAD"));
        // The logger goes on writing into the emptied file.
        MyLogger::_instance().info(MyLogItem("after the upload"));
        QVERIFY(content(info).contains("after the upload"));
    }

    void progressWithoutFiles()
    {
        MyLogger::closeFiles();
        QFile::remove(MyLogger::infoLogFile());
        QFile::remove(MyLogger::errLogFile());
        MyLogUpload upload;
        QList<double> seen;
        connect(&upload, &MyLogUpload::changed, this, [&] { seen << upload.progress(); });
        QCOMPARE(upload.progress(), 0.0);
        QVERIFY(upload.uploading());
        QVERIFY(dbWait(upload.run()));
        QCOMPARE(seen, (QList<double>{0.5, 1.0, 1.0}));   // the last one clears the flag
        QVERIFY(!upload.uploading());
        QVERIFY(svc.requestsTo("/api/proxy/cos/upload/geturl").isEmpty());
    }

    void progressFollowsTheSending()
    {
        makeLog(MyLogger::infoLogFile(), 4 * 1024 * 1024);
        MyLogUpload upload;
        QList<double> seen;
        connect(&upload, &MyLogUpload::changed, this, [&] { seen << upload.progress(); });
        QVERIFY(dbWait(upload.run()));
        QCOMPARE(seen.value(0), 0.1);
        QCOMPARE(seen.constLast(), 1.0);
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
        QVERIFY(seen.contains(0.5));
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(), [](double p) { return p > 0.1 && p < 0.5; }));
        QCOMPARE(uploads().value(0).second.size(), 4 * 1024 * 1024);
    }

    // A failed PUT: the upload stops, nothing is emptied, the failure is logged.
    void failingPutKeepsTheLogs()
    {
        makeLog(MyLogger::infoLogFile(), 5000);
        const QByteArray before = content(MyLogger::infoLogFile());
        cos.putStatus = 500;
        LogCapture failures(MyLogLevel::Severe);
        MyLogUpload upload;
        QVERIFY(!dbWait(upload.run()));
        QVERIFY(!upload.uploading());
        QVERIFY(upload.progress() >= 0.1 && upload.progress() <= 0.5);   // where the sending left it
        QVERIFY(content(MyLogger::infoLogFile()).startsWith(before));
        QVERIFY(failures.lines().join('\n').contains("日志上传失败"));
        QCOMPARE(svc.requestsTo("/api/proxy/cos/upload/geturl").size(), 1);   // the error log is not tried
    }

    // The sign-in token never reaches the logs, so never the storage: the uploaded error log holds
    // the failed request with its header masked.
    void noTokenInTheUploadedBytes()
    {
        const QString token = "eyJ-secret-sign-in-token-42";
        MyNet_c::to()->setJwtUser(token);
        svc.on("GET", "/api/fails/for/the/log", FakeReply::text("no", "text/plain", 500));
        dbWait(MyNet_c::to()->myGet("/api/fails/for/the/log", false));
        QVERIFY(content(MyLogger::errLogFile()).contains("/api/fails/for/the/log"));
        MyLogUpload upload;
        QVERIFY(dbWait(upload.run()));
        MyNet_c::to()->setJwtUser(QString());
        QByteArray all;
        for (const auto &[type, bytes] : uploads())
            all += bytes;
        QVERIFY(all.contains("/api/fails/for/the/log"));
        QVERIFY(all.contains("JwtUser"));
        QVERIFY(!all.contains(token.toUtf8()));
        for (const FakeRequest &put : svc.requestsTo("/cos/object"))
            QVERIFY(!put.hasHeader("JwtUser"));
    }

    // The administration row is listed only while its setting is on, as it was at the page's
    // opening.
    void administrationRow()
    {
        const auto titles = [](const HideSettingCtrl &page) {
            QStringList out;
            for (const QVariant &row : page.rows())
                out << row.toMap().value("title").toString();
            return out;
        };
        HideSettingCtrl before;
        QCOMPARE(titles(before), (QStringList{"日志", "上传日志", "自定义服务器", "当前音乐播放信息", "Libmpv 控制台"}));
        before.toggleServerManage();
        QCOMPARE(SettingTestStores::row(SettingStore::showServerManageRow), std::optional<QString>("true"));
        QCOMPARE(titles(before).size(), 5);
        QCOMPARE(titles(HideSettingCtrl()).constLast(), QString("后台管理"));
        before.toggleServerManage();
        QCOMPARE(titles(HideSettingCtrl()).size(), 5);
        // Nothing plays: the source reads "null".
        QCOMPARE(before.playbackInfo().value("src").toString(), QString("null"));
    }
};

QTEST_GUILESS_MAIN(TestLogUpload)
#include "tst_logupload.moc"
