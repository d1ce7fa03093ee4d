// Makes the home bench_sound's Bilibili run starts from, the way a listener makes it: the program
// runs in this process in the home given by HOME (one a first start made, see sound_bench.cpp),
// with the fake Bilibili's and the fake service's addresses in its environment. In its window
// "Bilibili支持" is installed from the plugin manager, a local playlist is made, and into it go
// two songs of the fake's three-part video, each added as "添加一首自定义歌曲" by its BV and part
// number: part 3 ("第三段 高音", 880 Hz), then part 1 ("第一段 低音", 440 Hz), which the list shows
// first. Part 1 is tapped and heard; the program then ends as its Quit ends it. The queue it leaves
// is the playlist with part 1 current; part 3 was never played, so its play address is asked for
// only when the next run steps to it.
//
//   bench_bili_home        exit 0 once the home is made; on failure, the step that failed
#include "GlobalStore.h"
#include "MyAudioPlayer.h"
#include "MyGraphicsApi.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "MyTextHolder.h"
#include "AudioStore.h"
#include "PlaylistRoutes.h"
#include "PlaylistStore.h"
#include "PluginsStore.h"
#include "QuickTestSupport.h"
#include "../support/BenchProgram.h"

#include <QApplication>

#include <clocale>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using namespace bench;

struct Maker {
    QQuickWindow *window;

    QQuickItem *item(const QString &name) { return quickShownItem(window->contentItem(), name); }
    QQuickItem *textItem(QQuickItem *from, const QString &text) { return quickTextItem(from, text); }
    bool shows(const QString &text) { return textItem(window->contentItem(), text) != nullptr; }
    bool until(const std::function<bool()> &met, int ms = 30000)
    {
        waitUntil(met, ms);
        return met();
    }
    bool clickItem(const QString &name) { return quickClickWhenSettled(window, [&] { return item(name); }); }
    bool clickText(const QString &text)
    {
        return quickClickWhenSettled(window, [&] { return textItem(window->contentItem(), text); });
    }
    MyTextHolder *holder(QObject *form, const char *name)
    {
        return form ? qobject_cast<MyTextHolder *>(form->property(name).value<QObject *>()) : nullptr;
    }

    // "Bilibili支持" from the plugin manager, its notice confirmed.
    bool installBili()
    {
        if (!clickItem(u"homeButton"_s) || !clickText(u"插件"_s) || !until([&] { return item(u"pluginAction0"_s); })
            || !clickItem(u"pluginAction0"_s) || !until([&] { return shows(u"确定"_s); }) || !clickText(u"确定"_s)
            || !until([] { return GlobalStore::plugin_s()->enableBili(); }))
            return false;
        waitUntil([] { return false; }, 1500);
        MyRoute_c::back();   // the description sheet
        if (!until([&] { return item(u"pluginAction0"_s) && item(u"pluginAction0"_s)->property("text") == u" 移除 "_s; }))
            return false;
        MyRoute_c::back();
        return until([&] { return !item(u"pluginList"_s); });
    }

    // A new local playlist of that name, once made.
    std::optional<PlaylistEntity_c> newLocalPlaylist(const QString &name)
    {
        myDetach(MyRoute_c::toNamed(u"/playlist/addlist"_s, 3), u"new playlist"_s);
        if (!until([&] { return item(u"playlistFormSave"_s) && item(u"addListPage"_s); }))
            return std::nullopt;
        MyTextHolder *title = holder(item(u"addListPage"_s)->property("form").value<QObject *>(), "nameHolder");
        if (!title)
            return std::nullopt;
        title->setText(name);
        if (!clickItem(u"playlistFormSave"_s) || !until([&] { return !item(u"addListPage"_s); }))
            return std::nullopt;
        for (const PlaylistEntity_c &list : wait(GlobalStore::playlist_s()->localDB_getList()))
            if (list.name == name)
                return list;
        return std::nullopt;
    }

