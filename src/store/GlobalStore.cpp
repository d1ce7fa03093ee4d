/*
 * Keeps the process-wide table of stores and carries the app-wide state: the close button's
 * behaviour, always-on-top, the drawer, the service's last answer and the start intent. Stores
 * enter the table through putStore, and the accessors look them up there, throwing if one is
 * missing. Persistent choices are read from database rows in initDo, so the database has to be
 * open by then; later changes update memory first and then write the row. Since coroutines may
 * resume after the store is gone, those that touch members after a wait hold a QPointer and test
 * it.
 */
#include "GlobalStore.h"

#include "MyDesktop.h"
#include "MyTask.h"
#include "AudioStore.h"
#include "DataBaseStore.h"
#include "LyricStore.h"
#include "MsgStore.h"
#include "OverlayStore.h"
#include "PlaylistStore.h"
#include "PluginsStore.h"
#include "SettingStore.h"
#include "SrcStore.h"
#include "ThemeStore.h"
#include "UserStore.h"
#include "WebdavStore.h"
#include "MyLogger.h"
#include "MyNet_c.h"
#include "MyShareIntake.h"
#include "MyParse_c.h"
#include "MyUrl_e.h"
#include "MyStackTrace.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPointer>
#include <QPromise>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QUrl>

#include <map>
#include <vector>

namespace {

// Two views of the same non-owned pointers: the map answers lookups by type, the vector keeps
// registration order. putStore fills both together.
struct Registry {
    std::map<std::type_index, MyStore *> byType;
    std::vector<MyStore *> ordered;
};

Registry &registry()
{
    static Registry r;
    return r;
}

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("GlobalStore"));
    return logger;
}

// This store's settings rows: the values of the ids in order, absent where there is no row.
QCoro::Task<QList<std::optional<QString>>> readSettingRows(QList<qint64> ids)
{
    co_return co_await GlobalStore::database_s()->singletion->getValues(std::move(ids));
}

// A row that cannot be written is logged; the choice stays in effect for this run, and what the
// user asked for (hide, quit, pin) still happens.
QCoro::Task<> writeSettingRow(qint64 id, QString value)
{
    try {
        // The lookup and the -> sit inside the try as well: a database that is not open yet ends
        // in the log, not in the caller.
        co_await GlobalStore::database_s()->singletion->setValue(id, value);
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("writeSettingRow"),
                                 QStringList{QString::number(id), value, info.text, info.trace}));
    }
}

} // namespace

// ---- MyStoreRegistry

void MyStoreRegistry::putStore(std::type_index type, MyStore *store)
{
    Registry &r = registry();
    // Checked before either container changes, so a refused duplicate leaves the first store in
    // place.
    if (r.byType.count(type))
        throw MyException(QStringLiteral("store registered twice: %1").arg(QString::fromLatin1(type.name())));
    r.byType.emplace(type, store);
    r.ordered.push_back(store);
    // Runs last, so onInit can already look up this store and the ones registered before it.
    store->onInit();
}

MyStore *MyStoreRegistry::findStore(std::type_index type, const char *name)
{
    const Registry &r = registry();
    const auto it = r.byType.find(type);
    if (it == r.byType.end())
        throw MyException(QStringLiteral("store used before it was registered: %1").arg(QString::fromLatin1(name)));
    return it->second;
}

bool MyStoreRegistry::hasStore(std::type_index type) { return registry().byType.count(type) != 0; }

QList<MyStore *> MyStoreRegistry::all()
{
    const Registry &r = registry();
    return QList<MyStore *>(r.ordered.begin(), r.ordered.end());
}

void MyStoreRegistry::reset()
{
    registry() = Registry();
}

// ---- ExitAppBtnClickEventType_c

QString ExitAppBtnClickEventType_c::toName(ExitAppBtnClickEventType_e v)
{
    switch (v) {
    case ExitAppBtnClickEventType_e::AskForUser: return QStringLiteral("询问");
    case ExitAppBtnClickEventType_e::CloseApp: return QStringLiteral("退出");
    case ExitAppBtnClickEventType_e::HideApp: return QStringLiteral("后台播放");
    }
    return {};
}

QString ExitAppBtnClickEventType_c::toStored(ExitAppBtnClickEventType_e v)
{
    // Stored values count from 1 and the enum from 0: HideApp is 2 and is stored as "3".
    return QString::number(int(v) + 1);
}

