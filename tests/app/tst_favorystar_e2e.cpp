// The favourite star of the now-playing page in the program itself, against the fake playlist
// service (fake_playlist_runner on 127.0.0.1) with a stored sign-in: the user's lists fill the
// cache rows, a click on the star adds the playing song to the favourites through the service, and
// a second start with the service gone still serves the cached lists and shows the star; a click
// then fails and the star stays. Runs on an X server of its own with a private session bus and a
// PulseAudio null sink. With TESSELO_SHOT_DIR set, it leaves screenshots of the page there.
#include "MyDataBase_c.h"
#include "MyLogger.h"
#include "NowPlayingBar.h"
#include "RunProcess.h"
#include "StopProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

QString program() { return qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/bin/tesselo"_s; }
QString runner() { return qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/tests/fake_playlist_runner"_s; }
QString root() { return qEnvironmentVariable("TESSELO_TEST_ROOT"); }
QString docs() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
QString dbFile() { return docs() + u"/database/sqlite/"_s + QString::fromLatin1(MyDataBase_c::fileName); }

// The log entries of one of the program's log files ("info" or "error"), as prefix and texts.
QList<std::pair<QString, QStringList>> logEntries(const QString &which)
{
    QFile file(docs() + u"//lorimel//log/"_s + which + u".log"_s);
    QList<std::pair<QString, QStringList>> entries;
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QString &entry : QString::fromUtf8(file.readAll()).split(QString::fromLatin1(MyLogger::separator))) {
        const MyLogRecord record = MyLogRecord::fromJsonStr(entry.trimmed());
        if (record.levelValue != -777)
            entries.append(std::pair{record.content.prefix.value_or(QString()), record.content.msg.value_or(QStringList())});
    }
    return entries;
}

int countEntries(const QString &which, const QString &prefix, const QString &containing)
{
    const auto entries = logEntries(which);
    return int(std::count_if(entries.begin(), entries.end(), [&](const auto &e) {
        return e.first == prefix && e.second.join(u' ').contains(containing);
    }));
}

QString sql(const QString &query) { return QString::fromUtf8(runProcess(u"sqlite3"_s, {dbFile(), query}).out).trimmed(); }

// The use count and whether data is there, by id, of a table's rows asked for, read with the
// sqlite3 client.
QMap<qint64, std::pair<int, bool>> cacheRows(const QString &table, const QList<qint64> &ids)
{
    QStringList list;
    for (qint64 id : ids)
        list << QString::number(id);
    QMap<qint64, std::pair<int, bool>> rows;
    for (const QString &line : sql(u"SELECT id, useNum, length(data) > 0 FROM %1 WHERE id IN (%2);"_s.arg(table, list.join(u','))).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'|');
        if (f.size() == 3)
            rows.insert(f[0].toLongLong(), {f[1].toInt(), f[2] == u"1"_s});
    }
    return rows;
}

// The rows a signed-in start reads the user's lists from: the settings rows of the created,
// starred and favourite ids and the created lists' records, and the favourites' playlist and song
// rows.
QList<std::pair<QString, qint64>> listRows(qint64 favoryPid)
{
    return {{u"SingletionDB"_s, 1100000}, {u"SingletionDB"_s, 1100011}, {u"SingletionDB"_s, 1100001},
            {u"SingletionDB"_s, 1100003}, {u"PlaylistEntityDB"_s, favoryPid}, {u"SongEntityDB"_s, favoryPid}};
}

QMap<std::pair<QString, qint64>, std::pair<int, bool>> cacheRows(const QList<std::pair<QString, qint64>> &which)
{
    QMap<std::pair<QString, qint64>, std::pair<int, bool>> rows;
    for (const auto &[table, id] : which)
        if (const auto row = cacheRows(table, {id}); row.contains(id))
            rows.insert({table, id}, row.value(id));
    return rows;
}

QString xdotool(const QStringList &args) { return QString::fromUtf8(runProcess(u"xdotool"_s, args, 20000).out).trimmed(); }

void writeRows(const QList<std::pair<qint64, QString>> &values)
{
    QDir().mkpath(QFileInfo(dbFile()).absolutePath());
    auto db = MyDataBase_c::openHere(dbFile());
    QList<SingletionEntityDB> rows;
    for (const auto &[id, value] : values)
        rows << SingletionEntityDB::fromCreate(value, id);
    db->singletion.setsSync(rows);
    db->close();
}

} // namespace

class TestFavoryStarEndToEnd : public QObject {
    Q_OBJECT

    QProcess m_runner;
    QByteArray m_runnerOut;
    QProcess m_program;
    QString m_window;
    QPoint m_star;
    int m_starRadius = 0;
    double m_unit = 0;

    static bool fail(const char *why)
    {
        qWarning("%s", why);
        return false;
    }

