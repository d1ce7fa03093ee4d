#pragma once

// How Bilibili records show as rows of the list kit (the row's "item" in QML).
#include "BiliEntity.h"
#include "MyListStore.h"

#include <QMetaType>

// A video of the search list: its texts as the row shows them.
struct BiliVideoListItem_c {
    Q_GADGET
    Q_PROPERTY(QString bvid READ bvid CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString own READ own CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(qint64 duration READ duration CONSTANT)
    Q_PROPERTY(qint64 playNum READ playNum CONSTANT)
    Q_PROPERTY(QString durationText READ durationText CONSTANT)
    Q_PROPERTY(QString listenNumText READ listenNumText CONSTANT)
    Q_PROPERTY(QString coverSrc READ coverSrc CONSTANT)
    Q_PROPERTY(int partCount READ partCount CONSTANT)
    // The number of the first part (0 without parts) and the video's state (9: gone).
    Q_PROPERTY(qint64 firstPage READ firstPage CONSTANT)
    Q_PROPERTY(qint64 state READ state CONSTANT)

public:
    BiliVideoInfoEntity_c video;

    QString bvid() const { return video.bvid; }
    QString title() const { return video.title; }
    QString own() const { return video.own; }
    // "yyyy-MM-dd own": the created time read as milliseconds, in local time.
    QString subtitle() const { return subtitleOf(video); }
    qint64 duration() const { return video.duration; }
    qint64 playNum() const { return video.playNum; }
    // The length as the lists write it ("01:05"); the play count as a short number ("1.2万"), ""
    // for a negative count.
    QString durationText() const { return durationTextOf(video.duration); }
    QString listenNumText() const;
    QString coverSrc() const { return video.cover.src.isEmpty() ? QString() : video.cover.toString(); }
    int partCount() const { return int(video.pages.size()); }
    qint64 firstPage() const { return video.pages.isEmpty() ? 0 : video.pages.constFirst().page; }
    qint64 state() const { return video.attr; }

    static QString subtitleOf(const BiliVideoInfoEntity_c &video);
    static QString durationTextOf(qint64 ms);
};
Q_DECLARE_METATYPE(BiliVideoListItem_c)

// A part of a video: "P" + page, its title, its length in ms.
struct BiliPartListItem_c {
    Q_GADGET
    Q_PROPERTY(qint64 page READ page CONSTANT)
    Q_PROPERTY(QString part READ part CONSTANT)
    Q_PROPERTY(qint64 duration READ duration CONSTANT)
    Q_PROPERTY(QString durationText READ durationText CONSTANT)

public:
    BiliVideoInfoPagesItem_c item;

    QString durationText() const { return BiliVideoListItem_c::durationTextOf(item.duration); }

    qint64 page() const { return item.page; }
    QString part() const { return item.part; }
    qint64 duration() const { return item.duration; }
};
Q_DECLARE_METATYPE(BiliPartListItem_c)

template <>
struct MyListItemTraits<BiliVideoInfoEntity_c> {
    static QVariant item(const BiliVideoInfoEntity_c &value) { return QVariant::fromValue(BiliVideoListItem_c{value}); }
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const BiliVideoInfoEntity_c &, int) { return {}; }
};

template <>
struct MyListItemTraits<BiliVideoInfoPagesItem_c> {
    static QVariant item(const BiliVideoInfoPagesItem_c &value) { return QVariant::fromValue(BiliPartListItem_c{value}); }
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const BiliVideoInfoPagesItem_c &, int) { return {}; }
};

using BiliVideoListStore = MyListStore<BiliVideoInfoEntity_c>;
using BiliPartListStore = MyListStore<BiliVideoInfoPagesItem_c>;
