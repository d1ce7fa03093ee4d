// The fake runners as a person starts them (build/tests/fake_playlist_runner and
// fake_bili_runner): --help prints the usage and stops without serving or making anything, an
// option a runner does not know is refused with the usage; an e-mail code asked for an address written percent-encoded
// (as the program sends it) is printed under the decoded address, and the printed code is the one
// the service then takes for binding that address.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

QString runner(const QString &name = u"fake_playlist_runner"_s) { return qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/tests/"_s + name; }

} // namespace

class TestPlaylistRunner : public QObject {
    Q_OBJECT

    QProcess m_runner;
    QByteArray m_out;
    QNetworkAccessManager m_net;

    // The envelope's code of the service's answer to a request (-1 without a JSON answer).
    qint64 ask(const QByteArray &method, const QString &address, const QByteArray &token = {})
    {
        QNetworkRequest request{QUrl(address, QUrl::StrictMode)};
        if (!token.isEmpty())
            request.setRawHeader("JwtUser", token);
        QNetworkReply *reply = m_net.sendCustomRequest(request, method);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(30000))
            return -1;
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        const auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
        return json.is_object() && json.contains("code") && json["code"].is_number_integer() ? json["code"].get<qint64>() : -1;
    }

private slots:
    void initTestCase()
    {
        for (const QString &name : {u"fake_playlist_runner"_s, u"fake_bili_runner"_s})
            if (!QFile::exists(runner(name)))
                QSKIP(qPrintable(u"needs build/tests/"_s + name));
    }

    void helpPrintsTheUsageAndStops_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("usage");         // its first line
        QTest::addColumn<QStringList>("options");   // named in the usage
        const QStringList playlist{u"--cloud-throttle="_s, u"--cloud-seed="_s, u"--version="_s, u"--notice="_s, u"--large-lyric="_s,
                                    u"--help"_s};
        const QStringList bili{u"media folder"_s, u"--help"_s, u"TESSELO_BILI_API_URL="_s};
        const QString playlistUsage = u"usage: fake_playlist_runner [port] [--cloud-throttle="_s;
        const QString biliUsage = u"usage: fake_bili_runner [media folder]\n"_s;
        QTest::addRow("playlist --help") << u"fake_playlist_runner"_s << QStringList{u"--help"_s} << 0 << playlistUsage << playlist;
        QTest::addRow("playlist -h") << u"fake_playlist_runner"_s << QStringList{u"-h"_s} << 0 << playlistUsage << playlist;
        QTest::addRow("playlist port --help") << u"fake_playlist_runner"_s << QStringList{u"0"_s, u"--help"_s} << 0 << playlistUsage << playlist;
        QTest::addRow("bili --help") << u"fake_bili_runner"_s << QStringList{u"--help"_s} << 0 << biliUsage << bili;
        QTest::addRow("bili -h") << u"fake_bili_runner"_s << QStringList{u"-h"_s} << 0 << biliUsage << bili;
        QTest::addRow("bili folder --help") << u"fake_bili_runner"_s << QStringList{u"media"_s, u"--help"_s} << 0 << biliUsage << bili;
        QTest::addRow("bili unknown option") << u"fake_bili_runner"_s << QStringList{u"--port=1"_s} << 2 << biliUsage << bili;
        QTest::addRow("bili two folders") << u"fake_bili_runner"_s << QStringList{u"a"_s, u"b"_s} << 2 << biliUsage << bili;
    }

    // Run in an empty folder: the runner makes nothing there (no folder named after the option).
    void helpPrintsTheUsageAndStops()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, usage);
        QFETCH(QStringList, options);
        QTemporaryDir here;
        QProcess help;
        help.setWorkingDirectory(here.path());
        help.start(runner(name), args);
        QVERIFY2(help.waitForFinished(30000), "the runner kept running");
        QCOMPARE(help.exitStatus(), QProcess::NormalExit);
        const QString out = QString::fromUtf8(help.readAllStandardOutput());
        const QString err = QString::fromUtf8(help.readAllStandardError());
        QVERIFY2(help.exitCode() == exitCode, qPrintable(u"exit code %1: %2%3"_s.arg(help.exitCode()).arg(out, err)));
        // The usage goes to the output when asked for, after the refusal to the error stream.
        const QString printed = exitCode == 0 ? out : err.section(u'\n', 1);
        QVERIFY2(printed.startsWith(usage), qPrintable(out + err));
        for (const QString &option : options)
            QVERIFY2(printed.contains(option), qPrintable(option));
        // It did not serve: no "listening" line.
        static const QRegularExpression listening(u"^listening\\b"_s, QRegularExpression::MultilineOption);
        QVERIFY2(!listening.match(out).hasMatch(), qPrintable(out));
        QCOMPARE(QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void printsTheCodeOfAnEncodedAddress()
    {
        connect(&m_runner, &QProcess::readyReadStandardOutput, this, [this] { m_out += m_runner.readAllStandardOutput(); });
        m_runner.start(runner(), {});
        QTRY_VERIFY_WITH_TIMEOUT(m_out.contains("listening "), 30000);
        const QString base = QString::fromUtf8(m_out.mid(m_out.indexOf("listening ") + 10).split('\n').value(0)).trimmed();
        QVERIFY2(base.startsWith(u"http://127.0.0.1:"_s), qPrintable(base));

        // "other" has no address bound: the code to bind one is made and printed.
        QCOMPARE(ask("GET", base + u"/api/user/get/bind_emailcode?email=other%40example.com"_s), 2000);
        static const QRegularExpression line(u"^code for (\\S*): (.*)$"_s, QRegularExpression::MultilineOption);
        QTRY_VERIFY_WITH_TIMEOUT(line.match(QString::fromUtf8(m_out)).hasMatch(), 30000);
        const QRegularExpressionMatch printed = line.match(QString::fromUtf8(m_out));
        QCOMPARE(printed.captured(1), u"other@example.com"_s);
        const QString code = printed.captured(2).trimmed();
        QVERIFY2(QRegularExpression(u"^[0-9]{6}$"_s).match(code).hasMatch(), qPrintable(printed.captured(0)));

        // The printed code is the one the service takes: the address is bound with it.
        QCOMPARE(ask("POST", base + u"/api/user/set/email?email=other%40example.com&emailcode="_s + code, "other-token"), 2000);
    }

    void cleanup()
    {
        if (m_runner.state() != QProcess::NotRunning) {
            m_runner.terminate();
            if (!m_runner.waitForFinished(10000))
                m_runner.kill();
            m_runner.waitForFinished(10000);
        }
    }
};

QTEST_GUILESS_MAIN(TestPlaylistRunner)
#include "tst_playlist_runner.moc"
