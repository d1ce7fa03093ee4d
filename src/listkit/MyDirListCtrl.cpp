/*
 * Drives a folder browser list: it turns taps, the back action, filtering and menu choices into
 * moves on a path stack and updates of the typed store. Tapping a folder pushes it on the stack,
 * while going back asks the root hook first and then runs the up hook; these moves end in
 * folderChanged, so the bar reads the new path. The hooks stay empty until initFunction has run,
 * and initDo gives the stack its first folder. The menu actions read the store's checked indexes
 * and turn them into songs.
 */
#include "MyDirListCtrl.h"

#include "MyDownloadQueue.h"
#include "MyListUi.h"
#include "MyLogger.h"

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyDirList"));
    return logger;
}

// Overwrites the three options whatever the caller passed, before the base constructor sees them.
MyDirListCtrl::DirOptions fixedOptions(MyDirListCtrl::DirOptions options)
{
    options.enableCheck = true;
    options.enableDrop = false;
    options.showBtnTipCount = false;
    return options;
}

bool fieldMatches(const QString &field, const QString &lowerText)
{
    // An empty field has to be refused first, because every text contains the empty string and the
    // reverse test below would match it.
    if (field.isEmpty())
        return false;
    const QString lower = field.toLower();
    // Both directions count: the field "Love" is found by "lo" and also by the longer text "love
    // song".
    return lower.contains(lowerText) || lowerText.contains(lower);
}

} // namespace

MyDirListCtrl::MyDirListCtrl(QObject *parent) : MyDirListCtrl(nullptr, false, DirOptions(), parent) {}

MyDirListCtrl::MyDirListCtrl(MyDirListStore *store, bool isNetworkSongs, DirOptions options, QObject *parent)
    : MyListWidgetCtrl<MyDirEntity_c>(store, fixedOptions(std::move(options)), parent), m_isNetworkSongs(isNetworkSongs)
{
}

void MyDirListCtrl::setIsNetworkSongs(bool on)
{
    // Has no effect once the list is initialised, so the flag must be set before that.
    if (isInited() || m_isNetworkSongs == on)
        return;
    m_isNetworkSongs = on;
    emit optionsChanged();
}

// The done flag, not the field, records that a hook was resolved, because an empty function is a
// valid value (the default path builder gives one).
template <typename F>
void MyDirListCtrl::resolveFolderHook(F &field, bool &done, const char *name, F value)
{
    if (done) {
        mylog().severe(MyLogItem(QStringLiteral("列表钩子重复设置"), QStringList{QString::fromLatin1(name)}));
        return;
    }
    done = true;
    field = std::move(value);
}

void MyDirListCtrl::initFunction()
{
    // The virtual hook getters are called here and not in the constructor, where a derived class's
    // overrides would not be reached yet.
    MyListWidgetCtrl<MyDirEntity_c>::initFunction();
    resolveFolderHook(use_folderPathBuilder, m_pathResolved, "use_folderPathBuilder", folderPathBuilderFun());
    resolveFolderHook(use_onFolderUpTap, m_upResolved, "use_onFolderUpTap", onFolderUpTapFun());
    resolveFolderHook(use_isFolderRoot, m_rootResolved, "use_isFolderRoot", isFolderRootFun());
}

std::function<void()> MyDirListCtrl::onFolderUpTapFun()
{
    return [this] {
        // At the root the stack does not move, so this hook sends no signal then.
        if (m_dirs.up(typedStore()))
            emit folderChanged();
    };
}

std::function<bool()> MyDirListCtrl::isFolderRootFun()
{
    return [this] { return m_dirs.isRoot(); };
}

MyDirListCtrl::ItemFn MyDirListCtrl::onItemTapFun()
{
    // A tap handler given through the options replaces the default entirely, so with one set
    // folders are not entered unless it does that itself.
    if (ItemFn given = MyListWidgetCtrl<MyDirEntity_c>::onItemTapFun())
        return given;
    return [this](const MyDirEntity_c &entry, int) {
        if (entry.isDir())
            enterFolder(entry);
    };
}

MyDirListCtrl::TipFn MyDirListCtrl::onRemoveDoItemTipFun()
{
    return [](const MyDirEntity_c &entry, int) { return entry.name(); };
}

MyListCtrlBase::MenuFn MyDirListCtrl::onMenuTapFun()
{
    // The menu function can outlive the controller, so it holds a guarded pointer; once the
    // controller is gone the rows come back unchanged. The network flag is read when the menu
    // opens.
    QPointer<MyDirListCtrl> self(this);
    return [self](MenuRows rows, bool) -> QCoro::Task<std::optional<MenuRows>> {
        if (self && self->m_isNetworkSongs)
            rows.prepend(self->buildDownloadRow());
        co_return rows;
    };
}

QString MyDirListCtrl::folderPath() const
{
    return use_folderPathBuilder ? use_folderPathBuilder() : QString();
}

bool MyDirListCtrl::isFolderRoot() const
{
    // Without a hook the list counts as being at its root, so backAction gives false.
    return use_isFolderRoot ? use_isFolderRoot() : true;
}

