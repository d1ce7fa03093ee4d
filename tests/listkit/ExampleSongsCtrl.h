#pragma once

#include "MyListCtrl.h"
#include "MySongListItem.h"

#include <QObject>

// A song list written the way the song lists of the program's pages are: a C++ controller whose
// hook methods configure the kit. A tap plays the song (here: marks it as playing), the playing
// song's row is marked, the focus control scrolls to it, and remove removes the checked songs.
class ExampleSongsCtrl : public MyListWidgetCtrl<SongEntity_c> {
    Q_OBJECT
    Q_PROPERTY(qint64 playingSid READ playingSid WRITE setPlayingSid NOTIFY playingChanged)

public:
    explicit ExampleSongsCtrl(QObject *parent = nullptr) : MyListWidgetCtrl<SongEntity_c>(nullptr, {}, parent) {}
    ExampleSongsCtrl(MySongListStore *store, QObject *parent = nullptr) : MyListWidgetCtrl<SongEntity_c>(store, {}, parent) {}

    qint64 playingSid() const { return m_playing; }
    void setPlayingSid(qint64 sid)
    {
        m_playing = sid;
        emit playingChanged();
        if (typedStore())
            typedStore()->update();   // the marks move
    }
    QList<qint64> played;

signals:
    void playingChanged();

protected:
    TestFn selectedFun() override
    {
        return [this](const SongEntity_c &song, int) { return song.sid == m_playing; };
    }
    ItemFn onItemTapFun() override
    {
        return [this](const SongEntity_c &song, int) {
            played.append(song.sid);
            setPlayingSid(song.sid);
        };
    }
    CtrlBtn<std::function<void()>> onPositionTapFun() override
    {
        return CtrlBtn<std::function<void()>>::shown([this] {
            if (MySongListStore *s = typedStore())
                s->scrollToFirstWhen([this](const SongEntity_c &song, int) { return song.sid == m_playing; });
        });
    }
    TipFn onRemoveDoItemTipFun() override
    {
        return [](const SongEntity_c &song, int) { return song.name; };
    }
    CtrlBtn<RemoveFn> onRemoveDoFun() override
    {
        return CtrlBtn<RemoveFn>::shown([this](QList<int> indexes) -> QCoro::Task<bool> {
            typedStore()->removeAt(indexes);
            co_return true;
        });
    }

private:
    qint64 m_playing = -1;
};

// n generated songs: "歌曲 1" … with a few artists and albums.
inline QList<SongEntity_c> exampleSongs(int n, qint64 firstSid = 1)
{
    static const QStringList artists{QStringLiteral("洛天依"), QStringLiteral("言和"), QStringLiteral("乐正绫"),
                                     QStringLiteral("Aimer"), QStringLiteral("YOASOBI"), QStringLiteral("The Beatles")};
    QList<SongEntity_c> songs;
    songs.reserve(n);
    for (int i = 0; i < n; ++i) {
        SongEntity_c s{.sid = firstSid + i, .name = QStringLiteral("歌曲 %1").arg(i + 1), .artist = artists.at(i % artists.size()),
                       .type = 101};
        s.info.name = s.name;
        s.info.artist = s.artist;
        s.info.album = QStringLiteral("专辑 %1").arg(i / 12 + 1);
        songs.append(s);
    }
    return songs;
}
