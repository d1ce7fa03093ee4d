/*
 * Opens the playlist and song pages by route and turns what they close with into typed values. An
 * argument travels as a QVariant; a form's result comes back through playlistOf or songOf, which
 * try the record type first and the JSON forms after it. An invalid or null result becomes nothing
 * before that reading starts. The readers are static and keep no state, so they serve for a page's
 * argument as well as for its result.
 */
#include "PlaylistRoutes.h"

#include "MyRoute.h"

#include <QJSValue>
#include <QJsonDocument>

namespace {

// A value from QML can arrive wrapped in a QJSValue, whose metatype matches none of the record
// types, so the readers unwrap it here before they compare types.
QVariant plain(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

std::optional<QString> jsonText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::QVariantMap)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    return std::nullopt;
}

} // namespace

QCoro::Task<> PlaylistRoutes::openSongs(PlaylistRef playlist)
{
    co_await MyRoute_c::toNamed(QStringLiteral("/songs"), QVariant::fromValue(std::move(playlist)));
}

QCoro::Task<bool> PlaylistRoutes::addList(PlayListContentType_e group)
{
    const QVariant result = co_await MyRoute_c::toNamed(QStringLiteral("/playlist/addlist"), groupCode(group));
    // The type is checked first because toBool would also turn the text "true" or a non-zero
    // number into true.
    co_return result.typeId() == QMetaType::Bool && result.toBool();
}

QCoro::Task<std::optional<PlaylistEntity_c>> PlaylistRoutes::editList(PlaylistEntity_c playlist)
{
    const QVariant result = co_await MyRoute_c::toNamed(QStringLiteral("/playlist/editlist"), QVariant::fromValue(std::move(playlist)));
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return playlistOf(result);
}

QCoro::Task<std::optional<SongEntity_c>> PlaylistRoutes::addSong()
{
    const QVariant result = co_await MyRoute_c::toNamed(QStringLiteral("/playlist/addsong"));
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return songOf(result);
}

QCoro::Task<std::optional<SongEntity_c>> PlaylistRoutes::editSong(SongEntity_c song)
{
    const QVariant result = co_await MyRoute_c::toNamed(QStringLiteral("/playlist/editsong"), QVariant::fromValue(std::move(song)));
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return songOf(result);
}

std::optional<PlaylistEntity_c> PlaylistRoutes::playlistOf(const QVariant &value)
{
    const QVariant v = plain(value);
    if (v.canConvert<PlaylistEntity_c>() && v.metaType() == QMetaType::fromType<PlaylistEntity_c>())
        return v.value<PlaylistEntity_c>();
    if (v.metaType() == QMetaType::fromType<PlaylistRef>()) {
        const PlaylistRef ref = v.value<PlaylistRef>();
        return ref ? std::optional<PlaylistEntity_c>(*ref) : std::nullopt;
    }
    if (const std::optional<QString> text = jsonText(v)) {
        PlaylistEntity_c p = PlaylistEntity_c::fromJsonStr(*text);
        // A pid below 0 means the text gave no usable playlist: -1 is refused, 0 passes.
        if (p.pid >= 0)
            return p;
    }
    return std::nullopt;
}

PlaylistRef PlaylistRoutes::playlistRefOf(const QVariant &value)
{
    const QVariant v = plain(value);
    if (v.metaType() == QMetaType::fromType<PlaylistRef>())
        return v.value<PlaylistRef>();
    // The other forms become a new record, so changes made through this pointer do not reach the
    // sender; a PlaylistRef, handled above, goes on sharing the sender's record.
    if (const std::optional<PlaylistEntity_c> p = playlistOf(v))
        return std::make_shared<PlaylistEntity_c>(*p);
    return nullptr;
}

std::optional<SongEntity_c> PlaylistRoutes::songOf(const QVariant &value)
{
    const QVariant v = plain(value);
    if (v.metaType() == QMetaType::fromType<SongEntity_c>())
        return v.value<SongEntity_c>();
    if (const std::optional<QString> text = jsonText(v)) {
        if (text->trimmed().isEmpty())
            return std::nullopt;
        return SongEntity_c::fromJsonStr(*text);
    }
    return std::nullopt;
}