std::optional<ExitAppBtnClickEventType_e> ExitAppBtnClickEventType_c::fromStored(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Undoes toStored: " 2 " gives 1, CloseApp, while "0", "4" and "abc" give nothing, so the cast
    // never yields a value outside the enum.
    if (!ok || n < 1 || n > 3)
        return std::nullopt;
    return ExitAppBtnClickEventType_e(n - 1);
}

// ---- GlobalStore

QStringList GlobalStore::appArg;

GlobalStore::GlobalStore(QObject *parent)
    : MyStore(parent)
{
}

DataBaseStore *GlobalStore::database_s() { return MyStoreRegistry::find<DataBaseStore>(); }
SrcStore *GlobalStore::src_s() { return MyStoreRegistry::find<SrcStore>(); }
SettingStore *GlobalStore::setting_s() { return MyStoreRegistry::find<SettingStore>(); }
ThemeStore *GlobalStore::theme_s() { return MyStoreRegistry::find<ThemeStore>(); }
AudioStore *GlobalStore::audio_s() { return MyStoreRegistry::find<AudioStore>(); }
LyricStore *GlobalStore::lyric_s() { return MyStoreRegistry::find<LyricStore>(); }
UserStore *GlobalStore::user_s() { return MyStoreRegistry::find<UserStore>(); }
PlaylistStore *GlobalStore::playlist_s() { return MyStoreRegistry::find<PlaylistStore>(); }
WebdavStore *GlobalStore::webdav_s() { return MyStoreRegistry::find<WebdavStore>(); }
OverlayStore *GlobalStore::overlay_s() { return MyStoreRegistry::find<OverlayStore>(); }
MsgStore *GlobalStore::msg_s() { return MyStoreRegistry::find<MsgStore>(); }
PluginsStore *GlobalStore::plugin_s() { return MyStoreRegistry::find<PluginsStore>(); }
GlobalStore *GlobalStore::global_s() { return MyStoreRegistry::find<GlobalStore>(); }

QCoro::Task<> GlobalStore::initDo()
{
    baseInitDo(false);
    QPointer<GlobalStore> self(this);
    const QList<qint64> ids{rowExitAppBtnClickEventType, rowAlwaysTop};
    const QList<std::optional<QString>> rows = co_await readSettingRows(ids);
    if (!self)
        co_return;
    const std::optional<QString> exitType = rows.value(0);
    const std::optional<QString> alwaysTop = rows.value(1);
    // Text that fromStored refuses leaves the AskForUser default. A good value goes through the
    // setter, which also writes the row back.
    if (exitType)
        if (const auto stored = ExitAppBtnClickEventType_c::fromStored(*exitType))
            myDetach(setExitAppBtnClickEventType(*stored), QStringLiteral("setExitAppBtnClickEventType"), mylog());
    // An absent row compares unequal, so only the exact text "true" pins the window.
    if (alwaysTop == QStringLiteral("true"))
        myDetach(setAlwaysTopWindow(true), QStringLiteral("setAlwaysTopWindow"), mylog());
    if (!MyUrl_e::isServiceSet()) {
        // The built-in address is a placeholder: a start then behaves as an offline start.
        mylog().info(MyLogItem(QStringLiteral("no service check"),
                               QStringList{QStringLiteral("no service address is set (%1 is a placeholder)")
                                               .arg(MyUrl_e::myUrl_prefix)}));
    } else if (!setting_s()->offlineInitApp()) {
        co_await getServerAvailable();
        if (!self)
            co_return;
    }
    baseInitDo(true);
    update();
}

void GlobalStore::onInit()
{
    // Hands over functions, not a store: each looks up the database when called, so this may run
    // before the database is open.
    MyUrl_e::setSettingStore(&GlobalStore::settingValue, &GlobalStore::setSettingValue);
}

QCoro::Task<std::optional<QString>> GlobalStore::settingValue(qint64 id)
{
    const QList<qint64> ids{id};
    const QList<std::optional<QString>> values = co_await readSettingRows(ids);
    co_return values.value(0);
}

QCoro::Task<> GlobalStore::setSettingValue(qint64 id, QString value)
{
    co_await writeSettingRow(id, std::move(value));
}

