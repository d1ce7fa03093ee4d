/*
 * Checks the text tables and the locale handling behind the view strings, without a window.
 * Table-driven tests pair a data function with a test that runs once per row, while the other
 * tests switch locales by hand. They share the one instance of MyViewStr_c, so a locale set in one
 * test would reach the next if it were not reset in between.
 */
#include "MyViewStr.h"

#include <QSignalSpy>
#include <QTest>

class TestViewStr : public QObject {
    Q_OBJECT

    void restoreLocale() { MyViewStr_c::instance()->setLocale(std::nullopt); }

private slots:
    // Qt Test runs this after each test function and each data row, also after a failed one, so
    // every run starts with no locale set.
    void cleanup() { restoreLocale(); }

    void tableShape()
    {
        const auto &keys = MyViewStr_c::keys();
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys.value("zh_CN").size(), 127);
        QCOMPARE(keys.value("en_US").size(), 16);
        QCOMPARE(MyViewStr_c::keyList().size(), 127);
        // English has 16 of the 127 keys and lookups fall back to Chinese, so a key found only in
        // English would have no text to fall back to.
        for (auto it = keys.value("en_US").cbegin(); it != keys.value("en_US").cend(); ++it)
            QVERIFY2(keys.value("zh_CN").contains(it.key()), qPrintable(it.key()));
        QCOMPARE(MyViewStr_c::keyList().constFirst(), QStringLiteral("main_title"));
        QCOMPARE(MyViewStr_c::keyList().constLast(), QStringLiteral("tip_addSongs_bvErr"));
        QCOMPARE(keys.value("zh_CN").value("tip_editLyric_add"),
                 QStringLiteral("请填入歌词\n支持多行歌词、自动识别时间前缀"));
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("locale");   // "" = no locale
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The English text here equals its key, so this row alone cannot tell a found text from an
        // unknown key given back.
        QTest::addRow("en_US English key") << "en_US" << "signIn" << "signIn";
        QTest::addRow("en_US key without English falls back to zh_CN") << "en_US" << "tip_update_msgTitle" << "发现新版本";
        QTest::addRow("en_GB uses en_US") << "en_GB" << "tabs_home" << "Home";
        QTest::addRow("bare en uses en_US") << "en" << "sign_confirmPasswd" << "confirm password";
        QTest::addRow("zh_TW uses zh_CN") << "zh_TW" << "tabs_home" << "主页";
        QTest::addRow("zh-Hant-TW uses zh_CN") << "zh-Hant-TW" << "signIn" << "登录";
        QTest::addRow("fr_FR falls back to zh_CN") << "fr_FR" << "signIn" << "登录";
        QTest::addRow("C locale falls back to zh_CN") << "C" << "sex_girl" << "女";
        QTest::addRow("system name with encoding") << "en_US.UTF-8" << "sex_girl" << "girl";
        QTest::addRow("main_title Chinese") << "zh_CN" << "main_title" << "Tesselo";
        QTest::addRow("main_title English") << "en_US" << "main_title" << "TesseloMusic";
        QTest::addRow("unknown key gives itself") << "zh_CN" << "tip_nosuchkey" << "tip_nosuchkey";
        // The fifth letter is a small L, not the capital i of signIn, so neither table has the
        // key.
        QTest::addRow("unknown key in English too") << "en_US" << "signln" << "signln";
        QTest::addRow("no locale gives the key") << "" << "signIn" << "signIn";
    }
    void lookup()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // An empty name becomes nullopt, which gives the bare key; "C" does go through fromName
        // and ends in Chinese.
        const auto loc = locale.isEmpty() ? std::nullopt : std::optional(MyViewLocale_c::fromName(locale));
        QCOMPARE(MyViewStr_c::lookup(key, loc), expected);
        MyViewStr_c::instance()->setLocale(loc);
        QCOMPARE(MyViewStr_c::instance()->text(key), expected);
        // The key is also the default here, so a key missing from the map still compares equal to
        // the expected text.
        QCOMPARE(MyViewStr_c::instance()->texts().value(key, key).toString(), expected);
    }

    void localeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addRow("plain") << "en_GB" << "en_GB";
        QTest::addRow("dash and case") << "EN-gb" << "en_GB";
        QTest::addRow("script skipped") << "zh-Hant-TW" << "zh_TW";
        QTest::addRow("encoding and modifier") << "de_DE.UTF-8@euro" << "de_DE";
        QTest::addRow("deprecated language") << "iw_IL" << "he_IL";
        QTest::addRow("deprecated region") << "de_DD" << "de_DE";
        QTest::addRow("language only") << "fr" << "fr";
    }
    void localeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(MyViewLocale_c::fromName(name).name(), expected);
    }

    void accessorsFollowTheCurrentLocale()
    {
        auto *strs = MyViewStr_c::instance();
        // The spy must exist before the first setLocale, as it counts only signals sent after its
        // creation.
        QSignalSpy changed(strs, &MyViewStr_c::localeChanged);
        strs->setLocale(MyViewLocale_c::fromName("en_US"));
        QCOMPARE(MyViewStr_e::signIn(), QStringLiteral("signIn"));
        QCOMPARE(MyViewStr_e::tip_update_msgTitle(), QStringLiteral("发现新版本"));
        strs->setLocale(MyViewLocale_c::fromName("zh_CN"));
        QCOMPARE(MyViewStr_e::signIn(), QStringLiteral("登录"));
        QCOMPARE(MyViewStr_e::btn_updateMsg_watch(), QStringLiteral("查看"));
        strs->setLocale(MyViewLocale_c::fromName("zh_CN"));   // unchanged: no signal
        // From no locale to en_US is one signal and to zh_CN the second; the repeated zh_CN adds
        // none.
        QCOMPARE(changed.size(), 2);
    }

    void controlLabelsOnlyForChinese()
    {
        auto *strs = MyViewStr_c::instance();
        strs->setLocale(MyViewLocale_c::fromName("zh_TW"));
        QCOMPARE(strs->controlLabels().value("copy").toString(), QStringLiteral("复制"));
        QCOMPARE(strs->controlLabels().value("selectAll").toString(), QStringLiteral("全选"));
        strs->setLocale(MyViewLocale_c::fromName("en_US"));
        QVERIFY(strs->controlLabels().isEmpty());
        // Called while en_US is set: these static labels stay Chinese whatever the current locale.
        QCOMPARE(ChineseCupertinoLocalizations::timerPickerHourLabels(), QStringList({"时", "时"}));
        QCOMPARE(ChineseCupertinoLocalizations::timerPickerSecond(7), QStringLiteral("7"));
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestViewStr)
#include "tst_viewstr.moc"
