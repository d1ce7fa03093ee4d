// What `cmake --install` puts in place: the program, its desktop entry (valid, opening audio files
// with "tesselo %U") and its icon in the hicolor sizes, under the name MPRIS gives as DesktopEntry.
#include "MyMprisService.h"
#include "RunProcess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Installs the build once into a temporary folder and then inspects the result there, so nothing
// on the system is touched. initTestCase() fills the folder that the other tests read through
// installed(); they only read, so their order does not matter. The folder is removed together with
// the test object.
class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;

    // Takes a path relative to the prefix; QTemporaryDir refuses absolute ones.
    QString installed(const QString &path) const { return m_prefix.filePath(path); }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so the install does not run either.
        if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
            QSKIP("needs desktop-file-validate (desktop-file-utils)");
        QVERIFY(m_prefix.isValid());
        // The cmake program and the build folder come from the environment. Without TESSELO_CMAKE
        // no process starts, and the code stays at -1 and fails the check below.
        const RunResult r = runProcess(qEnvironmentVariable("TESSELO_CMAKE"),
                                       {"--install", qEnvironmentVariable("TESSELO_BUILD_DIR"), "--prefix", m_prefix.path()},
                                       120000);
        QVERIFY2(r.code == 0, r.err.constData());
    }

    void program()
    {
        const RunResult r = runProcess(installed("bin/tesselo"), {"--version"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QByteArray("Tesselo 0.8.0\n"));
    }

    void desktopEntry()
    {
        const QString entry = installed("share/applications/" + MyMprisService::desktopEntry + ".desktop");
        QVERIFY2(QFile::exists(entry), qPrintable(entry));
        const RunResult valid = runProcess(QStringLiteral("desktop-file-validate"), {entry});
        // The validator can exit with 0 and still print remarks, so its standard output has to be
        // empty too.
        QVERIFY2(valid.code == 0 && valid.out.trimmed().isEmpty(), (valid.out + valid.err).constData());
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QHash<QString, QString> keys;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
            if (const qsizetype eq = line.indexOf(u'='); eq > 0)
                keys.insert(line.left(eq), line.mid(eq + 1));
        QCOMPARE(keys.value("Exec"), QStringLiteral("tesselo %U"));
        QCOMPARE(keys.value("Icon"), QStringLiteral("tesselo"));
        const QStringList types = keys.value("MimeType").split(u';', Qt::SkipEmptyParts);
        for (const char *type : {"audio/mpeg", "audio/flac", "audio/x-wav", "audio/ogg", "audio/mp4"})
            QVERIFY2(types.contains(QLatin1String(type)), type);
    }

    void icon_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24, 32, 48, 64, 96, 128, 256, 512})
            QTest::addRow("%dx%d", size, size) << size;
    }
    void icon()
    {
        QFETCH(int, size);
        const QImage image(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/tesselo.png").arg(size)));
        // A missing or unreadable file loads as a null image of size 0x0, so this fails and
        // returns before the pixels are read.
        QCOMPARE(image.size(), QSize(size, size));
        // Drawn, not empty: the middle is opaque, the rounded corner clear.
        QCOMPARE(image.pixelColor(size / 2, size / 2).alpha(), 255);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    void scalableIcon()
    {
        QFile svg(installed("share/icons/hicolor/scalable/apps/tesselo.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("<svg"));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
