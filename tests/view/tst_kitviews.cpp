// The kit's views as a user meets them in a window: button taps and loading, inputs, settings
// rows and switches, the progress track and equaliser band, the animation gate, markdown links
// and the image view's states.
#include "FakeService.h"
#include "KitViewSupport.h"
#include "MyLogger.h"
#include "QuickTestSupport.h"
#include "MyRoute.h"
#include "MyQmlTask.h"
#include "WindowWait.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QWheelEvent>

#include <stdexcept>

#include "LinkSink.h"
#include <QQmlExpression>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)

using namespace Qt::StringLiterals;

// A store as the settings rows bind to it: one flag, notified by update().
class FlagStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool flag READ flag NOTIFY updated)
public:
    bool flag() const { return m_flag; }
    Q_INVOKABLE void setFlag(bool on)
    {
        m_flag = on;
        ++setterCalls;
        emit updated();
    }
    int setterCalls = 0;
signals:
    void updated();

private:
    bool m_flag = false;
};

// Work that QML receives from C++ as the program's controllers hand it: a task that gives 42 or
// fails, at once or after release().
class TaskWork : public QObject {
    Q_OBJECT
public:
    bool waits = true;
    QString error;   // what the task fails with; empty: it ends
    int calls = 0;

    Q_INVOKABLE MyQmlTask run()
    {
        ++calls;
        return work(this, waits, error.toStdString());
    }
    void release() { emit released(); }
signals:
    void released();

private:
    static QCoro::Task<int> work(TaskWork *self, bool waits, std::string error)
    {
        if (waits)
            co_await qCoro(self, &TaskWork::released);
        if (!error.empty())
            throw std::runtime_error(error);
        co_return 42;
    }
};

class TestKitViews : public QObject {
    Q_OBJECT
    KitStores m_stores;
    std::unique_ptr<QQuickView> m_view;

    QQuickItem *root() { return m_view->rootObject(); }
    QQuickItem *item(const QString &name, QQuickItem *in = nullptr)
    {
        QQuickItem *found = kitFind(in ? in : root(), name);
        if (!found)
            qWarning() << "no item" << name;
        return found;
    }
    QVariant eval(const QString &js) { return quickEval(root(), js); }
    // Shows the scene tests/view/scenes/<name>.qml (a KitScene, whose id is "scene").
    bool show(const char *name, QSize size = {720, 720}, const QVariantMap &context = {})
    {
        QFile file(kitSourceDir() + u"scenes/"_s + QString::fromLatin1(name) + u".qml"_s);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        m_view = kitView(m_stores.engine, file.readAll(), size, context, u"scenes/"_s + QString::fromLatin1(name) + u".qml"_s);
        if (!m_view)
            return false;
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get(), myWindowWaitMs);
    }
    void click(QQuickItem *target, QPointF at = {-1, -1})
    {
        const QPointF local = at.x() < 0 ? QPointF(target->width() / 2, target->height() / 2) : at;
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, target->mapToScene(local).toPoint());
    }