void MyDirListCtrl::folderUpTap()
{
    if (use_onFolderUpTap)
        use_onFolderUpTap();
    // Sent whatever the hook did, so a replacement hook need not signal by itself. With the
    // default hook one step up signals twice, and listeners must cope with a repeat.
    emit folderChanged();
}

bool MyDirListCtrl::backAction()
{
    if (isFolderRoot())
        return false;
    folderUpTap();
    return true;
}

void MyDirListCtrl::initDo(const MyDirEntity_c &root)
{
    // The stack moves before the signal, since listeners read folderPath and isFolderRoot back at
    // once.
    m_dirs.initDo(root, typedStore());
    emit folderChanged();
}

void MyDirListCtrl::initRoot(const QVariant &root)
{
    // A value of another type is ignored and the shown folder stays.
    if (root.canConvert<MyDirEntity_c>())
        initDo(root.value<MyDirEntity_c>());
}

void MyDirListCtrl::enterFolder(const MyDirEntity_c &entry)
{
    m_dirs.enter(entry, typedStore());
    emit folderChanged();
}

QList<MyDirEntity_c> MyDirListCtrl::searchSongs(const QList<MyDirEntity_c> &entries, const QString &text,
                                                const std::function<void(std::optional<QList<MyDirEntity_c>>)> &callback)
{
    if (text.isEmpty()) {
        // Nothing, as opposed to an empty list, tells the callback that no filter is active.
        if (callback)
            callback(std::nullopt);
        return entries;
    }
    const QString lowerText = text.toLower();
    QList<MyDirEntity_c> found;
    for (const MyDirEntity_c &entry : entries) {
        // An entry with a song is matched by the song's name and artist only; its file name is not
        // looked at.
        const bool match = entry.hasSong()
                               ? fieldMatches(entry.song()->name, lowerText) || fieldMatches(entry.song()->artist, lowerText)
                               : fieldMatches(entry.name(), lowerText);
        if (match)
            found.append(entry);
    }
    if (callback)
        callback(found);
    return found;
}

void MyDirListCtrl::search(const QString &text)
{
    MyDirListStore *store = typedStore();
    if (!store)
        return;
    if (text.isEmpty()) {
        // Clearing the text brings back the full children of the folder on top of the stack, not
        // the rows shown before the filter.
        store->update_list(m_dirs.current().children().value_or(QList<MyDirEntity_c>()));
        return;
    }
    store->update_list(searchSongs(store->list(), text));
}

MyListMenuRow_c MyDirListCtrl::buildDownloadRow()
{
    QPointer<MyDirListCtrl> self(this);
    MyListMenuRow_c row{.id = QStringLiteral("download"),
                        .title = QStringLiteral("下载"),
                        .subtitle = QStringLiteral("下载选中的网络歌曲"),
                        .svgImg = QStringLiteral("download"),
                        .emphasis = true,
                        .pointRight = true};
    row.onTap = [self] {
        if (self)
            self->downloadTap();
    };
    return row;
}

std::optional<QVariantList> MyDirListCtrl::checkedSongsToAdd()
{
    MyDirListStore *s = typedStore();
    if (!s)
        return std::nullopt;
    if (!s->isEditing() || s->checkedCount() == 0) {
        if (!s->isEditing())
            s->editOpen();
        MyListUi::instance()->closeMenu();
        MyListUi::instance()->toast(QStringLiteral("请选择希望添加的歌曲"));
        return std::nullopt;
    }
    QVariantList songs;
    // The check list may hold indexes outside the current rows, so each is tested before the row
    // is read.
    for (const int index : s->checkIndexList())
        if (index >= 0 && index < s->count() && s->at(index).song())
            songs << QVariant::fromValue(*s->at(index).song());
    if (songs.isEmpty()) {
        MyListUi::instance()->toast(QStringLiteral("选择的内容里没有歌曲"));
        return std::nullopt;
    }
    return songs;
}

void MyDirListCtrl::downloadTap()
{
    MyDirListStore *store = typedStore();
    if (!store)
        return;
    if (!store->isEditing())
        store->editOpen();
    // Opening edit mode leaves existing checks in place, so songs checked earlier are handed over
    // in the same tap; with none, edit mode stays open for the user to choose.
    if (store->checkedCount() > 0) {
        QList<SongEntity_c> songs;
        for (int index : store->checkIndexList()) {
            if (index < 0 || index >= store->count())
                continue;
            const MyDirEntity_c &entry = store->at(index);
            // Only the first source decides; checked folders and files without a song are passed
            // over silently.
            if (entry.song() && SongEntity_c::canDonwloadSrc(entry.song()->getAudioSrcType(0)))
                songs.append(*entry.song());
        }
        if (MyDownloadQueue_i *queue = MyDownloadQueue_i::instance())
            queue->addDownloadSongList(songs);
        else
            mylog().warning(MyLogItem(QStringLiteral("下载队列不可用"), QStringList{QString::number(songs.size())}));
    } else {
        MyListUi::instance()->toast(QStringLiteral("请选择要下载的歌曲"));
    }
    MyListUi::instance()->closeMenu();
}
