// The fake runners as a person starts them (build/tests/fake_playlist_runner and
// fake_bili_runner): --help prints the usage and stops without serving or making anything, an
// argument a runner does not know is refused with the usage; a stop signal ends a runner with
// what it made in the temporary folder removed; the bili runner's usage runs in a shell as
// written; an e-mail code asked for an address written percent-encoded (as the program sends it)
// is printed under the decoded address, and the printed code is the one the service then takes
// for binding that address.
#include "StopProcess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString runner(const QString &name = u"fake_playlist_runner"_s) { return qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/tests/"_s + name; }

QStringList entriesOf(const QString &folder) { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

// The runner's output up to and with the first line that starts with `last` (the fake Bilibili
// makes its media first: slow under load); empty when it ended or stayed silent first.
QString readUntil(QProcess &p, const QString &last)
{
    QString out;
    QDeadlineTimer deadline(180000);
    while (!deadline.hasExpired()) {
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine());
            out += line;
            if (line.startsWith(last))
                return out;
        }
        if (p.state() == QProcess::NotRunning)
            break;
        p.waitForReadyRead(100);
    }
    return {};
}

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
        const QStringList bili{u"media folder"_s, u"--background"_s, u"--help"_s, u"TESSELO_BILI_API_URL="_s};
        const QString playlistUsage = u"usage: fake_playlist_runner [port] [--cloud-throttle="_s;
        const QString biliUsage = u"usage: fake_bili_runner [--background] [media folder]\n"_s;
        QTest::addRow("playlist --help") << u"fake_playlist_runner"_s << QStringList{u"--help"_s} << 0 << playlistUsage << playlist;
        QTest::addRow("playlist -h") << u"fake_playlist_runner"_s << QStringList{u"-h"_s} << 0 << playlistUsage << playlist;
        QTest::addRow("playlist port --help") << u"fake_playlist_runner"_s << QStringList{u"0"_s, u"--help"_s} << 0 << playlistUsage << playlist;
        QTest::addRow("playlist unknown option") << u"fake_playlist_runner"_s << QStringList{u"--no-such-option"_s} << 2 << playlistUsage
                                                 << playlist;
        QTest::addRow("playlist option without value") << u"fake_playlist_runner"_s << QStringList{u"0"_s, u"--version"_s} << 2
                                                       << playlistUsage << playlist;
        QTest::addRow("playlist port not a number") << u"fake_playlist_runner"_s << QStringList{u"80a"_s} << 2 << playlistUsage << playlist;
        QTest::addRow("playlist two ports") << u"fake_playlist_runner"_s << QStringList{u"0"_s, u"0"_s} << 2 << playlistUsage << playlist;
        QTest::addRow("bili --help") << u"fake_bili_runner"_s << QStringList{u"--help"_s} << 0 << biliUsage << bili;
        QTest::addRow("bili --background --help") << u"fake_bili_runner"_s << QStringList{u"--background"_s, u"--help"_s} << 0 << biliUsage
                                                  << bili;
        QTest::addRow("bili -h") << u"fake_bili_runner"_s << QStringList{u"-h"_s} << 0 << biliUsage << bili;
        QTest::addRow("bili folder --help") << u"fake_bili_runner"_s << QStringList{u"media"_s, u"--help"_s} << 0 << biliUsage << bili;
        QTest::addRow("bili unknown option") << u"fake_bili_runner"_s << QStringList{u"--port=1"_s} << 2 << biliUsage << bili;
        QTest::addRow("bili two folders") << u"fake_bili_runner"_s << QStringList{u"a"_s, u"b"_s} << 2 << biliUsage << bili;
        QTest::addRow("bili --background two folders") << u"fake_bili_runner"_s << QStringList{u"--background"_s, u"a"_s, u"b"_s} << 2
                                                       << biliUsage << bili;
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
        QCOMPARE(entriesOf(here.path()), QStringList());
    }

    void stopSignalRemovesWhatItMade_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("signal");   // SIGPIPE: the reader of its output goes away
        for (const QString &name : {u"fake_playlist_runner"_s, u"fake_bili_runner"_s})
            for (const auto &[signal, signalName] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}, std::pair{SIGHUP, "SIGHUP"}})
                QTest::addRow("%s %s", qPrintable(name), signalName) << name << signal;
        QTest::addRow("fake_playlist_runner | head -n 3") << u"fake_playlist_runner"_s << int(SIGPIPE);
    }

    // With a temporary folder of its own (TMPDIR), a runner that serves has made its folders
    // there (the playlist runner's WebDAV key, the cloud's objects; the bili runner's media); a
    // stop signal ends it normally and the folder is empty again.
    void stopSignalRemovesWhatItMade()
    {
        QFETCH(QString, name);
        QFETCH(int, signal);
        if (name == u"fake_bili_runner"_s && QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty())
            QSKIP("needs ffmpeg (the fake Bilibili makes its media with it)");
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TMPDIR"_s, tmp.path());
        p.setProcessEnvironment(env);
        QProcess head;   // reads its first three lines and goes
        if (signal == SIGPIPE) {
            p.setStandardOutputProcess(&head);
            head.start(u"head"_s, {u"-n"_s, u"3"_s});
        }
        p.start(runner(name), {});
        const QString out = signal == SIGPIPE ? readUntil(head, u"cloud storage"_s) : readUntil(p, u"listening"_s);
        QVERIFY2(!out.isEmpty(), qPrintable(QString::fromUtf8(p.readAllStandardError())));
        QVERIFY2(!entriesOf(tmp.path()).isEmpty(), "it made nothing in its temporary folder");
        if (name == u"fake_playlist_runner"_s) {
            static const QRegularExpression key(u"^webdav key (.*)$"_s, QRegularExpression::MultilineOption);
            const QString file = key.match(out).captured(1);
            QVERIFY2(file.startsWith(tmp.path() + u'/') && QFile::exists(file), qPrintable(out));
        }

        if (signal == SIGPIPE) {
            // The line of the next request goes into a pipe that nobody reads any more.
            QVERIFY(head.waitForFinished(30000));
            ask("GET", out.section(u"listening "_s, 1).section(u'\n', 0, 0).trimmed() + u"/api/global/available"_s);
        } else {
            QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
        }
        // It may have ended while the request was under way.
        QVERIFY2(p.state() == QProcess::NotRunning || p.waitForFinished(60000), "the runner kept running");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(entriesOf(tmp.path()), QStringList());
    }

    // The lines under "Run the program against it" in the bili runner's usage, run by sh as
    // written from a source folder (build/tests/fake_bili_runner, build/bin/tesselo), with the
    // runners' folder on PATH too: they return, the stand-in for the program finds the three
    // addresses in its environment while the fake's media lie in the temporary folder, and the
    // usage's last line stops the fake, which ends normally with that folder empty.
    void biliUsageRunsAsWritten()
    {
        if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty())
            QSKIP("needs ffmpeg (the fake Bilibili makes its media with it)");
        QProcess help;
        help.start(runner(u"fake_bili_runner"_s), {u"--help"_s});
        QVERIFY(help.waitForFinished(30000));
        const QString usage = QString::fromUtf8(help.readAllStandardOutput());
        const qsizetype at = usage.indexOf(u"\nRun the program against it"_s);
        QVERIFY2(at >= 0, qPrintable(usage));
        QStringList lines = usage.mid(at + 1).split(u'\n', Qt::SkipEmptyParts).mid(1);
        for (QString &line : lines)
            line = line.trimmed();
        const QString script = lines.join(u'\n') + u'\n';

        QTemporaryDir tree;
        QTemporaryDir tmp;
        QVERIFY(tree.isValid() && tmp.isValid());
        QVERIFY(QDir(tree.path()).mkpath(u"build/tests"_s) && QDir(tree.path()).mkpath(u"build/bin"_s));
        QVERIFY(QFile::link(runner(u"fake_bili_runner"_s), tree.filePath(u"build/tests/fake_bili_runner"_s)));
        QFile program(tree.filePath(u"build/bin/tesselo"_s));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\nenv | grep '^TESSELO_BILI_' | sort > \"$0.env\"\nls -A \"$TMPDIR\" > \"$0.tmp\"\n");
        program.close();
        QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        // The fake goes on after the shell: this process adopts it, to see how it ends.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TMPDIR"_s, tmp.path());
        env.insert(u"PATH"_s, tree.filePath(u"build/tests"_s) + u':' + env.value(u"PATH"_s));
        for (const QString &name : {u"TESSELO_BILI_API_URL"_s, u"TESSELO_BILI_WWW_URL"_s, u"TESSELO_BILI_SPACE_URL"_s})
            env.remove(name);   // the closed port the tests use elsewhere
        shell.setProcessEnvironment(env);
        shell.setWorkingDirectory(tree.path());
        shell.setChildProcessModifier([] { ::setsid(); });   // one group to end, whatever is left
        shell.start(u"sh"_s, {u"-c"_s, script});
        QVERIFY(shell.waitForStarted());
        const pid_t group = pid_t(shell.processId());
        const auto endGroup = qScopeGuard([group, &shell] {
            ::kill(-group, SIGKILL);
            shell.waitForFinished(10000);
            while (::waitpid(-group, nullptr, 0) > 0) {
            }
            ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        });
        QVERIFY2(shell.waitForFinished(180000), qPrintable(u"the usage's lines did not return:\n"_s + script));
        QVERIFY2(shell.exitCode() == 0, qPrintable(script + QString::fromUtf8(shell.readAllStandardError())));

        QFile seen(program.fileName() + u".env"_s);
        QVERIFY2(seen.open(QIODevice::ReadOnly), "the program was not started");
        static const QRegularExpression address(u"^TESSELO_BILI_(API|WWW|SPACE)_URL=http://127\\.0\\.0\\.1:[0-9]+$"_s);
        const QStringList variables = QString::fromUtf8(seen.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(variables.size(), 3);
        for (const QString &line : variables)
            QVERIFY2(address.match(line).hasMatch(), qPrintable(line));
        QFile listing(program.fileName() + u".tmp"_s);
        QVERIFY(listing.open(QIODevice::ReadOnly));
        QVERIFY2(!listing.readAll().trimmed().isEmpty(), "no media in the temporary folder while the fake served");

        // The fake, stopped by the usage's kill, ends normally: this process adopted it, and the
        // shell's group holds nothing else any more.
        int status = -1;
        pid_t ended = 0;
        QDeadlineTimer deadline(60000);
        while ((ended = ::waitpid(-group, &status, WNOHANG)) == 0 && !deadline.hasExpired())
            QTest::qWait(50);
        QVERIFY2(ended > 0, "the fake did not end");
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
        QCOMPARE(entriesOf(tmp.path()), QStringList());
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
        stopProcess(m_runner);
    }
};

QTEST_GUILESS_MAIN(TestPlaylistRunner)
#include "tst_playlist_runner.moc"
