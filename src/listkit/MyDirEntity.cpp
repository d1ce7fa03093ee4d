/*
 * Builds the entries of a folder tree and derives the cover and tag texts their rows show. Both
 * constructors allocate a fresh shared block, so two entries built from the same path are still
 * unequal.
 */
#include "MyDirEntity.h"

MyDirEntity_c::MyDirEntity_c() : d(std::make_shared<Data>()) {}

MyDirEntity_c::MyDirEntity_c(QString path, QString name, MyDirType_e type) : d(std::make_shared<Data>())
{
    d->path = std::move(path);
    d->name = std::move(name);
    d->type = type;
}

QString MyDirEntity_c::coverSrcOf(const SongEntity_c &song)
{
    return song.icon.src.isEmpty() ? QString() : song.icon.toString();
}

QString MyDirEntity_c::coverSrc() const
{
    return d->song ? coverSrcOf(*d->song) : QString();
}

QString MyDirEntity_c::firstSongCoverSrc() const
{
    if (!d->songs || d->songs->isEmpty())
        return {};
    return coverSrcOf(d->songs->constFirst());
}

// Three songs among three children give "3"; three songs among five children give "3/5".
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
    // A missing source, a missing hash and an empty hash all count as no tag.
    const std::optional<SongAudioSrc_c> src = d->song->tryGetAudioSrc(0);
    return src && src->info.hash_md5 && !src->info.hash_md5->isEmpty();
}
