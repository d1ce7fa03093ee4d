/*
 * Keeps the working copy of one song while it is added or edited, and turns it into the finished
 * song on save. startAdd or startEdit must run first: both go through loadSong, which fills the
 * copy and the text holders. From then on the value and part inputs write into the source at
 * m_srcIndex, reached through current(), while name and artist wait in their holders until saveDo.
 * m_writing marks the moments when the code itself fills the holders, so that their change
 * handlers stay quiet. The pickers are coroutines that can outlive the form, so they test a
 * QPointer before they touch it again.
 */
#include "SongFormCtrl.h"

#include "GlobalStore.h"
#include "MyGlobalUtil_c.h"
#include "MyPopup.h"
#include "MyViewStr.h"
#include "PlaylistSongs.h"
#include "PlaylistStore.h"
#include "PluginsStore.h"
#include "WebdavBottomSheet.h"

#include <QDateTime>

// The store is looked up anew on each read, and its presence is tested before GlobalStore is asked
// for it. Assigning to the returned reference replaces the reader for later form starts.
std::function<SongFormSwitches_c()> &SongFormSwitches_c::source()
{
    static std::function<SongFormSwitches_c()> read = []() -> SongFormSwitches_c {
        if (!MyStoreRegistry::has<PluginsStore>())
            return {};
        const PluginsStore *p = GlobalStore::plugin_s();
        return {p->enableBili(), p->enableMusicCloud(), p->enableWebdav()};
    };
    return read;
}

SongFormPickers_c::SongPicker &SongFormPickers_c::local()
{
    static SongPicker picker = [](SongSelectOptions_c options) { return SongBottomSheet::showSelectLocalSong(std::move(options)); };
    return picker;
}

SongFormPickers_c::SongPicker &SongFormPickers_c::musicCloud()
{
    // A default-built std::function is empty and tests false. Calling it would throw
    // std::bad_function_call, so pickSong tests it first.
    static SongPicker picker;
    return picker;
}

SongFormPickers_c::WebdavPicker &SongFormPickers_c::webdav()
{
    static WebdavPicker picker = []() -> QCoro::Task<std::optional<QList<std::optional<SongEntity_c>>>> {
        auto showSelectPopupTask = WebdavBottomSheet::showSelectPopup();
        const std::optional<QList<MyDirEntity_c>> chosen = co_await std::move(showSelectPopupTask);
        if (!chosen)
            co_return std::nullopt;
        QList<std::optional<SongEntity_c>> songs;
        // An entry without a song is kept as an empty optional, so the list has one item per
        // chosen file and the first item belongs to the first file.
        for (const MyDirEntity_c &entry : *chosen)
            songs << entry.song();
        co_return songs;
    };
    return picker;
}

const MyLogger &SongFormCtrl::mylog()
{
    static const MyLogger logger(QStringLiteral("SongFormCtrl"));
    return logger;
}

SongFormCtrl::SongFormCtrl(QObject *parent)
    : QObject(parent), m_name(new MyTextHolder(this)), m_artist(new MyTextHolder(this)), m_src(new MyTextHolder(this)),
      m_pindex(new MyTextHolder(this))
{
    // Carries typing into the current source. The comparison keeps formChanged from firing when
    // the text already equals the stored value.
    connect(m_src, &MyTextHolder::textChanged, this, [this] {
        if (m_writing)
            return;
        if (SongAudioSrc_c *s = current(); s && s->src != m_src->text()) {
            s->src = m_src->text();
            emit formChanged();
        }
    });
    connect(m_pindex, &MyTextHolder::textChanged, this, [this] {
        if (!m_writing)
            writePartNumber();
    });
}

namespace {

SongAudioSrc_c emptySource(MySrcType_e kind)
{
    SongAudioSrc_c s;
    s.info.type = kind;
    return s;
}

} // namespace

// The switches are read first because the kind of the first source depends on them.
void SongFormCtrl::startAdd()
{
    switches = SongFormSwitches_c::current();
    SongEntity_c song;
    song.audio = {emptySource(switches.bili ? MySrcType_e::Bili : MySrcType_e::Local)};
    loadSong(std::move(song), false);
}

void SongFormCtrl::startEdit(const QVariant &argument)
{
    switches = SongFormSwitches_c::current();
    // Only a variant that holds exactly a SongEntity_c is accepted; no conversion is tried, and
    // anything else starts an empty song.
    const std::optional<SongEntity_c> given = argument.metaType() == QMetaType::fromType<SongEntity_c>()
                                                  ? std::optional<SongEntity_c>(argument.value<SongEntity_c>())
                                                  : std::nullopt;
    SongEntity_c song = given ? given->copyWith() : SongEntity_c();
    // A song without sources gets an empty one, so that index 0 is valid and current() is not null
    // once the form is loaded.
    if (song.audio.isEmpty())
        song.audio = {emptySource(MySrcType_e::Undefined)};
    loadSong(std::move(song), true);
}

