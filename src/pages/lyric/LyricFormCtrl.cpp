/*
 * Holds a working copy of one lyric record and saves it through the lyric service. load fills the
 * copy, the setters change it and announce it with recordChanged, and saveDo moves the checked
 * texts into it. sendDo then creates or updates the lyric, depending on isEdit, and closes the
 * page. The object can be destroyed while a request runs, so both coroutines hold a QPointer to it
 * and check that before they touch a member again.
 */
#include "LyricFormCtrl.h"

#include "GlobalStore.h"
#include "LyricService.h"
#include "LyricStore.h"
#include "MyPopup.h"
#include "MyRoute.h"

#include <QPointer>

namespace {

// The registry is asked first, so a run without a LyricStore gives null here and callers can stop
// quietly.
LyricStore *lyricStoreOrNull() { return MyStoreRegistry::has<LyricStore>() ? LyricStore::to() : nullptr; }

} // namespace

LyricFormCtrl::LyricFormCtrl(QObject *parent) : QObject(parent) {}

LyricEntity_c LyricFormCtrl::newRecord()
{
    LyricEntity_c r;
    r.access = 200;
    r.copyright = 10;
    return r;
}

bool LyricFormCtrl::fits(const QString &text, int min, int max)
{
    return text.size() >= min && text.size() <= max;
}

void LyricFormCtrl::setIsEdit(bool on)
{
    if (m_isEdit == on)
        return;
    m_isEdit = on;
    emit recordChanged();
}

void LyricFormCtrl::load(const QVariant &argument)
{
    // The type id must match exactly and no conversion is tried, so an invalid QVariant also leads
    // to a new record.
    m_record = argument.typeId() == qMetaTypeId<LyricEntity_c>() ? argument.value<LyricEntity_c>() : newRecord();
    emit recordChanged();
}

void LyricFormCtrl::setAccess(int v)
{
    if (m_record.access == v)
        return;
    m_record.access = v;
    emit recordChanged();
}

void LyricFormCtrl::setCopyright(int v)
{
    if (m_record.copyright == v)
        return;
    m_record.copyright = v;
    emit recordChanged();
}

QString LyricFormCtrl::accessTip() const
{
    if (m_record.access == 200)
        return QStringLiteral("所有人都可以访问");
    if (m_record.access == 0)
        return QStringLiteral("只有自己可以访问");
    return {};
}

QString LyricFormCtrl::copyrightTip() const
{
    if (m_record.copyright == 10)
        return QStringLiteral("这个歌词是我制作的！");
    if (m_record.copyright == 20)
        return QStringLiteral("这个歌词是别人制作的，且允许我转载");
    return {};
}

QCoro::Task<bool> LyricFormCtrl::saveDo(QString name, QString artist, QString depict)
{
    // The flag is set further down, but nothing suspends before that point, so a second press
    // during a request ends here and leaves the record being sent unchanged.
    if (m_saving)
        co_return false;
    if (!fits(name, 1, 1000)) {
        MyPopup::showSWinToast(QStringLiteral("歌词名称 不符合要求, 限制1 ~ 1000个字符"));
        co_return false;
    }
    m_record.name = name;
    if (!fits(artist, 0, 100)) {
        MyPopup::showSWinToast(QStringLiteral("艺术家 不符合要求, 限制0 ~ 100个字符"));
        co_return false;
    }
    m_record.artist = artist;
    if (!fits(depict, 0, 255)) {
        MyPopup::showSWinToast(QStringLiteral("歌词描述 不符合要求, 限制0 ~ 255个字符"));
        co_return false;
    }
    m_record.depict = depict;
    emit recordChanged();
    QPointer<LyricFormCtrl> self(this);
    m_saving = true;
    emit savingChanged();
    const bool done = co_await sendDo();
    // The result is a local of the coroutine and can still be returned when the form is gone; the
    // flag and its signal cannot be touched then.
    if (!self)
        co_return done;
    m_saving = false;
    emit savingChanged();
    co_return done;
}

QCoro::Task<bool> LyricFormCtrl::sendDo()
{
    LyricStore *store = lyricStoreOrNull();
    if (!store)
        co_return false;
    QPointer<LyricFormCtrl> self(this);
    if (!m_isEdit) {
        const std::optional<qint64> lrcid = co_await store->service()->post_add_create_lyric(m_record);
        // False does not prove that nothing was created: the lyric may have its id while the form
        // went away during the request.
        if (!lrcid || !self)
            co_return false;
        // The store is looked up again, because the pointer taken before the request may no longer
        // be valid.
        if (LyricStore *s = lyricStoreOrNull())
            co_await s->service()->load_created();
        if (!self)
            co_return false;
        MyRoute_c::back(QVariant(true));
        co_return true;
    }
    const bool changed = co_await store->service()->post_set_create_info(m_record);
    if (!changed || !self)
        co_return false;
    MyRoute_c::back(QVariant::fromValue(m_record));
    co_return true;
}
