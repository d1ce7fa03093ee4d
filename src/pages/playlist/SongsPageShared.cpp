/*
 * Keeps one display flag in step with its stored text: a read can switch it off, and each change
 * signals first and is then written in the background.
 */
#include "SongsPageShared.h"

#include "GlobalStore.h"
#include "MyTask.h"

#include <QPointer>

QCoro::Task<> SongsPageShared::restore()
{
    QPointer<SongsPageShared> self(this);
    QCoro::Task<std::optional<QString>> reading = GlobalStore::settingValue(kIdShowRowIcon);
    const std::optional<QString> value = co_await std::move(reading);
    if (!self || !value || *value != QLatin1String("false") || !m_showRowIcon)
        co_return;
    m_showRowIcon = false;
    emit showRowIconChanged();
}

void SongsPageShared::setShowRowIcon(const QVariant &enable)
{
    // The default argument is an invalid QVariant and toggles; so does the text "false".
    m_showRowIcon = enable.typeId() == QMetaType::Bool ? enable.toBool() : !m_showRowIcon;
    emit showRowIconChanged();
    myDetach(GlobalStore::setSettingValue(kIdShowRowIcon, m_showRowIcon ? QStringLiteral("true") : QStringLiteral("false")),
             QStringLiteral("SongsPage.setShowRowIcon"));
}
