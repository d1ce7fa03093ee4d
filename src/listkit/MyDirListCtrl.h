#pragma once

#include "MyDirEntity.h"
#include "MyDirPathStack.h"
#include "MyListCtrl.h"

#include <QVariantList>

#include <optional>

// The folder browser list: a full list of MyDirEntity_c with check boxes, no drag and no count tag
// of the kit's own (its bar shows the folder-up button, the count and the path instead), one folder
// up on the window's back action, a text filter, and for network songs a "下载" menu row.
//
// The tree and the moves inside it come from three hooks, resolved once with the kit's:
//   folderPathBuilderFun  the path text of the bar (none: empty)
//   onFolderUpTapFun      one folder up
//   isFolderRootFun       whether the shown folder is the root
// By default they work on the list's own path stack (`dirs()`), which the concrete folder lists
// (local song folders, WebDAV folders) start with `initDo` and move with `enterFolder`; a concrete
// list may replace any of them. A tap on a folder enters it unless an item tap is given.
class MyDirListCtrl : public MyListWidgetCtrl<MyDirEntity_c> {
    Q_OBJECT
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY folderChanged)
    Q_PROPERTY(bool isFolderRoot READ isFolderRoot NOTIFY folderChanged)
    Q_PROPERTY(bool isNetworkSongs READ isNetworkSongs WRITE setIsNetworkSongs NOTIFY optionsChanged)

public:
    using DirOptions = MyListWidgetCtrl<MyDirEntity_c>::Options;

    explicit MyDirListCtrl(QObject *parent = nullptr);
    // `options` carries the remove control and title, item actions' hooks, edit save and cancel,
    // refresh, item tap, selected test and position control; check boxes on, drag and the kit's
    // count tag off are fixed.
    MyDirListCtrl(MyDirListStore *store, bool isNetworkSongs, DirOptions options = DirOptions(), QObject *parent = nullptr);

    bool isNetworkSongs() const { return m_isNetworkSongs; }
    void setIsNetworkSongs(bool on);

    QString folderPath() const;
    bool isFolderRoot() const;
    Q_INVOKABLE void folderUpTap();
    // The window's back action while the list is shown: at the root it gives false (the page may
    // close); elsewhere it goes one folder up and gives true.
    Q_INVOKABLE bool backAction();

    // The default hooks' path stack.
    MyDirPathStack &dirs() { return m_dirs; }
    void initDo(const MyDirEntity_c &root);
    Q_INVOKABLE void initRoot(const QVariant &root);
    // Enters a folder on the path stack.
    void enterFolder(const MyDirEntity_c &entry);

    // The text filter: an empty text calls back with nothing and gives `entries` unchanged;
    // otherwise the entries, in order, whose song name — or, failing that, artist — matches (for
    // entries with a song) or whose name matches (the others). A field matches when it is not
    // empty and, both lower-cased, it contains the text or the text contains it. Calls back with
    // the result and gives it.
    static QList<MyDirEntity_c> searchSongs(const QList<MyDirEntity_c> &entries, const QString &text,
                                            const std::function<void(std::optional<QList<MyDirEntity_c>>)> &callback = {});
    Q_INVOKABLE void search(const QString &text);

    // The "下载" row and its tap (edit mode on; the checked songs whose first source can be
    // downloaded, in check order, to the download queue, or a toast when nothing is checked; the
    // menu closes).
    MyListMenuRow_c buildDownloadRow();
    void downloadTap();
    // The songs of the checked entries, in check order, for "添加到歌单". Outside edit mode, or with
    // nothing checked, edit mode opens, the menu closes and the toast asks for songs; checked
    // entries without a song get the toast "选择的内容里没有歌曲". None in those cases.
    std::optional<QVariantList> checkedSongsToAdd();

signals:
    void folderChanged();

protected:
    virtual std::function<QString()> folderPathBuilderFun() { return {}; }
    virtual std::function<void()> onFolderUpTapFun();
    virtual std::function<bool()> isFolderRootFun();

    void initFunction() override;
    ItemFn onItemTapFun() override;
    MyListCtrlBtn_c<AsyncFn> onAddTapFun() override { return MyListCtrlBtn_c<AsyncFn>::hidden(); }
    TipFn onRemoveDoItemTipFun() override;
    MenuFn onMenuTapFun() override;

    // Resolves one of the folder hooks; a second resolution is an error naming the hook, and the
    // first stays.
    template <typename F>
    void resolveFolderHook(F &field, bool &done, const char *name, F value);

    std::function<QString()> use_folderPathBuilder;
    std::function<void()> use_onFolderUpTap;
    std::function<bool()> use_isFolderRoot;

private:
    bool m_isNetworkSongs = false;
    bool m_pathResolved = false;
    bool m_upResolved = false;
    bool m_rootResolved = false;
    MyDirPathStack m_dirs;
};
