// The equaliser page's state over the audio store and a real database: the band editors and
// their refusals, the edit of the band list, the preset selector with its removals, and what each
// operation applies to the player and writes to rows 1130006, 1130014 and 1130015.
#include "MusicEQSettingCtrl.h"
#include "PageTestSupport.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>

namespace {

QList<double> frequencies(const QList<MyEQConfigItem_c> &bands)
{
    QList<double> out;
    for (const MyEQConfigItem_c &b : bands)
        out << b.centerFrequency;
    return out;
}

MyEQConfigPage_c preset(const QString &name, const QString &bandsText)
{
    MyEQConfigPage_c p;
    p.name = name;
    MyEQConfigItem_c::importText(bandsText, p.list);
    return p;
}

} // namespace

class TestEqPage : public QObject {
    Q_OBJECT

    PageRun run;

    // A fresh page over the stored rows (none after wipe), loaded as the page loads it.
    std::unique_ptr<MusicEQSettingCtrl> openPage()
    {
        auto page = std::make_unique<MusicEQSettingCtrl>();
        dbWait(page->load());
        return page;
    }
    QList<MyEQConfigItem_c> storedBands() const
    {
        return MyEQConfigItem_c::listFromJsonText(run.stored(AudioStore::kIdEQlist).value_or(QString())).value_or(QList<MyEQConfigItem_c>());
    }
    QList<MyEQConfigPage_c> storedPresets() const
    {
        return MyEQConfigPage_c::readPagelist(run.stored(AudioStore::kIdEQPagelist)).pages.value_or(QList<MyEQConfigPage_c>());
    }

private slots:
    void initTestCase() { MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv; }
    void init()
    {
        PageRun::wipe();
        run.open();
        dbWait(run.audio->setEnableEqualizer(true));
        clearToast();
    }
    void cleanup() { run.close(); }

    // A gain from the slider is applied and written to the three rows.
    void gainAppliedAndStored()
    {
        auto page = openPage();
        QAbstractItemModelTester tester(page->bands(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(page->bands()->count(), 7);
        dbWait(page->setGain(3, -25));   // the 1000 Hz band; beyond the range
        QCOMPARE(page->bands()->index(3).data(MyEQBandModel::GainRole).toDouble(), -20.0);
        QVERIFY2(run.engine->userFilters.contains(QLatin1String("equalizer=f=1000.00:g=-20.00")), qPrintable(run.engine->userFilters));
        QCOMPARE(storedBands().at(3).gain, -20.0);
        QCOMPARE(run.stored(AudioStore::kIdEQPageIndex), QStringLiteral("0"));
        QCOMPARE(storedPresets().size(), 1);
        QCOMPARE(storedPresets().first().list.at(3).gain, -20.0);
        // The next page opens with what was stored, and applies nothing by opening.
        run.engine->calls.clear();
        auto again = openPage();
        QCOMPARE(again->bands()->index(3).data(MyEQBandModel::GainRole).toDouble(), -20.0);
        QVERIFY(!run.engine->calls.join(u' ').contains(QLatin1String("af ")));
    }

    void frequencyEditor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toast");
        QTest::addRow("20000 accepted") << "20000" << "";
        QTest::addRow("0 accepted") << "0" << "";
        QTest::addRow("20000.01 refused") << "20000.01" << "输入值超过范围 [0, 20000]";
        QTest::addRow("below 0 refused") << "-0.5" << "输入值超过范围 [0, 20000]";
        QTest::addRow("empty refused") << "" << "请输入内容";
        QTest::addRow("words refused") << "abc" << "输入值格式错误";
        QTest::addRow("exponent refused") << "1e3" << "输入值格式错误";
        QTest::addRow("nan refused") << "nan" << "输入值格式错误";
    }
    void frequencyEditor()
    {
        QFETCH(QString, text);
        QFETCH(QString, toast);
        auto page = openPage();
        const QList<double> before = frequencies(page->shownBands());
        const bool closes = page->confirmFrequency(1, text);   // the 62 Hz band
        QCOMPARE(closes, toast.isEmpty());
        QCOMPARE(lastToast(), toast);
        if (toast.isEmpty()) {
            // The band keeps its place, even when the list is then out of order.
            QList<double> expected = before;
            expected[1] = text.toDouble();
            QCOMPARE(frequencies(page->shownBands()), expected);
            QTRY_COMPARE_WITH_TIMEOUT(frequencies(storedBands()), expected, 10000);
        } else {
            QCOMPARE(frequencies(page->shownBands()), before);
        }
    }

    void fineTune_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("shown");
        QTest::addColumn<bool>("confirm");
        QTest::addRow("+0.1 at 19.95 gives 20") << 19.95 << 0.1 << 20.0 << true;
        QTest::addRow("-1 at -20 stays -20") << -20.0 << -1.0 << -20.0 << true;
        QTest::addRow("+1 at 3") << 3.0 << 1.0 << 4.0 << true;
        QTest::addRow("cancel keeps the gain") << 5.0 << -1.0 << 4.0 << false;
    }
    void fineTune()
    {
        QFETCH(double, start);
        QFETCH(double, step);
        QFETCH(double, shown);
        QFETCH(bool, confirm);
        auto page = openPage();
        dbWait(page->setGain(2, start));
        MyEQGainSheet *sheet = page->openGainSheet(2);
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("250.00 Hz"));
        sheet->step(step);
        QCOMPARE(sheet->value(), shown);
        QCOMPARE(sheet->valueText(), MyEQConfigItem_c::fixed2(shown) + QStringLiteral(" db"));
        QCOMPARE(page->shownBands().at(2).gain, start);   // only the confirm changes the band
        confirm ? sheet->confirm() : sheet->cancel();
        const double expected = confirm ? shown : start;
        QTRY_COMPARE_WITH_TIMEOUT(page->shownBands().at(2).gain, expected, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(storedBands().at(2).gain, expected, 10000);
    }

