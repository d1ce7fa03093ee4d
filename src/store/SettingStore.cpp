/*
 * Restores the interface and behaviour settings from numbered database rows at start and writes
 * later changes back to the same rows. initDo fetches the rows in one batch, checks each text, and
 * hands most accepted values to the ordinary setters, so restoring a value also notifies the views
 * and rewrites its row. A setter typically changes its field, calls update(), then starts a write
 * nobody waits for. Immersion and keep-screen-on differ: the window or the keep-awake lock has its
 * say before the field changes. The format a setter writes and the check initDo makes belong
 * together and have to change together.
 */
#include "SettingStore.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyDesktop.h"
#include "MyLogger.h"
#include "MyParse_c.h"
#include "MyNextSignal.h"
#include "MyPopup.h"
#include "MyKeepAwake.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "SingletionDBManager.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace {

// Built on first call, so it does not depend on the order in which globals of different source
// files are initialised.
const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("SettingStore"));
    return logger;
}

// initDo compares rows with exactly these two lower-case words; any other spelling leaves a switch
// at its default or reads as false.
QString boolText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

// Returns before the row is written, so callers cannot tell when the value is stored. Code that
// has to know awaits setValue itself, as firstStartApp_todo and setImmersionModel do.
void writeRow(qint64 id, const QString &value)
{
    myDetach(GlobalStore::database_s()->singletion->setValue(id, value), QStringLiteral("SettingStore write"), mylog());
}

} // namespace

// Lists the codes instead of casting, so a number such as 25 gives nothing rather than a level
// without a name. -1 is accepted here; initDo filters it out itself.
std::optional<MyAnimatedLevel_e> MyAnimatedLevel_c::fromCode(qint64 code)
{
    switch (code) {
    case -1: return MyAnimatedLevel_e::Undefined;
    case 10: return MyAnimatedLevel_e::Disable;
    case 20: return MyAnimatedLevel_e::Low;
    case 30: return MyAnimatedLevel_e::Medium;
    case 40: return MyAnimatedLevel_e::Height;
    default: return std::nullopt;
    }
}

