#pragma once

#include "BiliListItems.h"
#include "MyListCtrl.h"
#include "MyQmlTask.h"
#include "SongEntity.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// The Bilibili video list (BiliVideoListWidget.qml) over a store of videos — the search page's
// results for "Bili歌曲". Check boxes on, no dragging, no leading part in the rows; the edit
// mode's cancel control hidden.
//
//   mark        the row whose bvid is the store's context "bvid": the current song's first
//               audio source's value when it is a Bilibili source (initControllerWorker keeps
//               it, with a redraw, on every change of the current song)
//   tap         a video of fewer than two parts plays at once (its song, in the current
//               playlist); one without parts (a search result) then reads its parts
//               (getBiliVideoInfo) and keeps them; a video of several parts then opens the
//               part chooser "选择分P" (BiliPartChooser). A song that cannot be made current
//               ends it there.
//   row action  "addSix" (outside edit mode): the video's song to a playlist the user picks
//   menu        "添加到歌单" in front of the kit's rows: edit mode on; nothing checked shows
//               "请选择要添加的歌曲" and closes the menu; otherwise the checked videos' songs go to
//               a playlist, and on success the checks are cleared (edit mode stays)
//
// Songs go to a playlist through appendSongs() (SongBottomSheet::showAppendSongToList), made as the
// Bilibili imports make them (songOf).
class BiliVideoListCtrl : public MyListWidgetCtrl<BiliVideoInfoEntity_c> {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit BiliVideoListCtrl(QObject *parent = nullptr);

    BiliVideoListStore *videos() const { return static_cast<BiliVideoListStore *>(store()); }

    // The store's init: flushContext_bvid now, and again with a redraw on every change of the
    // current song (a worker of the store, gone when it closes).
    static void initControllerWorker(MyListBaseStore *store);
    static void flushContext_bvid(MyListBaseStore *store);

    QCoro::Task<> tapRow(int index);
    Q_INVOKABLE MyQmlTask addRowToList(int index);
    QCoro::Task<bool> addCheckedToList();

    // The part chooser of a video (the sheet "选择分P" by default; tests put theirs in place).
    std::function<QCoro::Task<>(BiliVideoInfoEntity_c video)> openChooser;
    // Songs copied into a playlist the user picks ("(n)添加到..."); true when they were added.
    static QCoro::Task<bool> appendSongs(QList<SongEntity_c> songs);
    // The song a video of the list becomes in a playlist, as an uploader's upload is imported.
    static SongEntity_c songOf(const BiliVideoInfoEntity_c &video);

protected:
    TestFn selectedFun() override;
    ItemFn onItemTapFun() override;
    MenuFn onMenuTapFun() override;
    CtrlBtn<EditFn> onEditCancelFun() override;
};

// One opening of the part chooser "选择分P" over a video's parts (BiliPartChooser.qml): its store
// and list controller live as long as the sheet.
//
//   mark        the part whose page is the store's context "biliPage": the current song's part
//               when its first audio source is this video (kept on every change of the song)
//   tap         plays the part's song in the current playlist; the chooser stays open
//   locate      scrolls to the marked part
//   row action  "addSix" (outside edit mode): the part's song to a playlist
//   menu        "添加到歌单" as the video list's, over the checked parts
class BiliPartChooser : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *ctrl READ ctrlObject CONSTANT)

public:
    explicit BiliPartChooser(BiliVideoInfoEntity_c video, QObject *parent = nullptr);
    ~BiliPartChooser() override;

    // Opens the sheet and completes when it closes.
    static QCoro::Task<> show(BiliVideoInfoEntity_c video);

    static void flushIsSelectBvid(MyListBaseStore *store, const QString &bvid, qint64 firstPage);

    QObject *ctrlObject() const { return m_ctrl; }
    MyListCtrl<BiliVideoInfoPagesItem_c> *ctrl() const { return m_ctrl; }
    BiliPartListStore *store() const { return m_store.get(); }
    const BiliVideoInfoEntity_c &video() const { return m_video; }

    QCoro::Task<> tapPart(int index);
    Q_INVOKABLE MyQmlTask addPartToList(int index);
    // The song a part becomes in a playlist, as a part chosen in the several-videos import.
    SongEntity_c songOf(const BiliVideoInfoPagesItem_c &part) const;
    QCoro::Task<bool> addCheckedToList();

private:
    BiliVideoInfoEntity_c m_video;
    std::unique_ptr<BiliPartListStore> m_store;
    MyListCtrl<BiliVideoInfoPagesItem_c> *m_ctrl = nullptr;
};