// The song and the index are set before refreshCurrent, which reads both. When adding, name and
// artist start empty whatever the song holds.
void SongFormCtrl::loadSong(SongEntity_c song, bool isEdit)
{
    m_song = std::move(song);
    m_isEdit = isEdit;
    m_srcIndex = 0;
    m_writing = true;
    m_name->setText(isEdit ? m_song.name : QString());
    m_artist->setText(isEdit ? m_song.artist : QString());
    m_writing = false;
    refreshCurrent();
}

// Null when the index is outside the list. The pointer leads into m_song.audio, so fetch it again
// after the list has grown, shrunk or been reordered, or after m_song was replaced.
SongAudioSrc_c *SongFormCtrl::current()
{
    return m_srcIndex >= 0 && m_srcIndex < m_song.audio.size() ? &m_song.audio[m_srcIndex] : nullptr;
}

const SongAudioSrc_c *SongFormCtrl::current() const
{
    return m_srcIndex >= 0 && m_srcIndex < m_song.audio.size() ? &m_song.audio[m_srcIndex] : nullptr;
}

// A source without addInfos shows "1". If its kind is Bili, writePartNumber then stores that "1"
// in the source, so merely showing it fills the number in; a source of another kind shows "1" but
// its info stays as it was.
void SongFormCtrl::refreshCurrent()
{
    const SongAudioSrc_c *s = current();
    m_writing = true;
    m_src->setText(s ? s->src : QString());
    m_pindex->setText(s && !s->info.addInfos.isEmpty() ? s->info.addInfos.first() : QStringLiteral("1"));
    m_writing = false;
    writePartNumber();
    emit formChanged();
}

void SongFormCtrl::writePartNumber()
{
    SongAudioSrc_c *s = current();
    // Other kinds keep their addInfos untouched, although the part holder has a text for them too.
    if (s && s->info.type == MySrcType_e::Bili)
        s->info.setAddInfoItem(m_pindex->text());
}

void SongFormCtrl::set_song_src(const QString &value)
{
    // Without the guard the change handler would store the value and emit formChanged itself, and
    // the views would be told twice.
    m_writing = true;
    m_src->setText(value);
    m_writing = false;
    if (SongAudioSrc_c *s = current())
        s->src = value;
    emit formChanged();
}

void SongFormCtrl::setCover(const QString &src)
{
    if (src.isEmpty())
        return;
    m_song.icon = MySrc_c<MySrcInfo_c>::fromString(src);
    emit formChanged();
}

void SongFormCtrl::setSrcKind(int kind)
{
    SongAudioSrc_c *s = current();
    // The kind arrives as a plain int, so it is checked before the cast; Undefined serves as the
    // upper bound.
    if (!s || kind < 0 || kind > int(MySrcType_e::Undefined))
        return;
    s->info.type = MySrcType_e(kind);
    // Must follow the change of type, which writePartNumber looks at: a switch to Bili stores the
    // part number shown at once, and a switch away leaves the stored one in place.
    writePartNumber();
    emit formChanged();
}

// ---- what the block shows -----------------------------------------------------------------------

QString SongFormCtrl::coverSrc() const
{
    return m_song.icon.src.isEmpty() ? QString() : m_song.icon.toString();
}

int SongFormCtrl::srcKind() const
{
    const SongAudioSrc_c *s = current();
    return int(s ? s->info.type : MySrcType_e::Undefined);
}

QString SongFormCtrl::tipOf(MySrcType_e kind)
{
    switch (kind) {
    case MySrcType_e::Bili: return MyViewStr_e::tip_song_src_bvid();
    case MySrcType_e::UrlLink: return MyViewStr_e::tip_song_src_link();
    case MySrcType_e::Webdav: return QStringLiteral("添加Webdav内的歌曲");
    case MySrcType_e::Local: return MyViewStr_e::tip_song_src_local();
    default: return QStringLiteral("高级功能: 自定义资源");
    }
}

QString SongFormCtrl::srcTip() const { return tipOf(MySrcType_e(srcKind())); }

// Each kind number is one that setSrcKind takes back. The switches are those read at the form's
// start, so a plugin turned on later adds no label until the next start.
QVariantList SongFormCtrl::kindLabels() const
{
    const MySrcType_e kind = MySrcType_e(srcKind());
    QVariantList out;
    const auto add = [&](const QString &label, MySrcType_e k) {
        out << QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("kind"), int(k)}, {QStringLiteral("marked"), k == kind}};
    };
    if (switches.bili)
        add(QStringLiteral("bili"), MySrcType_e::Bili);
    add(MyViewStr_e::labelText_song_local(), MySrcType_e::Local);
    if (switches.musicCloud)
        add(QStringLiteral("音乐云盘"), MySrcType_e::MyId);
    if (switches.webdav)
        add(QStringLiteral("Webdav"), MySrcType_e::Webdav);
    add(MyViewStr_e::labelText_song_url(), MySrcType_e::UrlLink);
    add(QStringLiteral("自定义"), MySrcType_e::Undefined);
    return out;
}

