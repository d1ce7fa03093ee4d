/*
 * Reads and requests the system permissions behind the page's rows through the settings store.
 * refresh() gathers the answers into locals and publishes them together, so marks never holds a
 * half-updated set. request() asks for one row's permissions and then runs refresh(). The start
 * methods launch these coroutines detached for QML.
 */
#include "PermissionSettingCtrl.h"

#include "GlobalStore.h"
#include "MyTask.h"
#include "SettingStore.h"

#include <QPointer>

QCoro::Task<> PermissionSettingCtrl::refresh()
{
    QPointer<PermissionSettingCtrl> self(this);
    SettingStore *s = GlobalStore::setting_s();
    const bool notification = co_await s->hasPermission(MySystemPermission_e::SystemNotification);
    // The floating lyric is switched off in this program: its overlay counts as granted.
    const bool overlay = true;
    bool storage = co_await s->hasPermission(MySystemPermission_e::SystemStorage);
    // Each further question is asked only while the answer is still no, so one grant among the
    // three is enough for the mark.
    if (!storage)
        storage = co_await s->hasPermission(MySystemPermission_e::SystemAudio);
    if (!storage)
        storage = co_await s->hasPermission(MySystemPermission_e::SystemVideo);
    // The awaits above use only the store, so a single test before the first member write is
    // enough.
    if (!self)
        co_return;
    // The order is fixed: the mark of row n sits at index n - 1.
    m_marks = {notification, overlay, storage};
    emit marksChanged();
}

QCoro::Task<> PermissionSettingCtrl::request(int row)
{
    QPointer<PermissionSettingCtrl> self(this);
    SettingStore *s = GlobalStore::setting_s();
    if (row == 1) {
        co_await s->requestPermission(MySystemPermission_e::SystemNotification);
    } else if (row == 3) {
        co_await s->requestPermission(MySystemPermission_e::SystemAudio, false, false);
        co_await s->requestPermission(MySystemPermission_e::SystemVideo, false, false);
        // The three requests run in sequence, each awaited before the next one starts. Their
        // results are not used here, because refresh() below reads the actual state.
        co_await s->requestPermission(MySystemPermission_e::SystemStorage, true, true);
    } else if (row != 2) {
        co_return;   // rows 4 and 5 only inform
    }
    // Row 2 arrives here without having asked for anything, so tapping it only refreshes.
    if (self)
        co_await refresh();
}

void PermissionSettingCtrl::startRefresh() { myDetach(refresh(), QStringLiteral("permission refresh")); }
void PermissionSettingCtrl::startRequest(int row) { myDetach(request(row), QStringLiteral("permission request")); }