QCoro::Task<> SettingStore::initDo()
{
    baseInitDo(false);
    // The store can be destroyed while this coroutine is suspended. The pointer then turns null,
    // and it has to be tested after each co_await before a member is touched.
    QPointer<SettingStore> self(this);
    const QList<qint64> ids{firstStartRow, lastVersionRow, ignoreVersionRow, ignoreNoticeIdRow, animatedLevelRow,
                            iconWaveRow, unusedRow1200008, autoStartPlayRow, unusedRow1200011, autoIntoMusicWarpRow,
                            immersionRow, audioClickEventRow, musicWarpTabRow, startPageRow, wakelockRow, iconRotateRow,
                            unusedRow12000018, unusedRow12000019, showIconInSongsRow, showListMaskRow, squareIconRow,
                            musicWarpTypeRow, listLayoutTypeRow, immersionTypeRow, miniLyricRow, musicWarpBackgroundRow,
                            unusedRow12000026, offlineInitAppRow, showServerManageRow};
    // Started in a statement of its own: g++ 12 destroys argument copies inside co_await twice.
    QCoro::Task<QList<std::optional<QString>>> reading = GlobalStore::database_s()->singletion->getValues(ids);
    const QList<std::optional<QString>> rows = co_await std::move(reading);
    if (!self)
        co_return;
    // Finds a row by its id's position in ids, relying on the values coming back in the order
    // asked. An id left out of the list gives index -1 and so reads as a missing row, without any
    // error: a new setting has to be added to ids too.
    const auto row = [&](qint64 id) { return rows.value(ids.indexOf(id)); };
    // A missing row and a text that does not parse both give nothing, so the checks below leave
    // the field at its default in either case.
    const auto code = [&](qint64 id) -> std::optional<qint64> {
        const auto text = row(id);
        return text ? MyParse_c::tryParseInt(*text) : std::nullopt;
    };

    // Written when the user agrees (firstStartApp_todo): a first start closed before that asks
    // again next time.
    if (!row(firstStartRow))
        m_firstStart = true;
    // A missing, empty or non-numeric row counts as the running version, so it does not look like
    // an upgrade.
    bool ok = false;
    const int version = row(lastVersionRow).value_or(QString()).trimmed().toInt(&ok);
    m_lastStartAppVersion = ok ? version : TESSELO_VERSION_CODE;
    if (const auto v = code(ignoreVersionRow))
        m_ignoreVersion = int(*v);
    if (const auto v = code(ignoreNoticeIdRow))
        m_ignoreNoticeId = *v;
    // Prepares the next start. m_lastStartAppVersion keeps the earlier number for this run, since
    // rows was read before this write.
    writeRow(lastVersionRow, QString::number(TESSELO_VERSION_CODE));

    // "20" restores Low, while "-1" and unknown codes keep the default Height. Passing false stops
    // the setter from rebuilding the app during its own start.
    if (const auto level = code(animatedLevelRow) ? MyAnimatedLevel_c::fromCode(*code(animatedLevelRow)) : std::nullopt;
        level && *level != MyAnimatedLevel_e::Undefined)
        setUseAnimatedLevel(*level, false);
    // Switches that default to off are only tested for "true", and those that default to on, such
    // as enable_icon_rotate, only for "false". A missing row therefore keeps the default and
    // causes no write.
    if (row(iconWaveRow) == QStringLiteral("true"))
        setEnable_icon_wave(true);
    if (row(autoStartPlayRow) == QStringLiteral("true"))
        setAutoStartPlay(true);
    if (row(autoIntoMusicWarpRow) == QStringLiteral("true"))
        setAutoIntoMusicWarp(true);
    // Assigned directly: going through setImmersionModel would by default ask the window for full
    // screen and would write the row again.
    m_immersionModel = row(immersionRow) == QStringLiteral("true");
    if (row(audioClickEventRow))
        setAudioClickEvent(row(audioClickEventRow) == QStringLiteral("2") ? MyAudioIconClickEvent_e::PlayOrPause
                                                                          : MyAudioIconClickEvent_e::ToMusicWarp);
    // The page has tabs 0 to 4; a stored 5 is ignored and the index stays 0.
    if (const auto tab = code(musicWarpTabRow); tab && *tab >= 0 && *tab <= 4)
        m_musicWarpTabIndex = int(*tab);
    if (const auto page = row(startPageRow); page && !page->isEmpty())
        setStartPageName(*page);
    // The lock may refuse, so this is awaited, and the field and row end up with what the lock
    // reports rather than with the stored wish.
    if (row(wakelockRow) == QStringLiteral("true")) {
        co_await setWakelock(true);
        if (!self)
            co_return;
    }
    if (row(iconRotateRow) == QStringLiteral("false"))
        setEnable_icon_rotate(false);
    if (row(showIconInSongsRow) == QStringLiteral("false"))
        setIsShowIconInSongs(false);
    if (row(showListMaskRow) == QStringLiteral("true"))
        setIsShowListMask(true);
    if (row(squareIconRow) == QStringLiteral("true"))
        setShowSquareIcon(true);
    // These rows count from 1 while the enum counts from 0: the setter writes int(type) + 1, so
    // the row "1" stands for the enumerator with value 0. The immersion type and mini lyric rows
    // work the same way.
    if (const auto c = code(musicWarpTypeRow))
        if (const auto type = myEnumFromPosition1<MusicWarpType_e, 4>(*c))
            setMusicWarpType(*type);
    // The cast checks nothing, so the three valid codes are tested first.
    if (const auto c = code(listLayoutTypeRow); c && (*c == 1 || *c == 10 || *c == 20))
        setListLayoutType(MyListLayoutType_e(*c));
    if (const auto c = code(immersionTypeRow))
        if (const auto type = myEnumFromPosition1<ImmersionModelType_e, 4>(*c))
            setImmersionModelType(*type);
    if (const auto c = code(miniLyricRow))
        if (const auto type = myEnumFromPosition1<MusicWarpMiniLyricShowType_e, 4>(*c))
            setMusicWarpMiniLyricShowType(*type);
    if (const auto c = code(musicWarpBackgroundRow))
        if (const auto type = MusicWarpBackgroundType_c::toEnum(*c))
            setMusicWarpBackgroundType(*type);
    if (const auto offline = row(offlineInitAppRow); offline && !offline->isEmpty())
        setOfflineInitApp(*offline == QStringLiteral("true"));
    if (row(showServerManageRow) == QStringLiteral("true"))
        m_showServerManage = true;

    mylog().info(MyLogItem(QStringLiteral("Init - SettingStore"),
                           QStringList{QStringLiteral("lastStartAppVersion ") + QString::number(m_lastStartAppVersion),
                                       QStringLiteral("nowAppVersion ") + QString::number(TESSELO_VERSION_CODE),
                                       QStringLiteral("Public")}));
    // The final update() also covers the fields assigned without a setter, such as the first
    // start, the versions, immersion and the tab index.
    baseInitDo(true);
    update();
}

