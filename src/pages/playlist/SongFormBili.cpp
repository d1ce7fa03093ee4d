// The song form's Bilibili side: the lookup of the current source's id and the part picker.
#include "BiliPartPickCtrl.h"
#include "MyBiliPlugin.h"
#include "MyGlobalUtil_c.h"
#include "MyPopup.h"
#include "MySheet.h"
#include "MyViewStr.h"
#include "SongFormCtrl.h"

#include <QPointer>
#include <QUrl>

// The static function object is built on the first call and handed out by reference, so assigning
// to the result replaces the sheet for later calls. The task only borrows pick: the caller owns it
// and must keep it alive until the task has completed.
SongFormPickers_c::PartSheet &SongFormPickers_c::partSheet()
{
    static PartSheet sheet = [](BiliPartPickCtrl *pick) -> QCoro::Task<> {
        MySheetOpt opt;
        opt.sizeBuilder = [](double h) { return MySheet_c::maxSize(h); };
        opt.contentProperties = {{QStringLiteral("pick"), QVariant::fromValue<QObject *>(pick)}};
        QCoro::Task<QVariant> showing = MyPopup::showBottomSheet(
            QVariant(QUrl(QStringLiteral("qrc:/Tesselo/Components/playlist/BiliPartPickSheet.qml"))), QStringLiteral("选择bili歌曲"), opt);
        co_await std::move(showing);
    };
    return sheet;
}

// A single part is used only when the part input holds a number from 1 to the page count and the
// video has more than one page. With 5 pages, "3" takes name, duration and cover from pages.at(2),
// while "7", "abc" or a one-page video fall back to the title, duration and cover of the whole
// video.
void SongFormCtrl::applyVideo(const BiliVideoInfoEntity_c &video)
{
    bool ok = false;
    const qint64 p = m_pindex->text().toLongLong(&ok);
    const bool onePart = ok && p >= 1 && p <= video.pages.size() && video.pages.size() > 1;
    const QString name = onePart ? video.pages.at(p - 1).part : video.title;
    const qint64 duration = onePart ? video.pages.at(p - 1).duration : video.duration;
    m_name->setText(name);
    m_artist->setText(video.own);
    m_song.info.name = name;
    m_song.info.artist = video.own;
    m_song.icon = onePart ? video.pages.at(p - 1).cover.toMySrc() : video.cover.toMySrc();
    m_song.info.duration = duration;
    m_song.info.created_time = video.created_time;   // already ms
    if (SongAudioSrc_c *s = current())
        s->info.duration = duration;
    emit formChanged();
    MyPopup::showSWinToast(QStringLiteral("该视频包含") + QString::number(video.pages.size()) + QStringLiteral("首歌曲"));
}

void SongFormCtrl::applyAudio(const BiliAudioInfoEntity_c &audio)
{
    // The audio record keeps the site's seconds; songs hold milliseconds.
    const qint64 duration = audio.duration * 1000;
    m_name->setText(audio.title);
    m_artist->setText(audio.uname);
    m_song.info.name = audio.title;
    m_song.info.artist = audio.uname;
    m_song.icon = audio.cover.toMySrc();
    // Scaled from seconds like the duration, unlike a video's created_time, which arrives in ms.
    m_song.info.created_time = audio.passtime * 1000;
    m_song.info.duration = duration;
    if (SongAudioSrc_c *s = current())
        s->info.duration = duration;
    emit formChanged();
}

QCoro::Task<> SongFormCtrl::onleadBvidTap()
{
    // The form can be destroyed while a request is awaited, so after each co_await it is reached
    // only once latest() has tested this pointer.
    QPointer<SongFormCtrl> self(this);
    // Taken before the text is checked, so even a tap with an empty or unusable input makes an
    // earlier lookup stale.
    const quint64 gen = ++m_lookupGen;
    const auto latest = [self, gen] { return self && self->m_lookupGen == gen; };
    const QString text = m_src->text();
    if (text.isEmpty()) {
        MyPopup::showSWinToast(MyViewStr_e::tip_addSongs_bvErr());
        co_return;
    }
    if (const std::optional<QString> bvid = MyGlobalUtil_c::getBvidFromStr(text)) {
        // Done before the request: the input and the current source hold the bare id even when the
        // fetch then fails.
        set_song_src(*bvid);
        auto getBiliVideoInfoTask = MyBiliPlugin_c::_instance().getBiliVideoInfo(*bvid);
        const std::optional<BiliVideoInfoEntity_c> video = co_await std::move(getBiliVideoInfoTask);
        if (!latest())
            co_return;   // a newer lookup started meanwhile: it writes the form
        if (!video) {
            MyPopup::showSWinToast(MyViewStr_e::tip_addSongs_bvErr());
            co_return;
        }
        applyVideo(*video);
        co_return;
    }
    // Reached only when no video id was found in the text, so a text that yields both counts as a
    // video.
    const std::optional<QString> auid = MyGlobalUtil_c::filterAuid(text);
    if (!auid) {
        MyPopup::showSWinToast(MyViewStr_e::tip_addSongs_bvErr());
        co_return;
    }
    set_song_src(*auid);
    auto getBiliAudioInfoTask = MyBiliPlugin_c::_instance().getBiliAudioInfo(*auid);
    const std::optional<BiliAudioInfoEntity_c> audio = co_await std::move(getBiliAudioInfoTask);
    if (!latest())
        co_return;
    if (!audio) {
        MyPopup::showSWinToast(MyViewStr_e::tip_addSongs_bvErr());
        co_return;
    }
    applyAudio(*audio);
}

// Works for video ids only; a text that yields no bvid ends with the toast, with no second try as
// an audio id.
QCoro::Task<> SongFormCtrl::showPartPicker()
{
    QPointer<SongFormCtrl> self(this);
    const std::optional<QString> bvid = MyGlobalUtil_c::getBvidFromStr(m_src->text());
    if (!bvid) {
        MyPopup::showSWinToast(QStringLiteral("请输入正确的AV号或BV号"));
        co_return;
    }
    set_song_src(*bvid);
    bool ok = false;
    const qint64 wanted = m_pindex->text().toLongLong(&ok);
    // A part input that is not a number is passed as nullopt, which keeps it apart from a real 0.
    auto pick = std::make_unique<BiliPartPickCtrl>(*bvid, ok ? std::optional<qint64>(wanted) : std::nullopt);
    if (SongFormPickers_c::partSheet()) {
        QCoro::Task<> showing = SongFormPickers_c::partSheet()(pick.get());
        co_await std::move(showing);
    }
    // The results are copied out before pick is let go, and pick is let go before self is tested,
    // so it is also disposed of when the form has gone in the meantime.
    const std::optional<BiliVideoInfoPagesItem_c> chosen = pick->result();
    const bool importInfo = pick->importInfo();
    const QString author = pick->author();
    pick.release()->deleteLater();   // the sheet's view may still hold its list while it leaves
    if (!self || !chosen)
        co_return;
    // m_writing is off here, so the constructor's handler carries the new number on into a current
    // source of kind Bili. That handler emits nothing, hence the formChanged below.
    m_pindex->setText(QString::number(chosen->page));
    if (importInfo) {
        m_song.icon = chosen->cover.toMySrc();
        m_name->setText(chosen->part);
        m_artist->setText(author);
    }
    emit formChanged();
}
