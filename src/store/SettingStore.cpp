#include "SettingStore.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyDesktop.h"
#include "MyLogger.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "SingletionDBManager.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("SettingStore"));
    return logger;
}

QString boolText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

void writeRow(qint64 id, const QString &value)
{
    myDetach(GlobalStore::database_s()->singletion->setValue(id, value), QStringLiteral("SettingStore write"), mylog());
}

} // namespace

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
    const QList<qint64> ids{firstStartRow, lastVersionRow, autoStartPlayRow, autoIntoMusicWarpRow,
                            immersionRow, startPageRow, offlineInitAppRow};
    const QList<std::optional<QString>> rows = co_await GlobalStore::database_s()->singletion->getValues(ids);
    const auto row = [&](qint64 id) { return rows.value(ids.indexOf(id)); };

    if (!row(firstStartRow)) {
        m_firstStart = true;
        writeRow(firstStartRow, QString());
    }
    bool ok = false;
    const int version = row(lastVersionRow).value_or(QString()).trimmed().toInt(&ok);
    m_lastStartAppVersion = ok ? version : TESSELO_VERSION_CODE;
    writeRow(lastVersionRow, QString::number(TESSELO_VERSION_CODE));

    if (row(autoStartPlayRow) == QStringLiteral("true"))
        setAutoStartPlay(true);
    if (row(autoIntoMusicWarpRow) == QStringLiteral("true"))
        setAutoIntoMusicWarp(true);
    m_immersionModel = row(immersionRow) == QStringLiteral("true");
    if (const auto page = row(startPageRow); page && !page->isEmpty())
        m_startPageName = *page;
    if (const auto offline = row(offlineInitAppRow); offline && !offline->isEmpty())
        setOfflineInitApp(*offline == QStringLiteral("true"));

    baseInitDo(true);
    update();
}

QCoro::Task<> SettingStore::firstStartApp_todo()
{
    const QVariant agreed = co_await MyRoute_c::openPopup(
        QUrl(QStringLiteral("qrc:/Tesselo/Components/global/MyFirstStartDialog.qml")));
    if (agreed.toBool())
        co_return;
    co_await GlobalStore::database_s()->singletion->removes(firstStartRow);
    GlobalStore::closeApp();
}

void SettingStore::openAgreement() { QDesktopServices::openUrl(QUrl(userAgreementUrl)); }
void SettingStore::openPrivacyPolicy() { QDesktopServices::openUrl(QUrl(privacyPolicyUrl)); }

QCoro::Task<> SettingStore::setImmersionModel(bool on, bool doFullScreen)
{
    if (doFullScreen && !co_await MyDesktop::setFullScreen(on))
        co_return;   // the window manager refused: nothing changes
    m_immersionModel = on;
    update();
    co_await GlobalStore::database_s()->singletion->setValue(immersionRow, boolText(on));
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
    m_offlineInitApp = on.value_or(!m_offlineInitApp);
    update();
    writeRow(offlineInitAppRow, boolText(m_offlineInitApp));
}
