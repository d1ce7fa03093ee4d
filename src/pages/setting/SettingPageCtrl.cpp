/*
 * Serves a fixed menu to QML and opens the page behind a chosen entry. rows() and open() both read
 * the table in indexRows(), so a position in the list QML receives is also the index that open()
 * expects. Nothing is stored in the object.
 */
#include "SettingPageCtrl.h"

#include "MyRoute.h"
#include "MyTask.h"

const QList<MySettingIndexRow_c> &SettingPageCtrl::indexRows()
{
    // Built once on the first call and kept until the program ends, which is why a reference can
    // be returned. The order here is the order on the page, and a new entry needs no change
    // elsewhere in the class.
    static const QList<MySettingIndexRow_c> rows{
        {QStringLiteral("block"), QStringLiteral("插件"), QStringLiteral("/plugins/manager")},
        {QStringLiteral("painting"), QStringLiteral("界面"), QStringLiteral("/setting/ui")},
        {QStringLiteral("theme"), QStringLiteral("主题"), QStringLiteral("/setting/theme")},
        {QStringLiteral("music3"), QStringLiteral("音视频播放"), QStringLiteral("/setting/musicplay")},
        {QStringLiteral("lyric"), QStringLiteral("歌词"), QStringLiteral("/setting/lyric")},
        {QStringLiteral("clean"), QStringLiteral("缓存/下载"), QStringLiteral("/setting/cacheManager")},
        {QStringLiteral("key"), QStringLiteral("系统权限"), QStringLiteral("/setting/systemPermission")},
        {QStringLiteral("info"), QStringLiteral("关于"), QStringLiteral("/setting/about")},
    };
    return rows;
}

QVariantList SettingPageCtrl::rows() const
{
    // The keys svg, title and route are what QML reads, so renaming one means changing the page as
    // well.
    QVariantList out;
    for (const MySettingIndexRow_c &row : indexRows())
        out << QVariantMap{{QStringLiteral("svg"), row.svg}, {QStringLiteral("title"), row.title},
                           {QStringLiteral("route"), row.route}};
    return out;
}

void SettingPageCtrl::open(int index) const
{
    // An index outside the table, which runs from 0 to 7, is ignored. Without this test at() would
    // assert or read out of bounds.
    if (index < 0 || index >= indexRows().size())
        return;
    myDetach(MyRoute_c::toNamed(indexRows().at(index).route), QStringLiteral("SettingPage open"));
}
