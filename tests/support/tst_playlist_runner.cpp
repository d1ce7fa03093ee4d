// The playlist runner as a person starts it (build/tests/fake_playlist_runner): --help prints its
// usage and stops without serving; an e-mail code asked for an address written percent-encoded
// (as the program sends it) is printed under the decoded address, and the printed code is the one
// the service then takes for binding that address.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

QString runner() { return qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/tests/fake_playlist_runner"_s; }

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
        if (!QFile::exists(runner()))
            QSKIP("needs build/tests/fake_playlist_runner");
    }

    void helpPrintsTheUsageAndStops()
    {
        QProcess help;
        help.start(runner(), {u"--help"_s});
        QVERIFY2(help.waitForFinished(30000), "the runner kept running after --help");
        QCOMPARE(help.exitStatus(), QProcess::NormalExit);
        QCOMPARE(help.exitCode(), 0);
        const QString out = QString::fromUtf8(help.readAllStandardOutput());
        QVERIFY2(out.startsWith(u"usage: fake_playlist_runner [port]"_s), qPrintable(out));
        for (const QString &option : {u"--cloud-throttle="_s, u"--cloud-seed="_s, u"--version="_s, u"--notice="_s, u"--large-lyric="_s,
                                      u"--help"_s})
            QVERIFY2(out.contains(option), qPrintable(option));
        QVERIFY2(!out.contains(u"listening"_s), qPrintable(out));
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