QCoro::Task<qint64> GlobalStore::getServerAvailable(MyHeaderMap header, std::optional<QString> prefix)
{
    QPointer<GlobalStore> self(this);
    // An empty table of its own: every failure shows the client's global messages.
    MyNetGetOpt opt{.errTipObj = MyErrTipStr_c(), .header = std::move(header), .prefix = std::move(prefix)};
    const MyNetResp resp = co_await MyNet_c::to()->myGet(QStringLiteral("/api/global/available"), true, std::move(opt));
    const MyResponse_c env = MyResponse_c::fromResp(resp);
    qint64 code = 500;
    if (env.isSuccess()) {
        // JSON integers parsed as unsigned also report is_number_integer, so a plain 200 goes to
        // the second branch and a negative number to this one. Unsigned values above the qint64
        // maximum match no branch and keep 500; the text "200" becomes 200, and text that does not
        // parse gives 500.
        if (env.data.is_number_integer() && !env.data.is_number_unsigned())
            code = env.data.get<qint64>();
        else if (env.data.is_number_unsigned() && env.data.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()))
            code = qint64(env.data.get<std::uint64_t>());
        else if (env.data.is_string())
            code = MyParse_c::tryParseInt(fromStd(env.data.get<std::string>())).value_or(500);
    }
    if (!self)
        co_return code;
    m_serverAvailable = code;
    update();
    co_return code;
}

QCoro::Task<> GlobalStore::setExitAppBtnClickEventType(ExitAppBtnClickEventType_e value)
{
    // The value takes effect before the write is waited for, and writeSettingRow swallows a
    // failure, so the choice holds either way.
    m_exitType = value;
    update();
    co_await writeSettingRow(rowExitAppBtnClickEventType, ExitAppBtnClickEventType_c::toStored(value));
}

void GlobalStore::setExitAppBtnClickEventTypeInt(int value)
{
    // Takes the enum's own numbers, 0 to 2, not the stored 1 to 3; anything else is ignored before
    // the cast.
    if (value < 0 || value > 2)
        return;
    myDetach(setExitAppBtnClickEventType(ExitAppBtnClickEventType_e(value)),
             QStringLiteral("setExitAppBtnClickEventType"), mylog());
}

bool GlobalStore::canPlayInBackground() const { return MyDesktop::hasTray(); }

void GlobalStore::exitAppBtnClick()
{
    switch (m_exitType) {
    case ExitAppBtnClickEventType_e::HideApp:
        if (!canPlayInBackground()) {
            mylog().info(MyLogItem(QStringLiteral("close"), QStringList{QStringLiteral("no system tray: quitting instead of hiding")}));
            closeApp();
            return;
        }
        desktopHideWindow();
        return;
    case ExitAppBtnClickEventType_e::CloseApp:
        closeApp();
        return;
    case ExitAppBtnClickEventType_e::AskForUser:
        emit exitAskRequested();
        return;
    }
}

void GlobalStore::answerExitAsk(bool quit, bool remember)
{
    myDetach(exitAskAnswered(quit, remember), QStringLiteral("exitAskAnswered"), mylog());
}

QCoro::Task<> GlobalStore::exitAskAnswered(bool quit, bool remember)
{
    if (!quit && !canPlayInBackground())
        quit = true;   // nothing could bring a hidden window back
    // Runs after the tray correction, so the choice remembered is the one carried out: without a
    // tray, an answer of false with remember stores "2" and quits. The wait lets the row write
    // finish before closeApp.
    if (remember)
        co_await setExitAppBtnClickEventType(quit ? ExitAppBtnClickEventType_e::CloseApp
                                                  : ExitAppBtnClickEventType_e::HideApp);
    // Both calls are static and quit lives in the coroutine, so no test of the store is needed
    // after the wait.
    if (quit)
        closeApp();
    else
        desktopHideWindow();
}

QCoro::Task<> GlobalStore::setAlwaysTopWindow(std::optional<bool> value)
{
    const bool want = value.value_or(!m_isAlwaysTop);
    QPointer<GlobalStore> self(this);
    co_await MyDesktop::setAlwaysOnTop(want);
    // Reads the state back instead of trusting want, which the window system may not have
    // honoured.
    if (self)
        co_await flushAlwaysTopWindow();
}

void GlobalStore::toggleAlwaysTopWindow()
{
    myDetach(toggleAlwaysTopWindowTask(), QStringLiteral("setAlwaysTopWindow"), mylog());
}

QCoro::Task<> GlobalStore::toggleAlwaysTopWindowTask()
{
    QPointer<GlobalStore> self(this);
    co_await setAlwaysTopWindow();
    // m_isAlwaysTop was refreshed by the flush inside setAlwaysTopWindow, so the signal carries
    // the state read back and not the requested one.
    if (self)
        emit alwaysTopToggled(m_isAlwaysTop);
}

