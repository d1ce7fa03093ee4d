#pragma once

#include "MyListCtrl.h"
#include "MySongListItem.h"

// The list controller of the queue tab (ListWarp.qml) over ListWarp::controller():
//
//   playing mark      the rows of the playing song
//   tap               plays the song within the current playlist (PlaylistStore::play_ssong)
//   focus control     scrolls to the playing song
//   removal           under "移出播放列表": ListWarp::removeRows
//   edit save         ListWarp::saveEdit; cancel as the kit does
//
// One of it serves every queue tab (ListWarp::listCtrl).
class ListWarpCtrl : public MyListWidgetCtrl<SongEntity_c> {
    Q_OBJECT

public:
    static inline const QString removeTitle = QStringLiteral("移出播放列表");

    explicit ListWarpCtrl(QObject *parent = nullptr);

protected:
    TestFn selectedFun() override;
    ItemFn onItemTapFun() override;
    CtrlBtn<std::function<void()>> onPositionTapFun() override;
    TipFn onRemoveDoItemTipFun() override;
    CtrlBtn<RemoveFn> onRemoveDoFun() override;
    CtrlBtn<EditFn> onEditSaveFun() override;
};