    void fineTuneInput()
    {
        auto page = openPage();
        QPointer<MyEQGainSheet> sheet = page->openGainSheet(0);
        for (const QString &bad : {QStringLiteral("20.01"), QStringLiteral("x"), QString()}) {
            clearToast();
            QVERIFY(!sheet->inputValue(bad));
            QCOMPARE(lastToast(), QStringLiteral("输入值不符合要求，请重新输入"));
        }
        QVERIFY(sheet->inputValue(QStringLiteral("-20")));
        QCOMPARE(sheet->value(), -20.0);
        sheet->setTo(10);
        QCOMPARE(sheet->value(), 10.0);
        sheet->cancel();
        QTRY_VERIFY(!sheet);   // the sheet goes once closed
    }

    // Added bands wait in edit mode; saving applies and stores them; removals likewise.
    void bandListEdit()
    {
        auto page = openPage();
        clearToast();
        QVERIFY(!page->addBands(QString()));
        QCOMPARE(lastToast(), QStringLiteral("请输入内容"));
        QVERIFY(!page->editing());
        run.engine->calls.clear();
        QVERIFY(page->addBands(QStringLiteral("100=-30;55,5 250:3")));
        QVERIFY(page->editing());
        QVERIFY(page->editChanged());
        QCOMPARE(frequencies(page->shownBands()), (QList<double>{31, 55, 62, 100, 250, 1000, 2000, 4000, 8000}));
        QCOMPARE(frequencies(storedBands()), QList<double>());   // nothing stored yet
        QVERIFY(run.engine->calls.isEmpty());
        page->removeBands({0, 8});
        dbWait(page->saveEdit());
        QVERIFY(!page->editing());
        QCOMPARE(frequencies(storedBands()), (QList<double>{55, 62, 100, 250, 1000, 2000, 4000}));
        QVERIFY(run.engine->userFilters.contains(QLatin1String("equalizer=f=100.00:g=-20.00")));
        // A cancelled edit drops its changes.
        page->addBands(QStringLiteral("9000/1"));
        page->cancelEdit();
        QCOMPARE(page->bands()->count(), 7);
    }

    void exportTwoLines()
    {
        auto page = openPage();
        page->removeBands({0, 1, 2});
        dbWait(page->saveEdit());
        QCOMPARE(page->bands()->count(), 4);
        const QStringList lines = page->exportText().split(u'\n');
        QCOMPARE(lines, (QStringList{"1000.00/0.00; 2000.00/0.00; 4000.00/0.00; ", "8000.00/0.00; "}));
        QCOMPARE(page->exportTitle(), QStringLiteral("均衡器配置 自定义预设"));
        page->copyExport();
        QCOMPARE(QGuiApplication::clipboard()->text(), page->exportText());
    }

    void removeEveryPresetRefused()
    {
        run.store(AudioStore::kIdEQPagelist, MyEQConfigPage_c::pagelistToJsonText({preset("A", "31/1"), preset("B", "62/2")}));
        auto page = openPage();
        QVERIFY(!page->removePresets({0, 1}));
        QCOMPARE(lastToast(), QStringLiteral("至少需要保留一个"));
        dbWait(page->savePresetEdit());
        QCOMPARE(page->pagelist().size(), 2);
        QCOMPARE(storedPresets().size(), 2);
    }