QCoro::Task<bool> GlobalStore::flushAlwaysTopWindow()
{
    m_isAlwaysTop = MyDesktop::isAlwaysOnTop();
    update();
    // Detached, so the returned state does not wait for the row to be written.
    myDetach(writeSettingRow(rowAlwaysTop, m_isAlwaysTop ? QStringLiteral("true") : QStringLiteral("false")),
             QStringLiteral("flushAlwaysTopWindow"), mylog());
    co_return m_isAlwaysTop;
}

void GlobalStore::toggleDrawer()
{
    if (m_drawerAttached)
        setDrawerOpen(!m_drawerOpen);
    update();
}

void GlobalStore::setDrawerOpen(bool open)
{
    if (m_drawerOpen == open)
        return;
    m_drawerOpen = open;
    emit drawerOpenChanged();
}

QCoro::Task<bool> GlobalStore::initSongIntent()
{
    // The command line's files, then the hand-overs that came while the program started, in the
    // order they arrived: each replaces the one before when it holds a playable file.
    QList<QStringList> intents;
    if (!appArg.isEmpty())
        intents << appArg;
    intents += MyShareIntake::instance().takeHeld();
    // Also guards the wait below: with no intent, no callback would ever finish the promise and
    // the wait would not end.
    if (intents.isEmpty())
        co_return false;
    // The playlist store plays the intent; it is not waited for beyond the pick of its first
    // file. Each intent answers once, in the order they were handed.
    struct Picks {
        QPromise<bool> anyPlays;
        // Answers still outstanding; 0 also marks the result as settled.
        qsizetype left = 0;
    };
    // Shared with every callback, so the promise lives until the last of them is released, even
    // after this coroutine has returned.
    auto picks = std::make_shared<Picks>();
    picks->left = intents.size();
    picks->anyPlays.start();
    QFuture<bool> anyPlays = picks->anyPlays.future();
    for (const QStringList &paths : std::as_const(intents)) {
        const auto picked = [picks](bool plays) {
            if (picks->left == 0)
                return;
            // The first true settles the result; false does so only as the last answer. With three
            // intents answering false, true, false, left goes 3 to 2, then true sets it to 0 and
            // completes the future, and the third answer returns above. Three times false counts
            // 3, 2, 1, 0 and gives false.
            if (plays || --picks->left == 0) {
                picks->left = 0;
                picks->anyPlays.addResult(plays);
                picks->anyPlays.finish();
            }
        };
        myDetach(playlist_s()->playShareList(paths, picked), QStringLiteral("playShareList"), mylog());
    }
    co_return co_await anyPlays;
}

// May be called before the store is registered: the announcement is then dropped, where global_s
// would throw.
void GlobalStore::rebuildApp()
{
    // A notification: views bound to the stores follow it; nothing is reloaded.
    if (MyStoreRegistry::has<GlobalStore>())
        emit global_s()->rebuildRequested();
}

void GlobalStore::closeApp()
{
    // Leaving the event loop lets main close the stores in reverse order; the database store
    // drains its queue of writes before the process ends.
    QCoreApplication::exit(0);
}

void GlobalStore::desktopShowWindow() { MyDesktop::showWindow(); }
void GlobalStore::desktopHideWindow() { MyDesktop::hideWindow(); }

QCoro::Task<std::optional<QString>> GlobalStore::pickDirectory(QString startIn)
{
    // The dialog lives until its answer is read. QCoro hands the finished signal to the waiting
    // coroutine as an event posted to the dialog itself; with WA_DeleteOnClose the dialog's
    // deferred deletion (posted as it closes, before finished) would drop that event, and the
    // wait would never end.
    auto *dialog = new QFileDialog();
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!startIn.isEmpty())
        dialog->setDirectory(startIn);
    // Goes null if the dialog is destroyed during the wait, so the code below does not touch a
    // dead object.
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    if (!guard)
        co_return std::nullopt;
    const QStringList chosen = guard->selectedFiles();
    // The dialog has no parent and does not delete itself on close, so it is released here, once
    // the selection has been copied.
    guard->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.constFirst();
}

QCoro::Task<> GlobalStore::openDirectory(QString path)
{
    // fromLocalFile is needed because a bare path would be parsed as a URL, where a # starts a
    // fragment.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    co_return;
}
