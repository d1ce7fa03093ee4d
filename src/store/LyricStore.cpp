#include "LyricStore.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyAudioPlayer.h"
#include "MyLogger.h"
#include "MyParse_c.h"
#include "MyServicePending.h"
#include "MyTask.h"
#include "SingletionDBManager.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("LyricStore"));
    return logger;
}

} // namespace

QCoro::Task<> LyricStore::initDo()
{
    baseInitDo(false);
    QPointer<LyricStore> self(this);
    if (MyStoreRegistry::has<DataBaseStore>()) {
        QCoro::Task<QList<std::optional<QString>>> reading = GlobalStore::database_s()->singletion->getValues(kIdOffSetTime);
        QList<std::optional<QString>> rows = co_await std::move(reading);
        if (!self)
            co_return;
        const QString text = rows.value(0).value_or(QString());
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (ok && std::isfinite(v))
            m_offSetTime = std::clamp(v, -offSetTimeLimit, offSetTimeLimit);
    }
    baseInitDo(true);
    update();
}

void LyricStore::setOffSetTime(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    m_offSetTime = std::clamp(seconds, -offSetTimeLimit, offSetTimeLimit);
    update();
    if (MyStoreRegistry::has<DataBaseStore>())
        myDetach(GlobalStore::database_s()->singletion->setValue(kIdOffSetTime, MyAudioPlayer_c::realText(m_offSetTime)),
                 QStringLiteral("LyricStore write"), mylog());
}

QCoro::Task<bool> LyricStore::reloadCurrent() { co_return false; }

QCoro::Task<> LyricStore::lookupSongLyric(SongEntity_c song, SongAudioSrc_c source, SongAudioSrc_c playable,
                                          std::function<bool()> isCurrent)
{
    Q_UNUSED(song);
    Q_UNUSED(source);
    Q_UNUSED(playable);
    Q_UNUSED(isCurrent);
    co_return;
}

QCoro::Task<std::optional<QVariantList>> LyricStore::load_search(QString keyword)
{
    Q_UNUSED(keyword);
    myServicePending(QStringLiteral("LyricStore"), QStringLiteral("LyricStore::load_search"));
    co_return std::nullopt;
}