    // With three presets, the first removed while each is current: the current one stays current
    // (the first left when it was the one removed).
    void removalKeepsTheCurrentPreset_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("after");
        QTest::addRow("first current") << 0 << "B";
        QTest::addRow("second current") << 1 << "B";
        QTest::addRow("third current") << 2 << "C";
    }
    void removalKeepsTheCurrentPreset()
    {
        QFETCH(int, current);
        QFETCH(QString, after);
        run.store(AudioStore::kIdEQPagelist,
                  MyEQConfigPage_c::pagelistToJsonText({preset("A", "31/1"), preset("B", "62/2"), preset("C", "250/3")}));
        run.store(AudioStore::kIdEQPageIndex, QString::number(current));
        auto page = openPage();
        QAbstractItemModelTester tester(page->presets(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(page->pageIndex(), current);
        page->openPresetSelector();
        QVERIFY(page->removePresets({0}));
        dbWait(page->savePresetEdit());
        QCOMPARE(page->pageName(), after);
        dbWait(page->presetSelectorClosed());
        QCOMPARE(page->shownBands(), page->pagelist().at(page->pageIndex()).list);
        const QList<MyEQConfigPage_c> stored = storedPresets();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(run.stored(AudioStore::kIdEQPageIndex)->toInt()).name, after);
        QCOMPARE(storedBands(), page->shownBands());
    }

    // A preset dragged in the selector leaves the current number as it was: the preset now at that
    // place becomes the current one once the edit is saved.
    void presetMoveKeepsTheCurrentNumber_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("after");   // the current preset's name after the save
        QTest::addRow("the current moves") << 0 << 0 << 2 << "B";
        QTest::addRow("one before moves past it") << 1 << 0 << 2 << "C";
        QTest::addRow("one after moves before it") << 1 << 2 << 0 << "A";
        QTest::addRow("others move") << 0 << 1 << 2 << "A";
    }
    void presetMoveKeepsTheCurrentNumber()
    {
        QFETCH(int, current);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, after);
        run.store(AudioStore::kIdEQPagelist,
                  MyEQConfigPage_c::pagelistToJsonText({preset("A", "31/1"), preset("B", "62/2"), preset("C", "250/3")}));
        run.store(AudioStore::kIdEQPageIndex, QString::number(current));
        auto page = openPage();
        page->openPresetSelector();
        page->movePreset(from, to);
        dbWait(page->savePresetEdit());
        QCOMPARE(page->pageIndex(), current);
        QCOMPARE(page->pageName(), after);
        dbWait(page->presetSelectorClosed());
        QCOMPARE(run.stored(AudioStore::kIdEQPageIndex)->toInt(), current);
        QCOMPARE(storedPresets().at(current).name, after);
    }

    // Adding, renaming and choosing presets; closing the selector applies the current preset and
    // writes the index and its bands.
    void selector()
    {
        auto page = openPage();
        page->openPresetSelector();
        QVERIFY(!page->addPreset(QString()));
        QCOMPARE(lastToast(), QStringLiteral("请输入内容"));
        QVERIFY(page->addPreset(QStringLiteral("Bass")));
        QCOMPARE(page->presets()->count(), 2);
        page->cancelPresetEdit();   // a cancelled edit adds nothing
        QCOMPARE(page->presets()->count(), 1);
        QVERIFY(page->addPreset(QStringLiteral("Bass")));
        dbWait(page->savePresetEdit());
        QCOMPARE(storedPresets().size(), 2);
        QVERIFY(page->renamePreset(1, QStringLiteral("Deep")));
        page->selectPreset(1);
        QCOMPARE(page->pageName(), QStringLiteral("Deep"));
        dbWait(page->presetSelectorClosed());
        QCOMPARE(page->bands()->count(), 0);
        QCOMPARE(run.stored(AudioStore::kIdEQPageIndex), QStringLiteral("1"));
        QCOMPARE(storedBands(), QList<MyEQConfigItem_c>());
        QCOMPARE(storedPresets().at(1).name, QStringLiteral("Bass"));   // the name waits for the next write of the presets
        page->addBands(QStringLiteral("1000/-6"));
        dbWait(page->saveEdit());
        QCOMPARE(storedPresets().at(1).name, QStringLiteral("Deep"));
        QCOMPARE(storedPresets().at(1).list.size(), 1);
        QVERIFY(run.engine->userFilters.contains(QLatin1String("equalizer=f=1000.00:g=-6.00")));
    }

    // The switch of the page is the audio store's: off removes the filter and writes 1130005.
    void equaliserSwitch()
    {
        auto page = openPage();
        dbWait(page->setGain(3, -20));
        QVERIFY(page->enableEqualizer());
        dbWait(page->setEnableEqualizer(false));
        QVERIFY(!page->enableEqualizer());
        QVERIFY(!run.engine->userFilters.contains(QLatin1String("equalizer")));
        QCOMPARE(run.stored(AudioStore::kIdEqualizer), QStringLiteral("false"));
        dbWait(page->setEnableEqualizer(true));
        QVERIFY(run.engine->userFilters.contains(QLatin1String("equalizer=f=1000.00:g=-20.00")));
    }
};

QTEST_MAIN(TestEqPage)
#include "tst_eqpage.moc"
