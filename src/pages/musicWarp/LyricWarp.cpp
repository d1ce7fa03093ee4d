/*
 * Carries out the lyric tab's menu commands and builds its texts. It keeps no state of its own:
 * each call that needs the lyric store looks it up again, and a missing store gives an empty text,
 * a toast or no effect. Work that takes time runs as a detached task, so the menu calls return
 * without waiting.
 */
#include "LyricWarp.h"

#include "GlobalStore.h"
#include "LyricSelectBottomsheet.h"
#include "LyricStore.h"
#include "MyLogger.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyTask.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

#include <cmath>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("LyricWarp"));
    return logger;
}

const QString invalidLyric = QStringLiteral("当前使用的歌词无效");

LyricStore *lyricStore() { return MyStoreRegistry::has<LyricStore>() ? GlobalStore::lyric_s() : nullptr; }

// A QCoro task starts running when called, so the store is used right after the null check in
// reload() and is not touched here after the wait.
QCoro::Task<> reloadLyric(QPointer<LyricStore> store)
{
    QCoro::Task<bool> reading = store->reloadCurrent();
    const bool done = co_await std::move(reading);
    MyPopup::showSWinToast(done ? QStringLiteral("已刷新") : QStringLiteral("刷新失败"));
}

} // namespace

LyricWarp::LyricWarp(QObject *parent) : QObject(parent) {}

LyricWarp *LyricWarp::instance()
{
    static LyricWarp *one = new LyricWarp();
    return one;
}

LyricWarp *LyricWarp::create(QQmlEngine *, QJSEngine *)
{
    LyricWarp *one = instance();
    QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
    return one;
}

QString LyricWarp::offsetText(double seconds)
{
    // -0.0 compares equal to 0, so this assignment removes the sign that would otherwise be
    // printed.
    if (seconds == 0)
        seconds = 0;   // -0 reads as 0
    const QString lead = seconds > 0 ? QStringLiteral("提前") : seconds < 0 ? QStringLiteral("延后") : QString();
    return lead + u' ' + QString::number(seconds, 'f', 1) + QStringLiteral(" 秒");
}

QString LyricWarp::lrcidText()
{
    const LyricStore *store = lyricStore();
    return store && store->hasLyric() && store->lrcid() > 0 ? QString::number(store->lrcid()) : QString();
}

void LyricWarp::reload()
{
    LyricStore *store = lyricStore();
    if (!store || !store->hasLyric() || store->lrcid() < 1) {
        MyPopup::showSWinToast(invalidLyric);
        return;
    }
    myDetach(reloadLyric(store), QStringLiteral("reload the lyric"), mylog());
}

void LyricWarp::chooseTemporary()
{
    myDetach(LyricSelectBottomsheet::chooseTemporary(), QStringLiteral("选择临时歌词"), mylog());
}

void LyricWarp::setOffset(const QVariant &seconds)
{
    LyricStore *store = lyricStore();
    if (!store)
        return;
    bool ok = false;
    // A null value leaves ok false and so ends as 0, as does text that is no number. Numeric text
    // is converted: "1.5" sets 1.5.
    const double v = seconds.isNull() ? 0 : seconds.toDouble(&ok);
    store->setOffSetTime(ok ? v : 0.0);
}

void LyricWarp::openStyle()
{
    myDetach(MyRoute_c::toNamed(QStringLiteral("/setting/lyric/scrollStyle")), QStringLiteral("open the lyric style"),
             mylog());
}
