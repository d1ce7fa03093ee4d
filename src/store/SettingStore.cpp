#include "SettingStore.h"

#include "GlobalStore.h"

#include <QCoroSignal>

QCoro::Task<> SettingStore::firstStartApp_todo()
{
    emit privacyDialogRequested();
    const bool agreed = co_await qCoro(this, &SettingStore::privacyAnswered);
    if (!agreed)
        GlobalStore::closeApp();
}

void SettingStore::answerPrivacy(bool agreed)
{
    emit privacyAnswered(agreed);
}