QCoro::Task<> SettingStore::firstStartApp_todo()
{
    // The question waits for the frame's overlay: without one a popup gives nothing at once, which
    // must not read as "退出".
    MyNavigator_c *nav = MyNavigator_c::instance();
    // The signal only tells of a change, so the state is tested again after each one.
    while (!nav->hasOverlay()) {
        MyNextSignal next(nav, &MyNavigator_c::overlayChanged);
        co_await next.wait();
    }
    // Only the two buttons answer: a tap outside and Esc leave the question open.
    MyAlertOpt opt{.content = QUrl(QStringLiteral("qrc:/Tesselo/Components/global/MyFirstStartDialog.qml")),
                   .onConfirm = MyHandler_c<MyAlert_c *>::sync([](MyAlert_c *dialog) { dialog->close(true); }),
                   .onCancel = MyHandler_c<MyAlert_c *>::sync([](MyAlert_c *dialog) { dialog->close(false); }),
                   .textConfirm = QStringLiteral("同意并进入"),
                   .textCancel = QStringLiteral("退出"),
                   .dismissible = false};
    // A QCoro task starts running when it is called, so the dialog is requested before the log
    // line and only its answer is awaited afterwards.
    QCoro::Task<QVariant> asking = MyPopup::showGetAlert(QStringLiteral("用户协议和隐私政策"), std::move(opt));
    mylog().info(MyLogItem(QStringLiteral("first-start agreement asked"), QStringList()));
    const QVariant agreed = co_await std::move(asking);
    // A QVariant without a value converts to false, so an answer that carries nothing also closes
    // the app.
    if (agreed.toBool()) {
        // initDo only looks at whether this row exists, not at its text. The write is awaited so
        // that the start goes on only after the consent is stored.
        QCoro::Task<> writing = GlobalStore::database_s()->singletion->setValue(firstStartRow, QString());
        co_await std::move(writing);
        co_return;
    }
    GlobalStore::closeApp();
}

void SettingStore::openAgreement() { QDesktopServices::openUrl(QUrl(userAgreementUrl)); }
void SettingStore::openPrivacyPolicy() { QDesktopServices::openUrl(QUrl(privacyPolicyUrl)); }

QCoro::Task<> SettingStore::setImmersionModel(bool on, bool doFullScreen)
{
    // With doFullScreen off, the && never reaches the window, and only the field and the row
    // change.
    if (doFullScreen && !co_await MyDesktop::setFullScreen(on))
        co_return;   // the window manager refused: nothing changes
    m_immersionModel = on;
    update();
    QCoro::Task<> writing = GlobalStore::database_s()->singletion->setValue(immersionRow, boolText(on));
    co_await std::move(writing);
}

void SettingStore::setAutoStartPlay(bool on)
{
    m_autoStartPlay = on;
    update();
    writeRow(autoStartPlayRow, boolText(on));
}

void SettingStore::setAutoIntoMusicWarp(bool on)
{
    m_autoIntoMusicWarp = on;
    update();
    writeRow(autoIntoMusicWarpRow, boolText(on));
}

void SettingStore::setOfflineInitApp(std::optional<bool> on)
{
    // With the field true and no argument, the result is false. The row is written from the field,
    // because the argument may be empty.
    m_offlineInitApp = on.value_or(!m_offlineInitApp);
    update();
    writeRow(offlineInitAppRow, boolText(m_offlineInitApp));
}

void SettingStore::setAudioClickEvent(MyAudioIconClickEvent_e event)
{
    m_audioClickEvent = event;
    update();
    // The enum's number is the stored format: initDo recognises PlayOrPause by the text "2", so
    // renumbering the enum would change what existing rows mean.
    writeRow(audioClickEventRow, QString::number(int(event)));
}

void SettingStore::setImmersionModelType(ImmersionModelType_e type)
{
    m_immersionModelType = type;
    update();
    writeRow(immersionTypeRow, QString::number(int(type) + 1));
}

void SettingStore::setUseAnimatedLevel(MyAnimatedLevel_e level, bool doForceUpdate)
{
    m_animatedLevel = level;
    update();
    // Comes after the assignment, so whatever is rebuilt reads the new level.
    if (doForceUpdate)
        GlobalStore::rebuildApp();
    writeRow(animatedLevelRow, QString::number(int(level)));
}

void SettingStore::setUseAnimatedLevelCode(int code)
{
    // An unknown code such as 25 changes nothing. -1 is accepted and stored, but the next start
    // skips it and returns to Height.
    if (const auto level = MyAnimatedLevel_c::fromCode(code))
        setUseAnimatedLevel(*level);
}

namespace {

// The on/off setters: none flips the value.
void toggle(SettingStore *store, bool &field, std::optional<bool> on, qint64 row)
{
    // field refers to the store's own member, so it already holds the new value when update()
    // makes the views read it again.
    field = on.value_or(!field);
    store->update();
    writeRow(row, boolText(field));
}

} // namespace

