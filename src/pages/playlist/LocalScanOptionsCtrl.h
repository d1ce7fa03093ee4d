#pragma once

#include "MyLocalFileConfig.h"
#include "MyQmlTask.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class LocalSongsViewCtrl;
class PlaylistLocalLibrary;

// The state of one opening of the scan options sheet "扫描歌曲" and what its controls do.
//
// Opening takes the configuration's size limit, find type and digest mode, and an increment
// switch that is always on. The scan folders and the ignored paths change the configuration at
// once (every add or remove), and each change is saved as it is made: a sheet still open when the
// program ends (a session's logout, SIGTERM) never closes, and what the listener added would be
// lost. The configuration is saved again when the sheet closes, however it closes. The size
// switch, find type and digest mode reach the configuration only with " 扫描 ".
class LocalScanOptionsCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool limitSizeOn MEMBER limitSizeOn NOTIFY optionsChanged)
    Q_PROPERTY(bool incrementScan MEMBER incrementScan NOTIFY optionsChanged)
    Q_PROPERTY(int findType READ findTypeInt WRITE setFindTypeInt NOTIFY optionsChanged)
    Q_PROPERTY(int hashType READ hashTypeInt WRITE setHashTypeInt NOTIFY optionsChanged)
    Q_PROPERTY(QStringList paths READ paths NOTIFY pathsChanged)
    Q_PROPERTY(QStringList ignorePaths READ ignorePaths NOTIFY pathsChanged)
    Q_PROPERTY(QString ignoreCountText READ ignoreCountText NOTIFY pathsChanged)
    Q_PROPERTY(QString helpUrl READ helpUrl CONSTANT)

public:
    // Opens the sheet over the library; `view` is the local songs view that opened it.
    LocalScanOptionsCtrl(PlaylistLocalLibrary *library, LocalSongsViewCtrl *view, QObject *parent = nullptr);

    bool limitSizeOn = true;
    bool incrementScan = true;
    MyLocalFileFindType_e findType = MyLocalFileFindType_e::BySoft;
    SongHashCalcType_e hashType = SongHashCalcType_e::None;
    int findTypeInt() const { return int(findType); }
    void setFindTypeInt(int v);
    int hashTypeInt() const { return int(hashType); }
    void setHashTypeInt(int v);

    QStringList paths() const;
    QStringList ignorePaths() const;
    // "忽略的位置（" + the number of ignored paths + "）"
    QString ignoreCountText() const;

    // A folder picked or typed: inserted at the top of the scan folders.
    Q_INVOKABLE void addPath(const QString &path);
    // The rows (any order) leave the scan folders.
    Q_INVOKABLE void removePaths(QList<int> rows);
    Q_INVOKABLE void addIgnorePath(const QString &path);
    Q_INVOKABLE void removeIgnorePaths(QList<int> rows);
    // The ignore sheet's " 确定 ": its list becomes the ignored paths.
    Q_INVOKABLE void setIgnorePaths(const QStringList &paths);
    // The check of "手动输入路径": "请输入文件夹路径" for an empty text, "该文件夹不存在" for a
    // path that is no folder; empty when the path may be added.
    Q_INVOKABLE static QString checkTypedFolder(const QString &text);
    // "添加目录" and the add control: a folder picked with the desktop's dialog goes to the top of
    // the scan folders (ignored: of the ignored paths). True when one was picked.
    QCoro::Task<bool> pickFolder(bool ignored);
    Q_INVOKABLE MyQmlTask pickDirectory() { return pickFolder(false); }
    Q_INVOKABLE MyQmlTask pickIgnoreDirectory() { return pickFolder(true); }
    // The folder dialog (GlobalStore::pickDirectory unless a test sets another), given the folder
    // it opens in.
    std::function<QCoro::Task<std::optional<QString>>(QString startIn)> picker;
    // Where the folder dialog opens: where a listener keeps music, the desktop's Music folder
    // (xdg-user-dirs' XDG_MUSIC_DIR, else ~/Music) when it exists, else the home folder.
    static QString dialogFolder();

    // "使用帮助": the article on scanning local songs and importing them into playlists, on the
    // maker's site (the service's web address, settings row 1200007).
    static QString helpUrl();

    // The sheet closes (" 取消 ", a tap outside, or the scan): the configuration is saved.
    Q_INVOKABLE void close();
    // " 扫描 ": the options into the configuration, then the scan with the view's loading flag and
    // the tips: "正在扫描本地歌曲...", "正在计算摘要（i/n）..." while digesting, then "扫描完成" or
    // "扫描失败". The sheet closes at once; the task ends with the scan.
    QCoro::Task<bool> scan();
    Q_INVOKABLE void startScan();

signals:
    void optionsChanged();
    void pathsChanged();
    void closed();

private:
    enum class List { Scan, Ignore };
    // Puts the changed list into the configuration at once, and saves it.
    void edit(List which, const std::function<QStringList(QStringList)> &change);
    static QStringList withoutRows(QStringList list, QList<int> rows);

    QPointer<PlaylistLocalLibrary> m_library;
    QPointer<LocalSongsViewCtrl> m_view;
    bool m_closed = false;
};
