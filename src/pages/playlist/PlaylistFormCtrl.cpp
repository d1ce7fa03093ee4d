/*
 * Runs the add and edit playlist form, from filling the inputs to storing the result locally or
 * through the service. startAdd or startEdit sets the mode, kind and working record, which the
 * setters then change directly, while typed texts stay in their holders until validate() copies
 * them over. submitTask() validates first, then awaits the store and publishes the outcome through
 * m_done, which result() reads. The form can be destroyed during those awaits, so the coroutines
 * hold a QPointer to it and test that before touching members again.
 */
#include "PlaylistFormCtrl.h"

#include "GlobalStore.h"
#include "MyAlert.h"
#include "MyPopup.h"
#include "MyViewStr.h"
#include "PlaylistRoutes.h"
#include "PlaylistStore.h"

#include <QPointer>

const MyLogger &PlaylistFormCtrl::mylog()
{
    static const MyLogger logger(QStringLiteral("PlaylistFormCtrl"));
    return logger;
}

PlaylistFormCtrl::FallbackDialog &PlaylistFormCtrl::fallbackDialog()
{
    // Returned by reference, so assigning to it replaces the dialog for the whole process; an
    // empty function turns the offer off, as submitTask() tests it before calling.
    static FallbackDialog dialog = [](std::function<QCoro::Task<bool>()> createLocal) -> QCoro::Task<bool> {
        MyAlertOpt opt;
        opt.contentStr = QStringLiteral("网络创建同步歌单失败，是否改为创建本地歌单？\n创建/修改本地歌单不需要网络，但无法多端同步。");
        opt.onConfirmAsync = [createLocal](MyAlert_c *dlg) -> QCoro::Task<> {
            // The dialog can go away while the playlist is being created, hence the guarded
            // pointer for the close afterwards.
            QPointer<MyAlert_c> d(dlg);
            auto createLocalTask = createLocal();
            const bool created = co_await std::move(createLocalTask);
            if (created && d)
                d->close(true);
        };
        auto showing = MyPopup::showGetAlert(QStringLiteral("替换创建本地歌单？"), std::move(opt));
        const QVariant answer = co_await std::move(showing);
        // Only a bool true counts as created; an answer of another type, such as an invalid
        // QVariant, reads as false.
        co_return answer.typeId() == QMetaType::Bool && answer.toBool();
    };
    return dialog;
}

PlaylistFormCtrl::PlaylistFormCtrl(QObject *parent)
    : QObject(parent), m_name(new MyTextHolder(this)), m_depict(new MyTextHolder(this)), m_passwd(new MyTextHolder(this))
{
}

void PlaylistFormCtrl::startAdd(const QVariant &argument)
{
    m_isEdit = false;
    m_playlist = PlaylistEntity_c();
    m_playlist.access = 200;
    bool ok = false;
    const std::optional<PlayListContentType_e> kind = PlayListContentType_c::toEnum(argument.toLongLong(&ok));
    // Text that is no number leaves ok false and gives Mine; 3 gives Local, and so does the string
    // "3", since toLongLong converts it.
    m_contentType = ok && kind == PlayListContentType_e::Local ? PlayListContentType_e::Local : PlayListContentType_e::Mine;
    m_name->setText(QString());
    m_depict->setText(QString());
    m_passwd->setText(QString());
    emit formChanged();
}

void PlaylistFormCtrl::startEdit(const QVariant &argument)
{
    m_isEdit = true;
    const std::optional<PlaylistEntity_c> given = PlaylistRoutes::playlistOf(argument);
    m_playlist = given ? given->copyWith() : PlaylistEntity_c();
    m_contentType = m_playlist.type == 101 ? PlayListContentType_e::Local : PlayListContentType_e::Mine;
    m_name->setText(m_playlist.name);
    m_depict->setText(m_playlist.depict);
    m_passwd->setText(m_playlist.passwd);
    emit formChanged();
}

QString PlaylistFormCtrl::title() const
{
    if (m_isEdit)
        return isLocal() ? QStringLiteral("修改本地歌单信息") : QStringLiteral("修改歌单信息");
    return isLocal() ? QStringLiteral("创建本地歌单") : QStringLiteral("创建歌单");
}

QString PlaylistFormCtrl::coverSrc() const { return m_playlist.icon.src.isEmpty() ? QString() : m_playlist.icon.toString(); }

void PlaylistFormCtrl::setCover(const QString &src)
{
    // An empty source leaves the present cover in place, so this setter can't clear it.
    if (src.isEmpty())
        return;
    m_playlist.icon = MySrc_c<MySrcInfo_c>::fromString(src);
    emit formChanged();
}