    // Starts the program on the tone, pointed at `service`, and opens the now-playing page.
    bool startAndOpenPage(const QString &service)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TESSELO_SERVICE_URL"_s, service);
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const int plays = countEntries(u"info"_s, u"play song"_s, u"tone"_s);
        m_program.start(program(), {root() + u"/tone.wav"_s});
        if (!m_program.waitForStarted())
            return fail("the program did not start");
        if (!QTest::qWaitFor([&] { return countEntries(u"info"_s, u"play song"_s, u"tone"_s) > plays; }, 30000))
            return fail("the program did not open the song");
        m_window = xdotool({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(m_program.processId())})
                       .split(u'\n').value(0);
        if (m_window.isEmpty())
            return fail("no window");
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        xdotool({u"key"_s, u"--window"_s, m_window, u"ctrl+Return"_s});

        std::optional<NowPlayingBar> bar;
        if (!QTest::qWaitFor([&] { return (bar = NowPlayingBar::of(m_window)).has_value(); }, 10000))
            return fail("the window is not landscape");
        m_star = bar->star;
        m_starRadius = int(42 * bar->unit);
        m_unit = bar->unit;
        QTest::qWait(2000);   // the page slides up
        return true;
    }

    QImage shot(const QString &name = QString())
    {
        const QString file = root() + u"/shot.png"_s;
        QFile::remove(file);
        runProcess(u"import"_s, {u"-window"_s, m_window, file}, 30000);
        QImage image(file);
        const QString dir = qEnvironmentVariable("TESSELO_SHOT_DIR");
        if (!name.isEmpty() && !dir.isEmpty() && !image.isNull()) {
            QDir().mkpath(dir);
            image.save(dir + u'/' + name + u".png"_s);
        }
        return image;
    }

    // Whether the star is filled: the star's outline icon leaves its middle the colour of what
    // lies around the button; the filled one covers it.
    std::optional<bool> starFilled()
    {
        const QImage image = shot();
        if (image.isNull())
            return std::nullopt;
        const auto average = [&](QPoint at, int r) {
            double sum[3] = {0, 0, 0};
            int n = 0;
            for (int y = at.y() - r; y <= at.y() + r; ++y)
                for (int x = at.x() - r; x <= at.x() + r; ++x) {
                    const QColor c = image.pixelColor(std::clamp(x, 0, image.width() - 1), std::clamp(y, 0, image.height() - 1));
                    sum[0] += c.red();
                    sum[1] += c.green();
                    sum[2] += c.blue();
                    ++n;
                }
            return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
        };
        const auto middle = average(m_star + QPoint(0, m_starRadius / 8), 2);
        const int r = m_starRadius;
        double distance = 1e9;
        for (QPoint corner : {QPoint(-r, -r), QPoint(r, -r), QPoint(-r, r), QPoint(r, r)}) {
            const auto around = average(m_star + corner, 1);
            distance = std::min(distance, std::abs(middle[0] - around[0]) + std::abs(middle[1] - around[1])
                                              + std::abs(middle[2] - around[2]));
        }
        return distance > 60;
    }

    void clickStar()
    {
        xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(m_star.x()), QString::number(m_star.y()),
                 u"click"_s, u"1"_s});
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
            || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-pulse.sh, a session bus and an X display");
        for (const auto &[tool, arg] : {std::pair{u"xdotool"_s, u"version"_s}, std::pair{u"sqlite3"_s, u"-version"_s},
                                        std::pair{u"import"_s, u"-version"_s}, std::pair{u"sox"_s, u"--version"_s}})
            if (runProcess(tool, {arg}).code != 0)
                QSKIP(qPrintable(u"needs "_s + tool));
        QVERIFY(QFile::exists(program()));
        QVERIFY(QFile::exists(runner()));
        QCOMPARE(runProcess(u"sox"_s, {u"-n"_s, u"-r"_s, u"44100"_s, u"-c"_s, u"2"_s, root() + u"/tone.wav"_s, u"synth"_s,
                                      u"60"_s, u"sine"_s, u"440"_s}, 60000).code, 0);
        // Not a first start (the agreement was given before), signed in as the runner's user, in
        // the light theme.
        writeRows({{1200000, QString()}, {1200005, u"800"_s}, {1210000, u"1"_s},
                   {1000000, uR"({"uid":7,"name":"tester","passwd":"","jwt":"runner-token"})"_s}});
    }
    void cleanupTestCase()
    {
        stopProcess(m_program);
        stopProcess(m_runner);
    }

    void starWithTheServiceAndWithout()
    {
        connect(&m_runner, &QProcess::readyReadStandardOutput, this, [this] { m_runnerOut += m_runner.readAllStandardOutput(); });
        m_runner.start(runner(), {});
        QVERIFY(m_runner.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_runnerOut.contains("listening "), 20000);
        const QString service = QString::fromUtf8(m_runnerOut.mid(m_runnerOut.indexOf("listening ") + 10).split('\n').value(0)).trimmed();
        QVERIFY(service.startsWith(u"http://127.0.0.1:"_s));

        // With the service: the user's lists fill the cache rows.
        QVERIFY(startAndOpenPage(service));
        QTRY_VERIFY_WITH_TIMEOUT(sql(u"SELECT data FROM SingletionDB WHERE id = 1100003;"_s).toLongLong() > 0, 30000);
        const qint64 favoryPid = sql(u"SELECT data FROM SingletionDB WHERE id = 1100003;"_s).toLongLong();
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            const auto rows = cacheRows(listRows(favoryPid));
            return rows.size() == listRows(favoryPid).size()
                && std::all_of(rows.begin(), rows.end(), [](const auto &r) { return r.second; });
        }(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(starFilled(), std::optional<bool>(false), 20000);

        // The star adds the playing song to the favourites through the service and fills; again,
        // it takes the song out and empties; a third time it is in once more.
        m_runnerOut.clear();
        for (int i = 1; i <= 3; ++i) {
            clickStar();
            QTRY_COMPARE_WITH_TIMEOUT(m_runnerOut.count("POST /api/playlist/set/list/songs"), i, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(starFilled(), std::optional<bool>(i != 2), 20000);
        }
        shot(u"star-light"_s);
        // The reloaded favourites reach the cache.
        QTRY_VERIFY_WITH_TIMEOUT(sql(u"SELECT data FROM SongEntityDB WHERE id = %1;"_s.arg(favoryPid)).contains(u"tone.wav"_s), 30000);
        const auto before = cacheRows(listRows(favoryPid));
        QCOMPARE(before.size(), listRows(favoryPid).size());
        const int favoryLoads = countEntries(u"info"_s, u"load_playlist_favory"_s, u"3 songs"_s);
        stopProcess(m_program);
        stopProcess(m_runner);

        // Without the service, in the night theme: the cached lists serve, each read counted in
        // its row, and the star shows the song as a favourite.
        writeRows({{1210000, u"2"_s}});
        QVERIFY(startAndOpenPage(service));
        QTRY_VERIFY_WITH_TIMEOUT(countEntries(u"info"_s, u"load_playlist_favory"_s, u"3 songs"_s) > favoryLoads, 30000);
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            const auto rows = cacheRows(listRows(favoryPid));
            return std::all_of(before.keyBegin(), before.keyEnd(),
                               [&](const auto &key) { return rows.value(key).first > before.value(key).first; });
        }(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(starFilled(), std::optional<bool>(true), 20000);
        shot(u"star-night"_s);

        // A click cannot reach the service: the failure is told and the star stays filled. The
        // start-up loads' own failures are told first; their toast goes before the click.
        int errors = -1;
        while (errors != countEntries(u"error"_s, u"网络请求错误"_s, QString())) {
            errors = countEntries(u"error"_s, u"网络请求错误"_s, QString());
            QTest::qWait(4000);
        }
        const QImage quiet = shot();
        const int failures = countEntries(u"error"_s, u"网络请求错误"_s, u"/api/playlist/set/list/songs"_s);
        // The toast: a box centred below the top, 150 units down, over the title and artist. It
        // shows for three seconds, so its pixels are looked for from the click on.
        const auto toastPixels = [&](const QImage &told) {
            if (told.size() != quiet.size())
                return -1;
            int changed = 0;
            for (int y = int(150 * m_unit); y < int(450 * m_unit); ++y)
                for (int x = told.width() / 2 - 50; x < told.width() / 2 + 50; ++x) {
                    const QColor a = quiet.pixelColor(x, y), b = told.pixelColor(x, y);
                    changed += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 90;
                }
            return changed;
        };
        // What the program logged of its toasts since the click, for a failure's message.
        const qsizetype toastsBefore = logEntries(u"info"_s).size();
        const auto toastsSince = [&] {
            QStringList told;
            const auto entries = logEntries(u"info"_s);
            for (qsizetype i = toastsBefore; i < entries.size(); ++i)
                if (entries[i].first.startsWith(u"toast"_s))
                    told << entries[i].first + u": "_s + entries[i].second.join(u" / "_s);
            return told.join(u"; "_s);
        };
        clickStar();
        int changed = -1;
        QElapsedTimer looking;
        looking.start();
        while ((changed = toastPixels(shot())) <= 200 && looking.elapsed() < 30000)
            QTest::qWait(50);
        if (changed <= 200) {
            // Where the program's threads stand, should its event loop be held somewhere.
            QFAIL(qPrintable(u"%1 pixels changed where the toast shows; toasts logged since the click: %2\n%3"_s.arg(changed)
                                 .arg(toastsSince(), QString::fromLocal8Bit(threadStacks(m_program.processId())))));
        }
        QTRY_VERIFY_WITH_TIMEOUT(countEntries(u"error"_s, u"网络请求错误"_s, u"/api/playlist/set/list/songs"_s) > failures, 30000);
        shot(u"star-night-failed"_s);
        QTest::qWait(1500);
        QCOMPARE(starFilled(), std::optional<bool>(true));
    }
};

QTEST_MAIN(TestFavoryStarEndToEnd)
#include "tst_favorystar_e2e.moc"
