/*
 * Makes the texts of a video row from its record: the date and the length are formatted from
 * milliseconds, and a negative play count gives no text.
 */
#include "BiliListItems.h"

#include "MyParse_c.h"

#include <QDateTime>

QString BiliVideoListItem_c::subtitleOf(const BiliVideoInfoEntity_c &video)
{
    return QDateTime::fromMSecsSinceEpoch(video.created_time).toString(QStringLiteral("yyyy-MM-dd")) + u' ' + video.own;
}

QString BiliVideoListItem_c::durationTextOf(qint64 ms)
{
    return MyParse_c::formatDurationStr(std::chrono::milliseconds(ms));
}

QString BiliVideoListItem_c::listenNumText() const
{
    return video.playNum < 0 ? QString() : MyParse_c::formatNumStr(video.playNum);
}
