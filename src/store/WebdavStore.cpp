#include "WebdavStore.h"

#include "GlobalStore.h"
#include "MyLogger.h"
#include "MyTask.h"

#include <QPointer>

const MyLogger &WebdavStore::mylog()
{
    static const MyLogger logger(QStringLiteral("WebdavStore"));
    return logger;
}

QCoro::Task<> WebdavStore::initDo()
{
    baseInitDo(false);
    QPointer<WebdavStore> self(this);
    const std::optional<QString> stored = co_await GlobalStore::settingValue(rowLoadFilelistWhenFirstPlay);
    if (!self)
        co_return;
    if (stored == QStringLiteral("true"))
        m_loadFilelistWhenFirstPlay = true;
    baseInitDo(true);
    update();
}

void WebdavStore::setLoadFilelistWhenFirstPlay(std::optional<bool> on)
{
    m_loadFilelistWhenFirstPlay = on.value_or(!m_loadFilelistWhenFirstPlay);
    update();
    myDetach(GlobalStore::setSettingValue(rowLoadFilelistWhenFirstPlay,
                                          m_loadFilelistWhenFirstPlay ? QStringLiteral("true") : QStringLiteral("false")),
             QStringLiteral("setLoadFilelistWhenFirstPlay"), mylog());
}
