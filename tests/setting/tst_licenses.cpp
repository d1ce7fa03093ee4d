// The licences file the build writes beside the program's data, checked against the program
// itself: exactly the Debian packages of what it uses, each with its copyright text; and the
// licences page's reader.
#include "OpenSourceLicenseCtrl.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "../database/DbTestSupport.h"

namespace {

QString run(const QString &program, const QStringList &args, int *exitCode = nullptr, QString *errors = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Sections of the file: "package version" → the text under the heading, its indent removed.
QMap<QString, QString> sections(const QString &markdown)
{
    QMap<QString, QString> out;
    const QStringList parts = markdown.split(QRegularExpression("^## ", QRegularExpression::MultilineOption));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype eol = parts[i].indexOf(u'\n');
        QStringList lines = parts[i].mid(eol + 1).split(u'\n');
        for (QString &line : lines)
            line = line.startsWith("    ") ? line.mid(4) : line;
        out.insert(parts[i].left(eol), lines.join(u'\n').trimmed());
    }
    return out;
}

} // namespace

class TestLicenses : public QObject {
    Q_OBJECT

    QString m_build;
    QString m_file;

    // The packages that own a library of this soname on this system (an independent look-up: by
    // name among the files dpkg knows, not by the path the loader takes).
    static QSet<QString> ownersOf(const QString &soname)
    {
        QSet<QString> out;
        for (const QString &line : run("dpkg-query", {"-S", "*/" + soname}).split(u'\n', Qt::SkipEmptyParts)) {
            const QString path = line.section(": ", 1);
            if (path.contains("x86_64-linux-gnu") || path.startsWith("/lib64/"))
                out << line.section(u':', 0, 0);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("readelf").isEmpty() || QStandardPaths::findExecutable("dpkg-query").isEmpty())
            QSKIP("readelf or dpkg-query missing");
        m_build = qEnvironmentVariable("TESSELO_BUILD_DIR");
        m_file = m_build + "/share/tesselo/file/openSourceLicense.md";
        QVERIFY(QFile::exists(m_file));
    }

    void namesExactlyThePackagesUsed()
    {
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QMap<QString, QString> listed = sections(QString::fromUtf8(f.readAll()));

        QSet<QString> expected;
        const QString dynamic = run("readelf", {"-d", m_build + "/bin/tesselo"});
        const QRegularExpression needed(R"(\(NEEDED\).*\[(.+)\])");
        for (auto it = needed.globalMatch(dynamic); it.hasNext();) {
            const QString soname = it.next().captured(1);
            const QSet<QString> owners = ownersOf(soname);
            QVERIFY2(owners.size() == 1, qPrintable(soname + ": " + owners.values().join(", ")));
            expected += owners;
        }
        QVERIFY(expected.contains("libqt6core6"));
        // What the program loads itself (libmpv, FFmpeg for the audio probe), the SQLite driver Qt
        // loads for its database, and the header-only JSON library.
        expected += QSet<QString>{"libmpv2", "libavcodec59", "libavformat59", "libavutil57", "libqt6sql6-sqlite",
                                  "libsqlite3-0", "nlohmann-json3-dev"};

        QSet<QString> names;
        for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
            const QString package = it.key().section(u' ', 0, 0);
            const QString version = it.key().section(u' ', 1);
            names << package;
            QCOMPARE(version, run("dpkg-query", {"-W", "-f=${Version}", package}));
            QFile copyright("/usr/share/doc/" + package + "/copyright");
            QVERIFY(copyright.open(QIODevice::ReadOnly));
            QCOMPARE(it.value(), QString::fromUtf8(copyright.readAll()).trimmed());
        }
        QCOMPARE(names, expected);
        QVERIFY(!names.contains("libqt6test6"));   // linked into the tests only
    }

    void missingCopyrightFailsTheBuild()
    {
        QTemporaryDir docs;
        const QString out = docs.path() + "/out.md";
        int code = 0;
        QString errors;
        run(qEnvironmentVariable("TESSELO_SOURCE_DIR") + "/scripts/open-source-licenses",
            {"--doc-dir", docs.path(), out, m_build + "/bin/tesselo"}, &code, &errors);
        QVERIFY(code != 0);
        QVERIFY2(errors.contains("missing copyright file"), qPrintable(errors));
        QVERIFY(!QFile::exists(out));
        QCOMPARE(QDir(docs.path()).entryList(QDir::Files), QStringList());   // no half-written file
    }

    // The page reads the file the build wrote beside the program (found from the program's
    // folder) on a worker and shows it in fragments.
    void pageReadsTheFile()
    {
        QCOMPARE(QFileInfo(OpenSourceLicenseCtrl::licenseFilePath()).canonicalFilePath(), QFileInfo(m_file).canonicalFilePath());
        OpenSourceLicenseCtrl page;
        QCOMPARE(page.text(), QString("空空如也~"));
        dbWait(page.load());
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(page.text(), QString::fromUtf8(f.readAll()));
        int headings = 0;
        for (const QString &fragment : page.fragments()) {
            const QStringList lines = fragment.split(u'\n');
            if (fragment.startsWith('#')) {
                ++headings;
                QCOMPARE(lines.size(), 1);
            }
            QVERIFY(lines.size() <= OpenSourceLicenseCtrl::fragmentLines + 1);
        }
        QCOMPARE(headings, int(sections(page.text()).size()) + 1);   // with the title

        OpenSourceLicenseCtrl missing;
        dbWait(missing.load("/nonexistent/openSourceLicense.md"));
        QCOMPARE(missing.text(), QString("空空如也~"));
    }

    void fragmentsStayMarkdown()
    {
        QString code;
        for (int i = 0; i < 95; ++i)
            code += QString("    line %1\n").arg(i);
        const QStringList fragments = OpenSourceLicenseCtrl::splitForView("# T\n\nintro\n\n## a 1\n\n" + code + "\n## b 2\n\n    x\n");
        QCOMPARE(fragments.size(), 8);
        QCOMPARE(fragments[0], QString("# T"));
        QCOMPARE(fragments[1], QString("intro"));
        QCOMPARE(fragments[2], QString("## a 1"));
        QCOMPARE(fragments[3].count(u'\n'), 39);
        QVERIFY(fragments[5].startsWith("    line 80"));
        QCOMPARE(fragments[7], QString("    x"));
    }
};

QTEST_GUILESS_MAIN(TestLicenses)
#include "tst_licenses.moc"
