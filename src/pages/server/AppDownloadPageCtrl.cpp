/*
 * Fetches the client builds on offer, turns them into display rows and opens the download the user
 * picks. load() fills m_records, from which rows() builds its maps afresh on each read. download()
 * takes an index into the same list and either opens a link at once or returns the data for a
 * selection sheet. Links opened here, the site's own included, go through openLink().
 */
#include "AppDownloadPageCtrl.h"

#include "GlobalStore.h"
#include "MyAboutConfig.h"
#include "MyAppVersionType.h"
#include "MyKit.h"
#include "SettingStore.h"

#include <QPointer>
#include <QUrl>

namespace {

QString architectureHint(const QString &type)
{
    if (type == QLatin1String("android"))
        return QStringLiteral("大多数时候您选择[arm64]即可，如果无法安装或启动闪退再尝试其他架构包");
    if (type == QLatin1String("windows"))
        return QStringLiteral("大多数时候您选择[x64]即可，如果无法安装或启动闪退再尝试其他架构包");
    return QString();
}

} // namespace

QVariantList AppDownloadPageCtrl::rows() const
{
    QVariantList out;
    for (const ProcedureUpdateEntity_c &record : m_records)
        out << rowOf(record);
    return out;
}

QCoro::Task<> AppDownloadPageCtrl::load()
{
    QPointer<AppDownloadPageCtrl> self(this);
    m_loading = true;
    // One signal serves both properties, so this also announces that loading is on, although the
    // rows are still the old ones.
    emit rowsChanged();
    const std::optional<QList<ProcedureUpdateEntity_c>> list = co_await GlobalStore::setting_s()->getDownloadList();
    if (!self)
        co_return;
    // A failed request gives no list and leaves the earlier records showing, whereas an empty list
    // that did arrive clears them.
    if (list)
        m_records = *list;
    m_loading = false;
    emit rowsChanged();
}

MyQmlTask AppDownloadPageCtrl::loadTask()
{
    // The controller is passed as a parameter, not captured: the closure is destroyed at the end
    // of this statement, while a coroutine's parameters live in its frame until it finishes.
    return [](QPointer<AppDownloadPageCtrl> self) -> QCoro::Task<QVariant> {
        if (self)
            co_await self->load();
        co_return QVariant();
    }(this);
}

QString AppDownloadPageCtrl::pictureOf(const QString &type)
{
    if (type == QLatin1String("android"))
        return QStringLiteral("images/android.png");
    if (type == QLatin1String("windows"))
        return QStringLiteral("images/windows.png");
    return QStringLiteral("images/logo-full.png");
}

QVariantMap AppDownloadPageCtrl::rowOf(const ProcedureUpdateEntity_c &record)
{
    // Output argument filled by getShowName(); if it ends up holding no value, the row gets an
    // empty description.
    MyObj_c<QString> depict(QString{});
    const QString name = MyAppVersionType_c::getShowName(record.type, MyAppVersionType_c::branchOf(record.branch), depict);
    return {{QStringLiteral("showName"), name},
            {QStringLiteral("depict"), depict.value.value_or(QString())},
            {QStringLiteral("versionStr"), record.version_str},
            {QStringLiteral("picture"), pictureOf(record.type)}};
}

QVariantMap AppDownloadPageCtrl::download(int index)
{
    if (index < 0 || index >= m_records.size())
        return {{QStringLiteral("sheet"), false}};
    const ProcedureUpdateEntity_c &record = m_records.at(index);
    // With 0 entries the record's own link is opened, with 1 that entry's link, and from 2 upwards
    // the caller gets a sheet to choose from.
    if (record.downlist.size() <= 1) {
        openLink(record.downlist.isEmpty() ? record.link : record.downlist.constFirst().link);
        return {{QStringLiteral("sheet"), false}};
    }
    QVariantList entries;
    // The emphasis needs both the Android type and the exact entry name, so an "arm64" entry of a
    // Windows record stays plain.
    for (const ProcedureUpdateDownlistEntity_c &entry : record.downlist)
        entries << QVariantMap{{QStringLiteral("name"), entry.name},
                               {QStringLiteral("depict"), entry.depict},
                               {QStringLiteral("link"), entry.link},
                               {QStringLiteral("emphasis"),
                                record.type == QLatin1String("android") && entry.name == QLatin1String("arm64")}};
    return {{QStringLiteral("sheet"), true},
            {QStringLiteral("title"), record.name + QStringLiteral(" | 选择系统平台")},
            {QStringLiteral("depict"), architectureHint(record.type)},
            {QStringLiteral("entries"), entries}};
}

bool AppDownloadPageCtrl::openSite() { return openLink(MyAboutConfig::downloadUrl); }

bool AppDownloadPageCtrl::openLink(const QString &link)
{
    // Handed over without waiting for what the browser makes of it.
    return MyKit::openLinkChecked(link, true);
}