// The value of a Webdav source is itself a source in text form and has to be parsed before it is
// shown. An inner src of "3" with the path "/music/a.mp3" gives "[3] /music/a.mp3"; an empty inner
// src gives "[空] " before the path.
QString SongFormCtrl::valueLine() const
{
    const SongAudioSrc_c *s = current();
    const QString value = s ? s->src : QString();
    if (s && s->info.type == MySrcType_e::Webdav) {
        WebdavSrc_c inner;
        inner.oFromString(value);
        return u'[' + (inner.src.isEmpty() ? QStringLiteral("空") : inner.src) + QStringLiteral("] ") + inner.info.path;
    }
    return value.isEmpty() ? QStringLiteral("[空]") : value;
}

QString SongFormCtrl::valueFileName() const
{
    const SongAudioSrc_c *s = current();
    if (!s)
        return {};
    if (s->info.type == MySrcType_e::Webdav) {
        WebdavSrc_c inner;
        inner.oFromString(s->src);
        return getFileName(inner.info.path);
    }
    return getFileName(s->src);
}

QVariantList SongFormCtrl::sources() const
{
    QVariantList out;
    for (int i = 0; i < m_song.audio.size(); ++i) {
        const SongAudioSrc_c &s = m_song.audio[i];
        out << QVariantMap{{QStringLiteral("value"), s.src},
                           {QStringLiteral("typeWord"), s.info.typeStr()},
                           {QStringLiteral("tag"), PlaylistSongs::audioSrcTypeTagText(s.info.type)},
                           {QStringLiteral("linked"), s.info.hash_md5.has_value()},
                           {QStringLiteral("current"), i == m_srcIndex}};
    }
    return out;
}

// ---- save ---------------------------------------------------------------------------------------

bool SongFormCtrl::partNumberOk(const QString &text)
{
    // Built once, on the first call. "1" and "12" match; "", "0", "012" and "1a" do not.
    static const MyInputPattern_c p = MyInputPattern_c::expression(QStringLiteral("^[1-9]\\d*$"));
    return p.hasMatch(text);
}

// The checks run in order and write as they go: when the artist is refused, the new name is
// already in m_song, and the next attempt writes it again. The caller gets a copy, so the form's
// own song stays usable.
std::optional<SongEntity_c> SongFormCtrl::saveDo()
{
    if (!PlaylistStore::reg_song_name().hasMatch(m_name->text())) {
        MyPopup::showSWinToast(QStringLiteral("歌曲名称 不符合要求, 限制1 ~ 1000个字符"));
        return std::nullopt;
    }
    m_song.name = m_name->text();
    if (!PlaylistStore::reg_song_artist().hasMatch(m_artist->text())) {
        MyPopup::showSWinToast(QStringLiteral("艺术家 不符合要求, 限制0 ~ 1000个字符"));
        return std::nullopt;
    }
    m_song.artist = m_artist->text();
    // A Bili source's part number is what the player asks the site for: one that is not a part
    // number would make a song that never plays.
    for (const SongAudioSrc_c &s : std::as_const(m_song.audio)) {
        // Every source is checked, not just the current one. A source without addInfos passes,
        // such as one appended by addSource and never selected.
        if (s.info.type == MySrcType_e::Bili && !s.info.addInfos.isEmpty() && !partNumberOk(s.info.addInfos.first())) {
            MyPopup::showSWinToast(QStringLiteral("第几个视频 不符合要求"));
            return std::nullopt;
        }
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_isEdit) {
        m_song.info.lasted_time = now;
    } else {
        // Each successful save of an added song draws a new sid, so saving the same form twice
        // gives two different songs. created_time also replaces one that a lookup wrote; an edit
        // keeps the one it has.
        m_song.sid = SongEntity_c::randSid();
        m_song.info.created_time = now;
        m_song.info.append_time = now;
    }
    return m_song;
}

QVariant SongFormCtrl::save()
{
    const std::optional<SongEntity_c> saved = saveDo();
    // A refused save comes back as an invalid QVariant, which the caller can tell from a song.
    return saved ? QVariant::fromValue(*saved) : QVariant();
}

// ---- pickers ------------------------------------------------------------------------------------

