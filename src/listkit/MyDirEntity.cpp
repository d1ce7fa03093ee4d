#include "MyDirEntity.h"

MyDirEntity_c::MyDirEntity_c() : d(std::make_shared<Data>()) {}

MyDirEntity_c::MyDirEntity_c(QString path, QString name, MyDirType_e type) : d(std::make_shared<Data>())
{
    d->path = std::move(path);
    d->name = std::move(name);
    d->type = type;
}

QUrl MyDirEntity_c::coverUrlOf(const SongEntity_c &song)
{
    const QString src = song.icon.src;
    if (src.isEmpty())
        return {};
    if (src.startsWith(u'/'))
        return QUrl::fromLocalFile(src);
    const QUrl url(src);
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url;
    return {};
}

QUrl MyDirEntity_c::coverUrl() const
{
    return d->song ? coverUrlOf(*d->song) : QUrl();
}

QUrl MyDirEntity_c::firstSongCoverUrl() const
{
    if (!d->songs || d->songs->isEmpty())
        return {};
    return coverUrlOf(d->songs->constFirst());
}

QString MyDirEntity_c::countTag() const
{
    if (!d->songs || !d->children)
        return {};
    if (d->songs->size() == d->children->size())
        return QString::number(d->songs->size());
    return QStringLiteral("%1/%2").arg(d->songs->size()).arg(d->children->size());
}

bool MyDirEntity_c::countTagIsMusic() const
{
    return d->songs && d->children && d->songs->size() == d->children->size();
}

bool MyDirEntity_c::hasLinkTag() const
{
    if (!d->song)
        return false;
    const std::optional<SongAudioSrc_c> src = d->song->tryGetAudioSrc(0);
    return src && src->info.hash_md5 && !src->info.hash_md5->isEmpty();
}