    // "添加一首自定义歌曲" with a Bilibili source: the video's part `part`, named as the site names it.
    bool addPart(const QString &bvid, int part, const QString &title)
    {
        if (!clickItem(u"songsAddMusic"_s) || !until([&] { return item(u"addMusicRows"_s); }))
            return false;
        waitUntil([] { return false; }, 800);
        // The sheet is low for its rows: its row scrolled into the middle.
        QQuickItem *rows = item(u"addMusicRows"_s);
        QQuickItem *flick = rows->parentItem()->parentItem();
        QQuickItem *row = textItem(rows, u"添加一首自定义歌曲"_s);
        if (!flick || !row)
            return false;
        const qreal y = row->mapToItem(rows, QPointF()).y();
        const qreal most = std::max(0.0, flick->property("contentHeight").toReal() - flick->height());
        flick->setProperty("contentY", std::clamp(y - flick->height() / 2, 0.0, most));
        if (!clickText(u"添加一首自定义歌曲"_s) || !until([&] { return item(u"songSrcKind_0"_s); })
            || !clickItem(u"songSrcKind_0"_s) || !until([&] { return item(u"songSrcLookup"_s) && item(u"addSongPage"_s); }))
            return false;
        QObject *form = item(u"addSongPage"_s)->property("form").value<QObject *>();
        MyTextHolder *src = holder(form, "srcHolder"), *index = holder(form, "pindexHolder"), *name = holder(form, "nameHolder");
        if (!src || !index || !name)
            return false;
        src->setText(bvid);
        index->setText(QString::number(part));
        if (!clickItem(u"songSrcLookup"_s) || !until([&] { return name->text() == title; }))
            return false;
        return clickItem(u"songFormSave"_s) && until([&] { return !item(u"addSongPage"_s); })
               && until([&] { return shows(title); });
    }

    int run()
    {
        const auto fail = [](const char *step) {
            std::fprintf(stderr, "bench_bili_home: %s\n", step);
            return 1;
        };
        if (!installBili())
            return fail("\"Bilibili支持\" was not installed");
        const std::optional<PlaylistEntity_c> list = newLocalPlaylist(u"B站的歌"_s);
        if (!list)
            return fail("the local playlist was not made");
        myDetach(PlaylistRoutes::openSongs(std::make_shared<PlaylistEntity_c>(*list)), u"open the playlist"_s);
        if (!until([&] { return item(u"songsAddMusic"_s); }))
            return fail("the playlist's songs did not open");
        waitUntil([] { return false; }, 800);
        if (!addPart(u"BV1tH4y1a7Q3"_s, 3, u"第三段 高音"_s) || !addPart(u"BV1tH4y1a7Q3"_s, 1, u"第一段 低音"_s))
            return fail("a part was not added");
        MyAudioPlayer_c *player = GlobalStore::audio_s()->player();
        if (!quickClickWhenSettled(window, [&] { return item(u"songsPage"_s) ? textItem(item(u"songsPage"_s), u"第一段 低音"_s) : nullptr; })
            || !until([&] { return GlobalStore::playlist_s()->ssong().name == u"第一段 低音"_s && player->state() == MyAudioState_e::Play
                                   && player->currentMs() > 2000; }))
            return fail("part 1 was not heard");
        if (GlobalStore::playlist_s()->slist().song.size() != 2)
            return fail("the queue is not the playlist of two parts");
        return 0;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // As the program names itself: its folders under the home are the program's own.
    QApplication::setApplicationName(u"Tesselo"_s);
    QApplication::setApplicationVersion(QStringLiteral(TESSELO_VERSION_STR));
    QApplication::setQuitOnLastWindowClosed(false);
    Program program;
    if (!program.start())
        return std::fprintf(stderr, "bench_bili_home: the program did not start\n"), 1;
    program.window()->resize(1100, 760);
    waitUntil([] { return false; }, 800);
    const int code = Maker{program.window()}.run();
    // Ended as its Quit ends it: the event loop left, the stores closed in turn.
    program.app->closeStores();
    return code;
}
