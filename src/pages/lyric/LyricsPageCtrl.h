#pragma once

#include "LyricLocalList.h"

#include <QObject>

#include <memory>

// The lyric library page "歌词" (route "/lyrics", LyricsPage.qml), made when the page is: the tab
// "我的歌词" (showType 0) with the user's own lyrics of the service and the tab "本地歌词"
// (showType 1) with the local files (upload entry on).
//
// The own-lyric list is built when it is first asked for, and reads the sign-in then: signed in,
// the edit button shows and the empty view offers "添加歌词"; signed out, no edit button and the
// empty view "请先登录账号". It follows LyricStore's list.
//   tap        the timing editor ("/lyric/srcEditList") with the record; whatever it answers the
//              record's text counts as not loaded, and after a save (true) it is read again
//   add        "/lyric/addlyric"; after a creation (true) 500 ms later the list shows the new
//              list, the present order is sent, and 500 ms later the list scrolls to its end
//              and the last record opens in the timing editor
//   remove     one request per ticked record, the one ticked last first; the list then shows
//              the store's list; the kit removes nothing itself
//   edit       "/lyric/editlyric" with the record; an edited record answers true (the list is
//              reloaded), nothing false
//   refresh    the user's lyrics reloaded
class LyricsPageCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(int showType READ showType WRITE setShowType NOTIFY showTypeChanged)
    Q_PROPERTY(LyricCtrlList *userList READ userList CONSTANT)
    Q_PROPERTY(LyricLocalList *localList READ localList CONSTANT)

public:
    static constexpr int showUser = 0;
    static constexpr int showLocal = 1;

    explicit LyricsPageCtrl(QObject *parent = nullptr);
    ~LyricsPageCtrl() override;

    int showType() const { return m_showType; }
    void setShowType(int type);
    LyricCtrlList *userList();
    LyricLocalList *localList() const { return m_localList.get(); }
    LyricListStore *userStore() { return userList() ? m_userStore.get() : nullptr; }

    QCoro::Task<> onItemTap(LyricEntity_c record, int index);
    QCoro::Task<bool> addLyric();
    QCoro::Task<bool> removeTicked();
    QCoro::Task<bool> editItem(LyricEntity_c record);

signals:
    void showTypeChanged();

private:
    void showOwn();

    int m_showType = showUser;
    std::unique_ptr<LyricListStore> m_userStore;
    std::unique_ptr<LyricCtrlList> m_userList;
    std::unique_ptr<LyricListStore> m_localStore;
    std::unique_ptr<LyricLocalList> m_localList;
};