// Field and row form a pair here: each has to be the row initDo restores that same field from.
void SettingStore::setEnable_icon_wave(std::optional<bool> on) { toggle(this, m_enableIconWave, on, iconWaveRow); }
void SettingStore::setEnable_icon_rotate(std::optional<bool> on) { toggle(this, m_enableIconRotate, on, iconRotateRow); }
void SettingStore::setShowSquareIcon(std::optional<bool> on) { toggle(this, m_showSquareIcon, on, squareIconRow); }
void SettingStore::setIsShowIconInSongs(std::optional<bool> on) { toggle(this, m_isShowIconInSongs, on, showIconInSongsRow); }
void SettingStore::setIsShowListMask(std::optional<bool> on) { toggle(this, m_isShowListMask, on, showListMaskRow); }

void SettingStore::setShowServerManage(std::optional<bool> on)
{
    toggle(this, m_showServerManage, on, showServerManageRow);
}

void SettingStore::setStartPageName(std::optional<QString> name)
{
    m_startPageName = std::move(name);
    update();
    // Tests the member, because name has been moved from. The removal lambda must not capture
    // anything: it is gone at the end of the statement, while its detached coroutine may still be
    // running. An empty but present name is written as a row, which initDo treats as no page.
    if (m_startPageName)
        writeRow(startPageRow, *m_startPageName);
    else
        myDetach([]() -> QCoro::Task<> { co_await GlobalStore::database_s()->singletion->removes(startPageRow); }(),
                 QStringLiteral("SettingStore remove"), mylog());
}

void SettingStore::setListLayoutType(MyListLayoutType_e type)
{
    m_listLayoutType = type;
    update();
    // Stored without the + 1 used for the other types, since initDo expects the codes 1, 10 and 20
    // themselves.
    writeRow(listLayoutTypeRow, QString::number(int(type)));
}

void SettingStore::setMusicWarpType(MusicWarpType_e type)
{
    m_musicWarpType = type;
    update();
    writeRow(musicWarpTypeRow, QString::number(int(type) + 1));
}

void SettingStore::setMusicWarpMiniLyricShowType(MusicWarpMiniLyricShowType_e type)
{
    m_musicWarpMiniLyricShowType = type;
    update();
    writeRow(miniLyricRow, QString::number(int(type) + 1));
}

void SettingStore::setMusicWarpBackgroundType(MusicWarpBackgroundType_e type)
{
    m_musicWarpBackgroundType = type;
    update();
    // Uses its own code table, not the enum's number, so reading has to go through toEnum and
    // writing through toCode.
    writeRow(musicWarpBackgroundRow, QString::number(MusicWarpBackgroundType_c::toCode(type)));
}

void SettingStore::setMusicWarpBackgroundTypeCode(int code)
{
    if (const auto type = MusicWarpBackgroundType_c::toEnum(code))
        setMusicWarpBackgroundType(*type);
}

void SettingStore::toggleImmersionModel()
{
    myDetach(setImmersionModel(!m_immersionModel), QStringLiteral("setImmersionModel"), mylog());
}

QCoro::Task<> SettingStore::setWakelock(bool on)
{
    QPointer<SettingStore> self(this);
    // The setting is one holder of the program's one keep-awake lock; a refused lock holds nothing.
    QCoro::Task<bool> holding = MyKeepAwake::instance()->setHeld(this, on);
    const bool kept = co_await std::move(holding);
    // Withdraws the claim after a refusal, so the store does not stay listed as a holder of a lock
    // it never got.
    if (self && on && !kept)
        MyKeepAwake::instance()->hold(this, false);
    if (self)
        co_await flushIsWakelock();
}

QCoro::Task<bool> SettingStore::flushIsWakelock()
{
    // Takes the state from the lock, not from the request, so the switch in the views shows what
    // is really held. Nothing here suspends, so field and row are handled in one go.
    m_isWakelock = MyKeepAwake::instance()->keeps(this);
    update();
    writeRow(wakelockRow, boolText(m_isWakelock));
    co_return m_isWakelock;
}

QCoro::Task<bool> SettingStore::requestPermission(MySystemPermission_e permission, bool doErrTip, bool openAppSetting)
{
    Q_UNUSED(doErrTip);
    Q_UNUSED(openAppSetting);
    // Asking and checking are the same thing here; both flags are ignored and the answer is
    // whatever hasPermission gives.
    const bool granted = co_await hasPermission(permission);
    co_return granted;
}

QCoro::Task<bool> SettingStore::hasPermission(MySystemPermission_e permission)
{
    Q_UNUSED(permission);
    co_return true;
}
