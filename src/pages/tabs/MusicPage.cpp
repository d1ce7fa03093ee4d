/*
 * Keeps the playlist content type and the short-lyric flag in one singleton and ties the type to a
 * settings row. A choice made by the user changes the member, signals the views and starts a
 * write, while start-up reads the row and changes the member only. The row holds text codes, so
 * codeOf and fromCode have to stay in step.
 */
#include "MusicPage.h"

#include "GlobalStore.h"
#include "MyLogger.h"
#include "MyTask.h"

#include <QQmlEngine>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MusicPage"));
    return logger;
}

} // namespace

MusicPage *MusicPage::instance()
{
    static MusicPage *const s = new MusicPage();
    return s;
}

MusicPage *MusicPage::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

QString MusicPage::codeOf(PlayListContentType_e type)
{
    switch (type) {
    case PlayListContentType_e::Mine: return QStringLiteral("1");
    case PlayListContentType_e::Star: return QStringLiteral("2");
    case PlayListContentType_e::Local: return QStringLiteral("3");
    }
    // Reached only for a value the switch does not name, which is stored as Mine.
    return QStringLiteral("1");
}

std::optional<PlayListContentType_e> MusicPage::fromCode(const QString &text)
{
    bool ok = false;
    const qint64 code = text.toLongLong(&ok);
    // Text that is no number, such as "abc", gives nullopt without asking toEnum.
    return ok ? PlayListContentType_c::toEnum(code) : std::nullopt;
}

void MusicPage::setType(PlayListContentType_e type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit playlistContentTypeChanged();
}

void MusicPage::setPlaylistContentType(PlayListContentType_e type)
{
    // A repeated choice sends no signal, yet the row is still written below.
    instance()->setType(type);
    // GlobalStore's write logs a failure itself.
    myDetach(GlobalStore::setSettingValue(rowPlaylistContentType, codeOf(type)),
             QStringLiteral("setPlaylistContentType"), mylog());
}

void MusicPage::setPlaylistContentTypeInt(int type)
{
    // An integer outside Mine to Local is dropped before the cast, leaving both the type and the
    // row alone.
    if (type >= int(PlayListContentType_e::Mine) && type <= int(PlayListContentType_e::Local))
        setPlaylistContentType(PlayListContentType_e(type));
}

QCoro::Task<> MusicPage::initPlaylistContentType()
{
    QCoro::Task<std::optional<QString>> reading = GlobalStore::settingValue(rowPlaylistContentType);
    const std::optional<QString> stored = co_await std::move(reading);
    if (!stored)
        co_return;
    if (const std::optional<PlayListContentType_e> type = fromCode(*stored))
        instance()->setType(*type);
    else
        mylog().info(MyLogItem(QStringLiteral("initPlaylistContentType"),
                               QStringList{QStringLiteral("ignored stored value"), *stored}));
}

void MusicPage::setShowSimpleLyric(bool show)
{
    MusicPage *s = instance();
    if (s->m_showSimpleLyric == show)
        return;
    s->m_showSimpleLyric = show;
    emit s->showSimpleLyricChanged();
}

double MusicPage::lyricPartHeight(double heightUnits)
{
    // A height of 550 leaves 400, which is not above the limit and gives 0; 551 gives 401.
    const double l = heightUnits - 150;
    return l > 400 ? l : 0;
}
