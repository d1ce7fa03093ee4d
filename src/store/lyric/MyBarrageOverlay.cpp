/*
 * Holds the start-up and notification state of a floating lyric that draws nothing; init fills
 * file-level variables that the getters read back.
 */
#include "MyBarrageOverlay.h"

#include "GlobalStore.h"
#include "LyricStore.h"
#include "PlaylistStore.h"


namespace {

bool g_initDone = false;
bool g_storedOn = false;

} // namespace

void MyBarrageOverlay::show()
{
    (void)isShow();
}

QCoro::Task<> MyBarrageOverlay::init()
{
    if (g_initDone)
        co_return;
    // Set before the first co_await, so a second call during the read returns at once; initDone()
    // can be true before storedOn() is final.
    g_initDone = true;
    const std::optional<QString> stored = co_await GlobalStore::settingValue(LyricStore::kIdBarrageShow);
    if (stored) {
        const ordered_json j = parseJsonOrDiscard(*stored);
        // The type test comes first because get<bool> throws on other types: a stored 1 leaves the
        // switch off.
        g_storedOn = j.is_boolean() && j.get<bool>();
        if (g_storedOn && co_await hasPermission())
            show();
    }
    (void)isShow();
}

QString MyBarrageOverlay::appendInfoText(const QString &name, const QString &artist)
{
    return QStringLiteral("-- ") + name + QStringLiteral("•") + artist;
}

void MyBarrageOverlay::sendDesktopAppendInfo()
{
    if (!MyStoreRegistry::has<PlaylistStore>())
        return;
    const SongEntity_c &song = GlobalStore::playlist_s()->ssong();
    // The overlay does not show here: the caption goes nowhere.
    (void)appendInfoText(song.name, song.artist);
}

bool MyBarrageOverlay::initDone() { return g_initDone; }

bool MyBarrageOverlay::storedOn() { return g_storedOn; }

namespace {
// Not reset during a run, so compare counts before and after.
int g_styleNotifications = 0;
}

void MyBarrageOverlay::notifyStyleChanged() { ++g_styleNotifications; }

int MyBarrageOverlay::styleNotifications() { return g_styleNotifications; }
