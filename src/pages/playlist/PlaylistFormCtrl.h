#pragma once

#include "MyLogger.h"
#include "MyQmlTask.h"
#include "MyTextHolder.h"
#include "PlaylistEntity.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The one form of the add and edit playlist pages ("/playlist/addlist", "/playlist/editlist"): the
// working playlist, the texts of the name, description and access-password inputs, and the kind of
// playlist the form is for.
//
//   add    a new playlist with access 200; its kind the route argument (1 Mine, 3 Local; anything
//          else Mine); title "创建本地歌单" or "创建歌单"
//   edit   a copy of the playlist given (the caller's record is never touched); Local when its type
//          is 101; title "修改本地歌单信息" or "修改歌单信息"
//
// submit() checks name (1 to 50 UTF-16 units), description (0 to 255) and, only while the access
// is 100 "保护", the password (4 to 10 ASCII letters or digits), each failure a toast with the page
// kept; for another access the password input is ignored and the record keeps its password. Then:
//   add Local    PlaylistStore::localDB_createList (refused past 50 local playlists) and the local
//                playlists read again; true
//   add Mine     post_createlist; success: the created playlists read again, true. A request that
//                got no answer of the service offers "替换创建本地歌单？", whose confirm creates the
//                playlist locally (true, the dialog closed) or, refused, leaves the dialog open; an
//                answer with an error code offers nothing.
//   edit         localDB_setList for type 101, else post_editList; true keeps the working copy as
//                the page's result.
class PlaylistFormCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY formChanged)
    Q_PROPERTY(bool isLocal READ isLocal NOTIFY formChanged)
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(MyTextHolder *nameHolder READ nameHolder CONSTANT)
    Q_PROPERTY(MyTextHolder *depictHolder READ depictHolder CONSTANT)
    Q_PROPERTY(MyTextHolder *passwdHolder READ passwdHolder CONSTANT)
    Q_PROPERTY(QString coverSrc READ coverSrc NOTIFY formChanged)
    Q_PROPERTY(int access READ access WRITE setAccess NOTIFY formChanged)
    Q_PROPERTY(QString accessTip READ accessTip NOTIFY formChanged)
    Q_PROPERTY(QVariant result READ result NOTIFY formChanged)

public:
    explicit PlaylistFormCtrl(QObject *parent = nullptr);

    static const MyLogger &mylog();

    Q_INVOKABLE void startAdd(const QVariant &argument);
    Q_INVOKABLE void startEdit(const QVariant &argument);

    bool isEdit() const { return m_isEdit; }
    bool isLocal() const { return m_contentType == PlayListContentType_e::Local; }
    PlayListContentType_e contentType() const { return m_contentType; }
    QString title() const;
    MyTextHolder *nameHolder() const { return m_name; }
    MyTextHolder *depictHolder() const { return m_depict; }
    MyTextHolder *passwdHolder() const { return m_passwd; }
    QString coverSrc() const;
    int access() const { return int(m_playlist.access); }
    void setAccess(int access);
    QString accessTip() const;
    const PlaylistEntity_c &playlist() const { return m_playlist; }
    // The page's result once submit() answered true: true (add) or the saved playlist (edit).
    QVariant result() const;

    Q_INVOKABLE void setCover(const QString &src);
    // The button; true when the page should close with result().
    Q_INVOKABLE MyQmlTask submit() { return submitTask(); }
    QCoro::Task<bool> submitTask();
    // The toast of the first text outside its rule; "" when all pass (the record then holds them).
    QString validate();

    // The dialog "替换创建本地歌单？": runs createLocal on confirm, closing itself when it answers
    // true; the dialog's answer is whether a local playlist was created. Tests put theirs in place.
    using FallbackDialog = std::function<QCoro::Task<bool>(std::function<QCoro::Task<bool>()> createLocal)>;
    static FallbackDialog &fallbackDialog();

signals:
    void formChanged();

private:
    QCoro::Task<bool> createLocal();

    PlaylistEntity_c m_playlist;
    PlayListContentType_e m_contentType = PlayListContentType_e::Mine;
    bool m_isEdit = false;
    bool m_done = false;
    MyTextHolder *m_name;
    MyTextHolder *m_depict;
    MyTextHolder *m_passwd;
};
