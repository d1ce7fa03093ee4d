#pragma once

#include "PlaylistEntity.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

// The music tab's state, process-wide and never reset:
//   playlistContentType  Mine until restored; setting row 1300005 holds its code, Mine "1",
//                        Star "2", Local "3" (a missing row or any other text means Mine)
//   showSimpleLyric      true; the now-playing page's guard turns it off while that page is open,
//                        and the control block shows its short lyric only while it is on
// Layout of the control block (design units): with H the block's height, a top part of
// L = H − 150 exists only when L > 400; under it a row of 150.
//
// Seen by QML as the singleton "MusicPageState" (Tesselo.Tabs).
class MusicPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MusicPageState)
    QML_SINGLETON
    Q_PROPERTY(int playlistContentType READ playlistContentTypeInt WRITE setPlaylistContentTypeInt
                   NOTIFY playlistContentTypeChanged)
    Q_PROPERTY(bool showSimpleLyric READ showSimpleLyric WRITE setShowSimpleLyric NOTIFY showSimpleLyricChanged)

public:
    static constexpr qint64 rowPlaylistContentType = 1300005;

    static MusicPage *instance();
    static MusicPage *create(QQmlEngine *, QJSEngine *);

    static PlayListContentType_e playlistContentType() { return instance()->m_type; }
    int playlistContentTypeInt() const { return int(m_type); }
    // Sets the type (views follow), then writes row 1300005 without waiting; a failed write is
    // logged and the type stays for this run.
    static void setPlaylistContentType(PlayListContentType_e type);
    void setPlaylistContentTypeInt(int type);
    // Start-up, after the first frame: the stored type, when the row holds 1, 2 or 3 (the row is
    // not written back); anything else leaves the type as it is.
    static QCoro::Task<> initPlaylistContentType();

    static QString codeOf(PlayListContentType_e type);
    static std::optional<PlayListContentType_e> fromCode(const QString &text);

    bool showSimpleLyric() const { return m_showSimpleLyric; }
    static void setShowSimpleLyric(bool show);

    // The control block's short-lyric part for a block height H (units): L = H − 150 when above
    // 400, else none (0).
    Q_INVOKABLE static double lyricPartHeight(double heightUnits);

signals:
    void playlistContentTypeChanged();
    void showSimpleLyricChanged();

private:
    explicit MusicPage(QObject *parent = nullptr) : QObject(parent) {}
    void setType(PlayListContentType_e type);

    PlayListContentType_e m_type = PlayListContentType_e::Mine;
    bool m_showSimpleLyric = true;
};
