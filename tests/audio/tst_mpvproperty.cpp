// The engine option tables: display names, fallbacks, the Anime4K shader lists and paths.
#include "MyMpvProperty.h"

#include <QTest>

// Checks the lookup helpers behind the engine options: how a stored value is named for display,
// what it falls back to when it is not recognised, and which shader files a mode stands for. Qt
// Test runs a slot once per row of the slot with the same name plus "_data", and QFETCH reads the
// row's columns by name, so both sides must agree on names and types. The class has no fields, so
// no case depends on another having run first.
class TestMpvProperty : public QObject {
    Q_OBJECT

private slots:
    void textOptions_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalized");
        QTest::addRow("hwdec no") << "hwdec" << "no" << "关闭" << "no";
        QTest::addRow("hwdec auto-safe") << "hwdec" << "auto-safe" << "自动（更安全）" << "auto-safe";
        QTest::addRow("hwdec auto-copy") << "hwdec" << "auto-copy" << "自动（注重质量）" << "auto-copy";
        // Name and fallback are separate results: the unknown value is still labelled as unknown,
        // while normalize turns it into "no".
        QTest::addRow("hwdec other") << "hwdec" << "vaapi" << "[未知]" << "no";
        QTest::addRow("codecs default") << "codecs" << "h264,vc1,hevc,vp8,vp9,av1" << "默认" << "h264,vc1,hevc,vp8,vp9,av1";
        QTest::addRow("codecs all") << "codecs" << "all" << "全部" << "all";
        // A codec list is matched as a whole string, so "h264" is not recognised although the
        // default list contains it.
        QTest::addRow("codecs other") << "codecs" << "h264" << "[未知]" << "h264,vc1,hevc,vp8,vp9,av1";
        QTest::addRow("gapless weak") << "gapless" << "weak" << "尝试" << "weak";
        QTest::addRow("gapless no") << "gapless" << "no" << "关闭" << "no";
        QTest::addRow("gapless other") << "gapless" << "YES" << "[未知]" << "weak";
    }
    void textOptions()
    {
        QFETCH(QString, option);
        QFETCH(QString, value);
        QFETCH(QString, name);
        QFETCH(QString, normalized);
        if (option == QLatin1String("hwdec")) {
            QCOMPARE(MyMpvProperty_hwdec_e::ToName(value), name);
            QCOMPARE(MyMpvProperty_hwdec_e::normalize(value), normalized);
        } else if (option == QLatin1String("codecs")) {
            QCOMPARE(MyMpvProperty_hwdecCodecs_e::ToName(value), name);
            QCOMPARE(MyMpvProperty_hwdecCodecs_e::normalize(value), normalized);
        } else {
            // Any option other than "hwdec" and "codecs" lands here, so a new kind of row needs
            // its own branch or it is checked against the gapless helpers.
            QCOMPARE(MyMpvProperty_gaplessAudio_e::ToName(value), name);
            QCOMPARE(MyMpvProperty_gaplessAudio_e::normalize(value), normalized);
        }
    }

    void hwdecDepict()
    {
        QCOMPARE(MyMpvProperty_hwdec_e::toDepict(QStringLiteral("no")), QStringLiteral("只使用软件解码，稳定，但消耗性能！"));
        QCOMPARE(MyMpvProperty_hwdec_e::toDepict(QStringLiteral("auto-safe")), QStringLiteral("仅尝试被认为是'可靠'的硬件加速方式"));
        // An unknown value has an empty description, not the "[未知]" label that ToName gives.
        QCOMPARE(MyMpvProperty_hwdec_e::toDepict(QStringLiteral("x")), QString());
    }

    void sampleRate_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("normalized");
        QTest::addRow("0") << qint64(0) << "不启用" << qint64(0);
        QTest::addRow("negative") << qint64(-5) << "不启用" << qint64(0);
        QTest::addRow("96000") << qint64(96000) << "96000" << qint64(96000);
        // 22050 lies exactly as far from 0 as from 44100, yet gives 44100: a positive rate is not
        // rounded down to the disabled value.
        QTest::addRow("22050 -> 44100") << qint64(22050) << "22050" << qint64(44100);
        // 46050 is 1950 away from both 44100 and 48000, and the tie goes to the lower rate.
        QTest::addRow("46050 halfway -> lower") << qint64(46050) << "46050" << qint64(44100);
        QTest::addRow("47000 -> 48000") << qint64(47000) << "47000" << qint64(48000);
        // Rates above the highest result end at 192000, while the name still shows the number
        // passed in.
        QTest::addRow("384000 -> 192000") << qint64(384000) << "384000" << qint64(192000);
    }
    void sampleRate()
    {
        QFETCH(qint64, value);
        QFETCH(QString, name);
        QFETCH(qint64, normalized);
        QCOMPARE(MyMpvProperty_audioSamplerate_e::ToName(value), name);
        QCOMPARE(MyMpvProperty_audioSamplerate_e::normalize(value), normalized);
    }

    void anime4kNames()
    {
        QCOMPARE(MyMpvProperty_Anime4K_e::values().size(), 13);
        QCOMPARE(MyMpvProperty_Anime4K_e::toName(QStringLiteral("no")), QStringLiteral("不启用"));
        QCOMPARE(MyMpvProperty_Anime4K_e::toName(QStringLiteral("low4")), QStringLiteral("低-A+A"));
        QCOMPARE(MyMpvProperty_Anime4K_e::toName(QStringLiteral("high6")), QStringLiteral("高-C+A"));
        // A mode outside the table gives an empty name.
        QCOMPARE(MyMpvProperty_Anime4K_e::toName(QStringLiteral("high7")), QString());
    }

    void anime4kContent_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("files");
        QTest::addRow("low1") << "low1" << "Clamp_Highlights Restore_CNN_M Upscale_CNN_x2_M AutoDownscalePre_x2 AutoDownscalePre_x4 Upscale_CNN_x2_S";
        QTest::addRow("low2") << "low2" << "Clamp_Highlights Restore_CNN_Soft_M Upscale_CNN_x2_M AutoDownscalePre_x2 AutoDownscalePre_x4 Upscale_CNN_x2_S";
        QTest::addRow("low3") << "low3" << "Clamp_Highlights Upscale_Denoise_CNN_x2_M AutoDownscalePre_x2 AutoDownscalePre_x4 Upscale_CNN_x2_S";
        // The second restore shader comes before the two downscale steps here but after them in
        // low5 and low6. The joined strings are compared exactly, so this order matters.
        QTest::addRow("low4") << "low4" << "Clamp_Highlights Restore_CNN_M Upscale_CNN_x2_M Restore_CNN_S AutoDownscalePre_x2 AutoDownscalePre_x4 Upscale_CNN_x2_S";
        QTest::addRow("low5") << "low5" << "Clamp_Highlights Restore_CNN_Soft_M Upscale_CNN_x2_M AutoDownscalePre_x2 AutoDownscalePre_x4 Restore_CNN_Soft_S Upscale_CNN_x2_S";
        QTest::addRow("low6") << "low6" << "Clamp_Highlights Upscale_Denoise_CNN_x2_M AutoDownscalePre_x2 AutoDownscalePre_x4 Restore_CNN_S Upscale_CNN_x2_S";
        QTest::addRow("high1") << "high1" << "Clamp_Highlights Restore_CNN_VL Upscale_CNN_x2_VL AutoDownscalePre_x2 AutoDownscalePre_x4 Upscale_CNN_x2_M";
        QTest::addRow("high5") << "high5" << "Clamp_Highlights Restore_CNN_Soft_VL Upscale_CNN_x2_VL AutoDownscalePre_x2 AutoDownscalePre_x4 Restore_CNN_Soft_M Upscale_CNN_x2_M";
        QTest::addRow("high6") << "high6" << "Clamp_Highlights Upscale_Denoise_CNN_x2_VL AutoDownscalePre_x2 AutoDownscalePre_x4 Restore_CNN_M Upscale_CNN_x2_M";
        QTest::addRow("no") << "no" << "";
        // Mode names are case-sensitive: "LOW1" gives no shaders.
        QTest::addRow("unknown") << "LOW1" << "";
    }
    void anime4kContent()
    {
        QFETCH(QString, mode);
        QFETCH(QString, files);
        // "no" and "LOW1" also take the high folder, which has no effect because their file lists
        // are empty.
        const QString dir = mode.startsWith(QLatin1String("low")) ? QStringLiteral("{?}/low/") : QStringLiteral("{?}/high/");
        QStringList expected;
        // Without SkipEmptyParts, an empty list would split into one empty name and expect a bogus
        // "Anime4K_.glsl" path.
        for (const QString &f : files.split(u' ', Qt::SkipEmptyParts))
            expected << dir + QStringLiteral("Anime4K_") + f + QStringLiteral(".glsl");
        QCOMPARE(MyMpvProperty_Anime4K_e::toContent(mode), expected.join(u':'));
    }

    // Separators are replaced before the folder is put in, so a colon in the folder stays.
    void anime4kProperty()
    {
        const QString folder = QStringLiteral("C:/Users/x/Documents/lorimel/anime4k/windows");
        const QStringList paths = MyMpvProperty_Anime4K_e::toProperty(QStringLiteral("high3"), true, folder).split(u';');
        // If the colon in "C:" were replaced too, each of the five paths would split in two and
        // the count would be 10.
        QCOMPARE(paths.size(), 5);
        QCOMPARE(paths.first(), folder + QStringLiteral("/high/Anime4K_Clamp_Highlights.glsl"));
        QCOMPARE(MyMpvProperty_Anime4K_e::toProperty(QStringLiteral("no"), true, folder), QString());
        // With the flag false, even a valid mode gives an empty string, just as "no" does with it
        // true.
        QCOMPARE(MyMpvProperty_Anime4K_e::toProperty(QStringLiteral("high3"), false, folder), QString());
    }
};

QTEST_GUILESS_MAIN(TestMpvProperty)
#include "tst_mpvproperty.moc"