QCoro::Task<> SongFormCtrl::pickSong(MySrcType_e kind)
{
    QPointer<SongFormCtrl> self(this);
    // Any kind but MyId gets the local picker. The copy lives in this coroutine, so the callable
    // stays alive while its task runs, even if the shared one is replaced.
    SongFormPickers_c::SongPicker picker = kind == MySrcType_e::MyId ? SongFormPickers_c::musicCloud() : SongFormPickers_c::local();
    if (!picker) {
        mylog().warning(MyLogItem(QStringLiteral("没有可用的选择器"), QStringList{mySrcTypeWord(kind)}));
        co_return;
    }
    // Shared with the picker, which may change it while it is open; the value is read again after
    // the await. It starts as true.
    auto loadInfo = std::make_shared<MyObj_c<bool>>(true);
    SongSelectOptions_c options;
    options.multiple = false;
    options.enableCheckLoadInfo = true;
    options.reDoLoadInfo = loadInfo;
    SongEntity_c start;
    // The present value is passed under the picker's own kind, whatever kind the current source
    // has.
    SongAudioSrc_c startSrc = emptySource(kind);
    startSrc.src = m_src->text();
    start.audio = {startSrc};
    options.startSongs = {start};
    auto picking = picker(std::move(options));
    const std::optional<QList<SongEntity_c>> chosen = co_await std::move(picking);
    // A cancelled or empty choice leaves the form as it was.
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    const SongEntity_c picked = chosen->first().copyWith();
    const std::optional<SongAudioSrc_c> src = picked.tryGetAudioSrc(0);
    set_song_src(src ? src->src : QString());
    if (src) {
        // Takes over the kind and part number along with the value, so refreshCurrent has to run
        // at the end to bring the part holder in line.
        if (SongAudioSrc_c *s = current())
            s->info = src->info;
    }
    if (loadInfo->value.value_or(true)) {
        m_song.icon = picked.icon;
        m_song.info = picked.info.copyWith();
        m_name->setText(picked.name);
        m_artist->setText(picked.artist);
    }
    refreshCurrent();
}

QCoro::Task<> SongFormCtrl::pickWebdavTask()
{
    QPointer<SongFormCtrl> self(this);
    SongFormPickers_c::WebdavPicker picker = SongFormPickers_c::webdav();
    if (!picker)
        co_return;
    auto picking = picker();
    const std::optional<QList<std::optional<SongEntity_c>>> chosen = co_await std::move(picking);
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    const std::optional<SongEntity_c> &song = chosen->first();
    const std::optional<SongAudioSrc_c> src = song ? song->tryGetAudioSrc(0) : std::nullopt;
    // Only the value changes; the kind and other info of the source stay. A chosen file without a
    // song clears the value.
    set_song_src(src ? src->src : QString());
    // A name already typed wins over the one from the file.
    if (m_name->text().isEmpty())
        m_name->setText(song ? song->name : QString());
}

// ---- "音源管理" ----------------------------------------------------------------------------------

void SongFormCtrl::selectSource(int index)
{
    if (index < 0 || index >= m_song.audio.size())
        return;
    m_srcIndex = index;
    refreshCurrent();
}

// The new source goes to the end and the index stays, so the holders still match the current
// source and need no refresh.
void SongFormCtrl::addSource()
{
    m_song.audio << emptySource(MySrcType_e::Bili);
    emit formChanged();
}

// Sorting, removing doubles and dropping indices out of range come first, so that the size
// comparison counts real sources. With 3 sources, {2, 0, 2, 9} becomes {0, 2}: 2 is less than 3,
// so one source remains. {0, 1, 2} is refused and nothing changes.
bool SongFormCtrl::removeSources(QList<int> indices)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    indices.removeIf([this](int i) { return i < 0 || i >= m_song.audio.size(); });
    if (indices.size() >= m_song.audio.size()) {
        MyPopup::showSWinToast(QStringLiteral("至少需要保留1个"));
        return false;
    }
    // Goes from the highest index down, so that a removal does not shift the ones still to come.
    for (auto it = indices.crbegin(); it != indices.crend(); ++it)
        m_song.audio.removeAt(*it);
    if (m_srcIndex >= m_song.audio.size())
        m_srcIndex = int(m_song.audio.size()) - 1;
    refreshCurrent();
    return true;
}

QString SongFormCtrl::removeTip(int index) const
{
    if (index < 0 || index >= m_song.audio.size())
        return {};
    const SongAudioSrc_c &s = m_song.audio[index];
    return s.info.typeStr() + u' ' + (s.src.isEmpty() ? QStringLiteral("[空]") : s.src);
}

void SongFormCtrl::moveSource(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_song.audio.size() || to >= m_song.audio.size() || from == to)
        return;
    m_song.audio.move(from, to);
    // The index keeps its number, so another source may now be behind it. Moving 0 to 2 in a, b, c
    // gives b, c, a; with index 0 the holders must change from a to b.
    refreshCurrent();
}