void PlaylistFormCtrl::setAccess(int access)
{
    // Other values are dropped without a signal, so the record keeps its last access.
    if (access != 200 && access != 100 && access != 0)
        return;
    m_playlist.access = access;
    emit formChanged();
}

QString PlaylistFormCtrl::accessTip() const
{
    // An edited playlist may bring an access outside these three, because startEdit copies the
    // record without passing through setAccess; its tip is empty.
    switch (m_playlist.access) {
    case 200: return MyViewStr_e::tip_access_public();
    case 100: return MyViewStr_e::tip_access_protected();
    case 0: return MyViewStr_e::tip_access_private();
    default: return {};
    }
}

QVariant PlaylistFormCtrl::result() const
{
    // An invalid QVariant until a submit succeeds.
    if (!m_done)
        return {};
    return m_isEdit ? QVariant::fromValue(m_playlist) : QVariant(true);
}

// Copies each text as soon as it passes, so a failure can leave the record partly updated: with a
// valid new name and a 300-character description, the name is already replaced while the old
// description stays.
QString PlaylistFormCtrl::validate()
{
    if (!PlaylistStore::reg_playlist_name().hasMatch(m_name->text()))
        return QStringLiteral("歌单名称 不符合要求, 限制1 ~ 50个字符");
    m_playlist.name = m_name->text();
    if (!PlaylistStore::reg_playlist_depict().hasMatch(m_depict->text()))
        return QStringLiteral("歌单描述 不符合要求, 限制255个字符内");
    m_playlist.depict = m_depict->text();
    if (m_playlist.access == 100) {
        if (!PlaylistStore::reg_playlist_passwd().hasMatch(m_passwd->text()))
            return QStringLiteral("歌单 访问密码 不符合要求, 限制4 ~ 10个字符，仅允许数字、字母");
        m_playlist.passwd = m_passwd->text();
    }
    return {};
}

QCoro::Task<bool> PlaylistFormCtrl::createLocal()
{
    QPointer<PlaylistFormCtrl> self(this);
    PlaylistStore *q = MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr;
    if (!q)
        co_return false;
    // A copy in the coroutine's frame, so the store works on a record that outlives the form; it
    // goes back into m_playlist only if the form still exists.
    PlaylistEntity_c created = m_playlist;
    auto localDB_createListTask = q->localLists()->localDB_createList(created);
    const bool ok = co_await std::move(localDB_createListTask);
    if (!ok)
        co_return false;
    auto localDB_getListTask = q->localDB_getList();
    // The outcome of this reload is ignored: the playlist is already created, so the answer stays
    // true.
    co_await std::move(localDB_getListTask);
    if (self)
        m_playlist = created;
    co_return true;
}

QCoro::Task<bool> PlaylistFormCtrl::submitTask()
{
    QPointer<PlaylistFormCtrl> self(this);
    if (const QString why = validate(); !why.isEmpty()) {
        MyPopup::showSWinToast(why);
        co_return false;
    }
    emit formChanged();
    PlaylistStore *q = MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr;
    if (!q)
        co_return false;
    bool ok = false;
    // Written by the create request after it resumes: kept at the frame's top level.
    auto unreachable = std::make_unique<MyObj_c<bool>>(false);
    if (m_isEdit) {
        // The record's type picks the target here, in line with startEdit, which derives the
        // form's kind from the same 101.
        QCoro::Task<bool> saving = m_playlist.type == 101 ? q->localLists()->localDB_setList(m_playlist)
                                                          : q->userLists()->post_editList(m_playlist);
        ok = co_await std::move(saving);
    } else if (isLocal()) {
        auto createLocalTask = createLocal();
        ok = co_await std::move(createLocalTask);
    } else {
        auto creating = q->userLists()->post_createlist(m_playlist, unreachable.get());
        ok = co_await std::move(creating);
        if (ok) {
            auto load_playList_createTask = q->userLists()->load_playList_create();
            // Needs the store and not the form, so the created playlists are read again even if
            // the page closed meanwhile.
            co_await std::move(load_playList_createTask);
        } else if (self && unreachable->value.value_or(false) && fallbackDialog()) {
            std::function<QCoro::Task<bool>()> createLocalFn = [self]() -> QCoro::Task<bool> {
                // The form may be gone by the time the dialog is confirmed; nothing is created
                // then.
                if (!self)
                    co_return false;
                QCoro::Task<bool> creating = self->createLocal();
                co_return co_await std::move(creating);
            };
            QCoro::Task<bool> asking = fallbackDialog()(std::move(createLocalFn));
            ok = co_await std::move(asking);
        }
    }
    if (!self)
        co_return false;
    // Set on failure too, so a failed submit after a successful one makes result() invalid again.
    m_done = ok;
    emit formChanged();
    co_return ok;
}