private slots:
    void cleanupTestCase() { m_stores.release(); }
    void initTestCase()
    {
        m_stores.registerAll();
    }
    void init()
    {
        // The image view's failing example reports its 404.
        QTest::failOnWarning(QRegularExpression(u"^(qrc|file):(?!.*HTTP status 404)"_s));
        m_stores.setting->setLevel(MyAnimatedLevel_e::Height);
    }
    void cleanup() { m_view.reset(); }

    // A button without a tap is drawn disabled; an asynchronous tap shows the loading state for
    // the duration of its work, ignores a second tap, and ends the loading state when the work
    // fails too (logged).
    void buttonTaps()
    {
        QVERIFY(show("buttonTaps"));
        QCOMPARE(item(u"dead"_s)->property("contentColor").value<QColor>(), m_stores.theme->mytheme().btnDisableContentColor());
        QQuickItem *async = item(u"async"_s);
        click(async);
        QVERIFY(async->property("loading").toBool());
        click(async);
        QCOMPARE(eval(u"scene.calls"_s).toInt(), 1);
        eval(u"scene.pending()"_s);
        QVERIFY(!async->property("loading").toBool());
        click(async);
        QCOMPARE(eval(u"scene.calls"_s).toInt(), 2);

        QStringList severe;
        const int id = MyLogger::addListener([&severe](MyLogLevel level, const QString &, const QString &message, qint64, qint64) {
            if (level == MyLogLevel::Severe)
                severe << message;
        });
        for (const QString &name : {u"throws"_s, u"rejects"_s}) {
            click(item(name));
            QVERIFY2(!item(name)->property("loading").toBool(), qPrintable(name));
        }
        MyLogger::removeListener(id);
        QCOMPARE(severe.size(), 2);
        QVERIFY(severe.first().contains(u"boom"_s));
        QVERIFY(severe.last().contains(u"refused"_s));
    }

    // A button over a task of C++, handed over as it is or wrapped in a promise: loading while
    // the task runs, over when it ends or fails (the failure logged with its text where it
    // happens), and the next tap runs the task again; the promise receives what the task gave, or
    // the failure's text.
    void taskTaps_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("waits");
        QTest::addColumn<QString>("error");
        for (const QString &button : {u"task"_s, u"promise"_s}) {
            QTest::addRow("%s ends later", qPrintable(button)) << button << true << QString();
            QTest::addRow("%s ends at once", qPrintable(button)) << button << false << QString();
            QTest::addRow("%s fails later", qPrintable(button)) << button << true << u"the service went away"_s;
            QTest::addRow("%s fails at once", qPrintable(button)) << button << false << u"nothing to save"_s;
        }
    }
    void taskTaps()
    {
        QFETCH(QString, button);
        QFETCH(bool, waits);
        QFETCH(QString, error);
        QTest::failOnWarning(QRegularExpression(u"Too many arguments"_s));
        TaskWork work;
        work.waits = waits;
        work.error = error;
        QVERIFY(show("taskTaps", {720, 720}, {{u"work"_s, QVariant::fromValue<QObject *>(&work)}}));
        QStringList severe;
        const int id = MyLogger::addListener([&severe](MyLogLevel level, const QString &logger, const QString &message, qint64, qint64) {
            if (level == MyLogLevel::Severe)
                severe << logger + u": "_s + message;
        });
        const auto unlisten = qScopeGuard([id] { MyLogger::removeListener(id); });
        QQuickItem *btn = item(button);
        for (int tap = 1; tap <= 2; ++tap) {
            click(btn);
            QCOMPARE(work.calls, tap);
            if (waits) {
                QVERIFY(btn->property("loading").toBool());
                click(btn);
                QCOMPARE(work.calls, tap);   // ignored while the task runs
                work.release();
            }
            QTRY_VERIFY_WITH_TIMEOUT(!btn->property("loading").toBool(), 10000);
        }
        if (error.isEmpty()) {
            QVERIFY2(severe.isEmpty(), qPrintable(severe.join(u'\n')));
            if (button == u"promise"_s)
                QCOMPARE(eval(u"scene.result"_s).toInt(), 42);
        } else {
            QCOMPARE(severe.filter(QRegularExpression(u"^MyQmlTask: .*"_s + QRegularExpression::escape(error))).size(), 2);
            if (button == u"promise"_s)
                QCOMPARE(eval(u"scene.error"_s).toString(), error);
        }
    }

    // A task is answered once: a second then() is refused (logged) and the first one's function
    // alone receives the result.
    void taskAnsweredOnce()
    {
        TaskWork work;
        QVERIFY(show("taskTaps", {720, 720}, {{u"work"_s, QVariant::fromValue<QObject *>(&work)}}));
        QStringList warnings;
        const int id = MyLogger::addListener([&warnings](MyLogLevel level, const QString &logger, const QString &message, qint64, qint64) {
            if (level == MyLogLevel::Warning && logger == u"MyQmlTask"_s)
                warnings << message;
        });
        const auto unlisten = qScopeGuard([id] { MyLogger::removeListener(id); });
        eval(u"(() => { scene.answers = []; const t = work.run(); t.then(v => scene.answers.push(v));"
             " t.then(v => scene.answers.push(-v)) })()"_s);
        QCOMPARE(warnings.size(), 1);
        work.release();
        QTRY_COMPARE_WITH_TIMEOUT(eval(u"scene.answers.length"_s).toInt(), 1, 10000);
        QCOMPARE(eval(u"scene.answers[0]"_s).toInt(), 42);
    }

    // From level Medium the loading animation cross-fades in; below it replaces the content at
    // once.
    void loadingCrossFade_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("fades");
        QTest::addRow("Height") << int(MyAnimatedLevel_e::Height) << true;
        QTest::addRow("Medium") << int(MyAnimatedLevel_e::Medium) << true;
        QTest::addRow("Low") << int(MyAnimatedLevel_e::Low) << false;
        QTest::addRow("Disable") << int(MyAnimatedLevel_e::Disable) << false;
    }
    void loadingCrossFade()
    {
        QFETCH(int, level);
        QFETCH(bool, fades);
        m_stores.setting->setLevel(MyAnimatedLevel_e(level));
        QVERIFY(show("loadingCrossFade"));
        QQuickItem *content = item(u"btnContent"_s);
        QCOMPARE(content->opacity(), 1.0);
        eval(u"scene.busyOn()"_s);
        QCOMPARE(content->opacity() > 0, fades);
        QTRY_COMPARE_WITH_TIMEOUT(content->opacity(), 0.0, 5000);
    }

    void inputs()
    {
        QVERIFY(show("inputs"));
        QQuickItem *num = item(u"num"_s);
        QQuickItem *field = item(u"inputField"_s, num);
        QCOMPARE(eval(u"scene.changes"_s).toInt(), 1);   // once, with the initial text
        QCOMPARE(eval(u"scene.lastText"_s).toString(), u"abc"_s);
        QCOMPARE(field->property("selectedText").toString(), u"abc"_s);
        // The error line shows while the format is wrong, and keeps its room while it is right.
        QVERIFY(item(u"inputError"_s, num)->isVisible());
        QCOMPARE(item(u"inputError"_s, num)->opacity(), 1.0);
        QCOMPARE(field->property("color").value<QColor>(), m_stores.theme->mytheme().errorColor());
        const qreal numHeight = num->height();

        // A tap anywhere in the field, its error line too, puts the cursor in it.
        QVERIFY(!field->hasActiveFocus());
        click(item(u"inputError"_s, num));
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("selectedText").toString(), u"abc"_s);

        field->forceActiveFocus();
        for (char c : QByteArray("a1b2c3d4e5f6"))   // replaces the selected text
            QTest::keyClick(m_view.get(), c);
        QCOMPARE(eval(u"scene.holderText()"_s).toString(), u"a1b2c3d4e5f6"_s);
        QCOMPARE(item(u"inputCounter"_s, num)->property("text").toString(), u"12/10"_s);
        QCOMPARE(item(u"inputError"_s, num)->opacity(), 0.0);
        QCOMPARE(num->height(), numHeight);
        QCOMPARE(field->property("color").value<QColor>(), m_stores.theme->mytheme().textMainColor());
        QCOMPARE(eval(u"scene.changes"_s).toInt(), 13);

        QQuickItem *pw = item(u"pw"_s);
        QQuickItem *pwField = item(u"inputField"_s, pw);
        QQuickItem *eye = item(u"eyeBtn"_s, pw);
        QCOMPARE(pwField->property("echoMode").toInt(), 2);   // TextInput.Password
        QCOMPARE(eye->property("svgName").toString(), u"eye_d"_s);
        click(eye);
        QCOMPARE(pwField->property("echoMode").toInt(), 0);
        QCOMPARE(eye->property("svgName").toString(), u"eye_l"_s);
    }

    // Coloured icons follow the row's position (mod 6); without them every icon has the plain
    // button colour.
    void settingsListIconColours()
    {
        QVERIFY(show("settingsListIconColours"));
        auto iconColour = [this](int row) {
            return item(u"leadSvg"_s, item(u"row%1"_s.arg(row)))->property("color").value<QColor>();
        };
        eval(u"MyKitTheme.listIconColored = true"_s);
        QCOMPARE(iconColour(0), QColor::fromRgba(0xFF01C48B));
        QCOMPARE(iconColour(5), QColor::fromRgba(0xFFFFE177));
        QCOMPARE(iconColour(6), QColor::fromRgba(0xFF01C48B));
        eval(u"MyKitTheme.listIconColored = false"_s);
        for (int row : {0, 5, 6})
            QCOMPARE(iconColour(row), m_stores.theme->mytheme().btnSimpleContentColor());
        // A row without icons has no lead slot: its title starts right after the 10-unit gap.
        QCOMPARE(item(u"rowLead"_s, item(u"row7"_s))->width(), 0.0);
        QCOMPARE(item(u"rowContent"_s, item(u"row7"_s))->x(), 5.0);
        eval(u"MyKitTheme.listIconColored = Qt.binding(() => ThemeStore.enableListLeadSvgColorFun)"_s);
    }

    // A tap on an on/off row and a tap on its switch each flip the value once.
    void settingsRowSwitches()
    {
        FlagStore store;
        QVERIFY(show("settingsRowSwitches", {720, 720}, {{u"flagStore"_s, QVariant::fromValue(&store)}}));
        QQuickItem *obxRow = item(u"row0"_s);
        QQuickItem *storeRow = item(u"row1"_s);
        click(obxRow, {20, obxRow->height() / 2});
        QCOMPARE(eval(u"scene.autoValue()"_s).toBool(), true);
        click(item(u"rowSwitch"_s, obxRow));
        QCOMPARE(eval(u"scene.autoValue()"_s).toBool(), false);
        QCOMPARE(item(u"rowSwitch"_s, obxRow)->property("value").toBool(), false);

        click(storeRow, {20, storeRow->height() / 2});
        QCOMPARE(store.setterCalls, 1);
        QVERIFY(store.flag());
        QTRY_VERIFY(item(u"rowSwitch"_s, storeRow)->property("value").toBool());
        click(item(u"rowSwitch"_s, storeRow));
        QCOMPARE(store.setterCalls, 2);
        QTRY_VERIFY(!item(u"rowSwitch"_s, storeRow)->property("value").toBool());
    }

    // A tap at the very left reports 0, a drag beyond the right edge reports 1; a bar keeps its
    // length to 0…1; an equaliser band dragged to its middle sets 0 dB.
    void progressTrack()
    {
        QVERIFY(show("progressTrack"));
        QQuickItem *track = item(u"track"_s);
        const QPoint left = track->mapToScene({0, track->height() / 2}).toPoint();
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, left);
        QCOMPARE(eval(u"scene.reports.length"_s).toInt(), 1);
        QCOMPARE(eval(u"scene.reports[0][0]"_s).toDouble(), 0.0);
        QCOMPARE(eval(u"scene.reports[0][1]"_s).toBool(), false);
        QTest::mouseMove(m_view.get(), left + QPoint(300, 0));
        QTest::mouseMove(m_view.get(), left + QPoint(700, 0));
        QTRY_COMPARE_WITH_TIMEOUT(eval(u"scene.reports.length"_s).toInt(), 2, 5000);
        QCOMPARE(eval(u"scene.reports[1][0]"_s).toDouble(), 1.0);   // the newest position, kept to 1
        QCOMPARE(eval(u"scene.reports[1][1]"_s).toBool(), true);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, left + QPoint(700, 0));

        QQuickItem *full = item(u"full"_s);
        QTRY_COMPARE(item(u"progressFill"_s, full)->width(), full->width());
        QCOMPARE(item(u"progressFill"_s, item(u"empty"_s))->width(), 0.0);

        QQuickItem *eq = item(u"eq"_s);
        QQuickItem *eqTrack = eq->childItems().constFirst();
        click(eqTrack, {eqTrack->width() / 2, eqTrack->height() / 2});
        QVERIFY(qAbs(eval(u"scene.gain"_s).toDouble()) < 0.1);   // the middle, to a pixel
        QCOMPARE(item(u"eqTag"_s, eq)->property("text").toString(), u"0.0 db"_s);
    }

    // The mouse wheel over a bottom sheet stays in it: over a time picker it turns the wheel under
    // it one step a notch (down: the next number); nowhere does it scroll the page behind.
    void wheelStaysInSheet()
    {
        QVERIFY(show("sheetWheel"));
        auto wheelAt = [this](QQuickItem *on, int angle) {
            const QPointF at = on->mapToScene(QPointF(on->width() / 2, on->height() / 2));
            QWheelEvent event(at, m_view->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(m_view.get(), &event);
        };
        QQuickItem *page = item(u"page"_s);
        // Without a sheet the wheel scrolls the page.
        wheelAt(page, -120);
        QTRY_VERIFY(page->property("contentY").toReal() > 0);
        page->setProperty("contentY", 0);
        eval(u"scene.open()"_s);
        QTRY_VERIFY(item(u"picker"_s) && item(u"sheetBox"_s));
        QQuickItem *sheet = item(u"sheetBox"_s);
        QTRY_COMPARE(sheet->y() + sheet->height(), root()->height());   // come to rest
        wheelAt(item(u"minutes"_s, item(u"picker"_s)), -120);
        QTRY_COMPARE(eval(u"scene.picked"_s).toInt(), 2 * 60 + 5);
        wheelAt(item(u"seconds"_s, item(u"picker"_s)), 120);
        QTRY_COMPARE(eval(u"scene.picked"_s).toInt(), 2 * 60 + 4);
        wheelAt(item(u"sheetTitle"_s), -120);
        wheelAt(sheet, -360);
        QTest::qWait(300);   // a scroll of the page would have begun
        QCOMPARE(page->property("contentY").toReal(), 0.0);
        MyNavigator_c::instance()->reset();
    }

    // From level Low a bar slides to its new length; at Disable it jumps.
    void barAnimationLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("jumps");
        QTest::addRow("Low slides") << int(MyAnimatedLevel_e::Low) << false;
        QTest::addRow("Disable jumps") << int(MyAnimatedLevel_e::Disable) << true;
    }
    void barAnimationLevel()
    {
        QFETCH(int, level);
        QFETCH(bool, jumps);
        m_stores.setting->setLevel(MyAnimatedLevel_e(level));
        QVERIFY(show("barAnimationLevel"));
        QQuickItem *bar = item(u"bar"_s);
        QQuickItem *fill = item(u"progressFill"_s, bar);
        QTRY_COMPARE(fill->width(), bar->width() * 0.2);
        eval(u"scene.length = 0.8"_s);
        QCOMPARE(qFuzzyCompare(fill->width(), bar->width() * 0.8), jumps);
        QTRY_COMPARE(fill->width(), bar->width() * 0.8);
    }

    void switches()
    {
        QVERIFY(show("switches"));
        QQuickItem *text = item(u"text"_s);
        QCOMPARE(text->width(), 600.0);   // unbounded item width: the whole width available
        QVERIFY(!item(u"switchIndicator"_s, text)->isVisible());   // 9 is not among the values
        click(text, {text->width() * 5 / 6, text->height() / 2});
        QCOMPARE(eval(u"scene.picked"_s).toInt(), 3);
        auto face = [this](const QString &name) {
            QQuickItem *ind = item(u"switchIndicator"_s, item(name));
            for (QQuickItem *svg : ind->findChildren<QQuickItem *>())
                if (svg->property("name").isValid() && svg->property("name").toString().startsWith(u"circle"_s))
                    return std::make_pair(svg->property("name").toString(), svg->property("color").value<QColor>());
            return std::make_pair(QString(), QColor());
        };
        QCOMPARE(face(u"off"_s), std::make_pair(u"circleDashed"_s, QColor::fromRgba(0xFFA3B4CE)));
        QCOMPARE(face(u"on"_s), std::make_pair(u"circle_line"_s, QColor(Qt::white)));
    }

    // The gate picks the animated view only when the user's level reaches the gate's.
    void animationGate_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("gate");
        QTest::addColumn<QString>("shown");
        QTest::addRow("Medium user, default gate") << int(MyAnimatedLevel_e::Medium) << 30 << u"animated"_s;
        QTest::addRow("Medium user, Height gate") << int(MyAnimatedLevel_e::Medium) << 40 << u"static"_s;
        QTest::addRow("Undefined user, Disable gate") << int(MyAnimatedLevel_e::Undefined) << 10 << u"static"_s;
    }
    void animationGate()
    {
        QFETCH(int, user);
        QFETCH(int, gate);
        QFETCH(QString, shown);
        m_stores.setting->setLevel(MyAnimatedLevel_e(user));
        QVERIFY(show("animationGate", {720, 720}, {{u"gateLevel"_s, gate}}));
        QCOMPARE(item(u"gate"_s)->property("item").value<QQuickItem *>()->objectName(), shown);
    }

    // At level Height a picture with a hero tag flies from the page below to its place on the new
    // page, which shows it when it lands; below Height it simply appears.
    void heroFlight_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("flies");
        QTest::addRow("Height") << int(MyAnimatedLevel_e::Height) << true;
        QTest::addRow("Medium") << int(MyAnimatedLevel_e::Medium) << false;
    }
    void heroFlight()
    {
        QFETCH(int, level);
        QFETCH(bool, flies);
        m_stores.setting->setLevel(MyAnimatedLevel_e(level));
        QVERIFY(show("heroFlight"));
        eval(u"scene.push()"_s);
        QTRY_VERIFY(kitFind(root(), u"to"_s));
        QQuickItem *to = kitFind(root(), u"to"_s);
        if (flies) {
            QTRY_COMPARE(eval(u"scene.flying()"_s).toInt(), 1);
            QCOMPARE(to->opacity(), 0.0);
            QTRY_COMPARE_WITH_TIMEOUT(eval(u"scene.flying()"_s).toInt(), 0, 5000);
        } else {
            QTest::qWait(100);   // within the 300 ms a flight would take
            QCOMPARE(eval(u"scene.flying()"_s).toInt(), 0);
        }
        QCOMPARE(to->opacity(), 1.0);
    }

    // The custom colour set of the active side wins over the theme unless the text brings its own
    // colour; a colour the set leaves empty falls through to the theme.
    void textColours()
    {
        QVERIFY(show("textColours"));
        const MyTheme_c theme = m_stores.theme->mytheme();
        auto colour = [this](const QString &name) { return item(name)->property("color").value<QColor>(); };
        QCOMPARE(colour(u"main"_s), theme.textMainColor());
        QCOMPARE(colour(u"cross"_s), theme.textCrossColor());
        eval(u"MyKitTheme.custom = { textMainColor: '#ff112233', textCrossColor: null }"_s);
        QCOMPARE(colour(u"main"_s), QColor::fromRgba(0xFF112233));
        QCOMPARE(colour(u"mainGiven"_s), QColor::fromRgba(0xFF445566));
        QCOMPARE(colour(u"cross"_s), theme.textCrossColor());
        eval(u"MyKitTheme.custom = Qt.binding(() => ThemeStore.customTheme || null)"_s);
        QCOMPARE(colour(u"main"_s), theme.textMainColor());
    }

    void markdownLinks()
    {
        LinkSink sink({u"https"_s, u"file"_s, u"myapp"_s});
        QVERIFY(show("markdownLinks"));
        QQuickItem *body = item(u"markdownBody"_s);
        for (const QString &link : {u"file:///etc/passwd"_s, u"myapp://run"_s, QString(), u"https://x.example"_s})
            QMetaObject::invokeMethod(body, "linkActivated", Q_ARG(QString, link));
        QCOMPARE(sink.opened, QList<QUrl>{QUrl(u"https://x.example"_s)});
    }

    // Empty references show the error view or the fallback; a failed load the error view or a
    // cancel mark; a view that goes away cancels its request.
    void imageStates()
    {
        FakeService server;
        FakeReply silent;
        silent.hang = true;
        server.on("GET", u"/slow.png"_s, silent);
        QVERIFY(show("imageStates", {720, 720}, {{u"base"_s, server.base()}}));
        QVERIFY(item(u"errorView"_s, item(u"emptyErr"_s)));
        QVERIFY(!item(u"fallback"_s, item(u"emptyErr"_s))->isVisible());
        QVERIFY(item(u"fallback"_s, item(u"emptyFallback"_s))->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(item(u"failedMark"_s, item(u"missing"_s))->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"missingErr"_s)->findChild<QQuickItem *>(u"errorView"_s), 10000);
        QVERIFY(!item(u"failedMark"_s, item(u"missingErr"_s))->isVisible());

        QVERIFY(show("imageCancel", {720, 720}, {{u"base"_s, server.base()}}));
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsTo(u"/slow.png"_s).size(), 1, 10000);
        QCOMPARE(MyImageLoader::instance()->pendingCount(), 1);
        m_view.reset();
        QTRY_COMPARE_WITH_TIMEOUT(MyImageLoader::instance()->pendingCount(), 0, 10000);
    }
};

QTEST_MAIN(TestKitViews)
#include "tst_kitviews.moc"
