#include "SettingStore.h"

#include "MyPopup.h"

bool SettingStore::hasNewNotice() const
{
    return latestNotice && latestNotice->value(QStringLiteral("id")).toLongLong() > m_ignoreNoticeId;
}

QCoro::Task<std::optional<QVariantMap>> SettingStore::checkNotice(bool enableIgnore, bool doErrTip)
{
    Q_UNUSED(enableIgnore);
    Q_UNUSED(doErrTip);
    // The service's notices are not read yet: nothing came, and nothing is kept.
    co_return std::nullopt;
}

void SettingStore::showNotice()
{
    // Only a kept notice would be shown in a sheet; none is kept until the notices are read.
    MyPopup::showSWinToast(QStringLiteral("暂无新通知 ~ "));
}
