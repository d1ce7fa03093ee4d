// The command line: files, --help/-h, --version/-v, "--", the toolkit's own options, errors.
#include "MyCommandLine.h"

#include <QTest>

using Action = MyCommandLine_c::Action;
// The test table stores each cell by its meta type, so Action is declared as one here, at global
// scope and ahead of its use in addColumn and QFETCH.
Q_DECLARE_METATYPE(MyCommandLine_c::Action)

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs parse() once for each row added here. The cells of a row are streamed in the
    // order of the addColumn calls and must have the column's type; a plain string literal goes in
    // as a QString, which is why the error texts fit.
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("toolkit");
        QTest::addColumn<QString>("error");
        QTest::addRow("nothing") << QStringList{} << Action::Run << QStringList{} << QStringList{} << QString();
        QTest::addRow("files in order") << QStringList{"b.mp3", "/a a.flac", "file:///c.wav"} << Action::Run
                                        << QStringList{"b.mp3", "/a a.flac", "file:///c.wav"} << QStringList{} << QString();
        QTest::addRow("--help") << QStringList{"a.mp3", "--help"} << Action::Help << QStringList{"a.mp3"} << QStringList{} << QString();
        // Help wins over the unknown option that follows it: no error is expected for --bogus.
        QTest::addRow("-h") << QStringList{"-h", "--bogus"} << Action::Help << QStringList{} << QStringList{} << QString();
        QTest::addRow("--version") << QStringList{"--version"} << Action::Version << QStringList{} << QStringList{} << QString();
        QTest::addRow("-v") << QStringList{"-v"} << Action::Version << QStringList{} << QStringList{} << QString();
        // Only the first "--" is consumed; the second one comes out as a file name.
        QTest::addRow("-- ends the options") << QStringList{"a.mp3", "--", "-v", "--help", "--"} << Action::Run
                                             << QStringList{"a.mp3", "-v", "--help", "--"} << QStringList{} << QString();
        QTest::addRow("a lone dash is a name") << QStringList{"-"} << Action::Run << QStringList{"-"} << QStringList{} << QString();
        // The file after the unknown option is not collected, whereas in the next row the file
        // before it is kept.
        QTest::addRow("unknown long") << QStringList{"--bogus", "a.mp3"} << Action::Error << QStringList{} << QStringList{}
                                      << "unknown option --bogus";
        QTest::addRow("unknown short") << QStringList{"a.mp3", "-x"} << Action::Error << QStringList{"a.mp3"}
                                       << QStringList{} << "unknown option -x";
        QTest::addRow("toolkit option with its value") << QStringList{"-platform", "offscreen", "a.mp3"} << Action::Run
                                                       << QStringList{"a.mp3"} << QStringList{"-platform", "offscreen"} << QString();
        // The joined spelling comes out as two entries, the name with a single dash and then the
        // value.
        QTest::addRow("toolkit option with =") << QStringList{"--style=Fusion"} << Action::Run << QStringList{}
                                               << QStringList{"-style", "Fusion"} << QString();
        QTest::addRow("toolkit flag") << QStringList{"-reverse", "a.mp3"} << Action::Run << QStringList{"a.mp3"}
                                      << QStringList{"-reverse"} << QString();
        // The incomplete option is not passed on either: toolkit stays empty.
        QTest::addRow("toolkit option without its value") << QStringList{"-platform"} << Action::Error << QStringList{}
                                                          << QStringList{} << "option -platform needs a value";
        QTest::addRow("a toolkit name after --") << QStringList{"--", "-platform", "x"} << Action::Run
                                                 << QStringList{"-platform", "x"} << QStringList{} << QString();
    }
    // QCOMPARE leaves the function at the first mismatch, so a wrong action hides differences in
    // the fields after it.
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(Action, action);
        QFETCH(QStringList, files);
        QFETCH(QStringList, toolkit);
        QFETCH(QString, error);
        const MyCommandLine_c line = MyCommandLine_c::parse(args);
        QCOMPARE(line.action, action);
        QCOMPARE(line.files, files);
        QCOMPARE(line.toolkit, toolkit);
        QCOMPARE(line.error, error);
    }

    void reportCodes()
    {
        // An empty command line means Run, for which report() gives -1; an error gives 2.
        QCOMPARE(MyCommandLine_c::parse({}).report(), -1);
        QCOMPARE(MyCommandLine_c::parse({"--bogus"}).report(), 2);
        QVERIFY(MyCommandLine_c::usage().contains("--version"));
        // The whole text is compared, final newline included, so a new version number has to be
        // entered here too.
        QCOMPARE(MyCommandLine_c::version(), QStringLiteral("Tesselo 0.8.0\n"));
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display; "-platform" in the
// rows is only data for the parser.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
