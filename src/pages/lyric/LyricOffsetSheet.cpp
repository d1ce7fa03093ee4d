/*
 * Edits one song's lyric offset on a copy of its binding while a preview scrolls with the player.
 * showChangeItemOffset builds the sheet, connects it to the player, waits until the view closes
 * and returns the copy only if confirm was called. Positions pass through onPosition, which looks
 * up the line and lets the scroll controller move there. m_currentIndex is the line aimed at, and
 * m_showIndex the line displayed during the scroll.
 */
#include "LyricOffsetSheet.h"

#include "AudioStore.h"
#include "LyricCtrlList.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyAudioPlayer.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyTask.h"

#include <cmath>

// The controller reaches the lyric through a callback returning the address of m_text, so the text
// has to stay a member of the sheet. From the binding only src, type and offset are taken over.
LyricOffsetSheet::LyricOffsetSheet(LyricSrcEntity_c text, const SongLyricSrc_c &binding, bool hasTranslate, QObject *parent,
                                   MyTimerClock *clock)
    : QObject(parent)
    , m_text(std::move(text))
    , m_binding(binding.src, SongAppendLyricInfo_c{binding.info.type, binding.info.offset})
    , m_hasTranslate(hasTranslate)
    , m_lines(new LyricLinesModel(this))
    , m_controller(new LyricScrollController([this] { return &m_text; }, this, clock))
{
    m_lines->setLines(m_text.lrc);
    connect(m_controller, &LyricScrollController::placeRequested, this, [this] {
        if (m_currentIndex < 0)
            return;
        if (m_showIndex != m_currentIndex) {
            m_showIndex = m_currentIndex;
            emit indexChanged();
        }
        m_controller->placeAt(m_currentIndex + (m_hasTranslate ? 0 : 1), std::nullopt);
    });
}

LyricOffsetSheet::~LyricOffsetSheet() = default;

LyricOffsetSheet::Opener &LyricOffsetSheet::opener()
{
    static Opener fn = [](LyricOffsetSheet *sheet) {
        return showLyricSheet(QStringLiteral("LyricOffsetSheet.qml"), QStringLiteral("调整歌词时间"), QStringLiteral("offsetState"), sheet);
    };
    return fn;
}

QCoro::Task<std::optional<SongLyricSrc_c>> LyricOffsetSheet::showChangeItemOffset(LyricSrcEntity_c text, SongLyricSrc_c binding,
                                                                                bool hasTranslate)
{
    auto sheet = std::make_unique<LyricOffsetSheet>(std::move(text), binding, hasTranslate);
    if (MyStoreRegistry::has<AudioStore>())
        sheet->follow(GlobalStore::audio_s()->player());
    co_await opener()(sheet.get());
    // The binding is copied out before the sheet is handed over for deletion.
    const std::optional<SongLyricSrc_c> answer = sheet->confirmed() ? std::optional(sheet->binding()) : std::nullopt;
    deleteAfterSheet(sheet.release());
    co_return answer;
}

QString LyricOffsetSheet::offsetCaption() const
{
    const double v = offset();
    return v > 0 ? QStringLiteral("提前") : v < 0 ? QStringLiteral("延后") : QString();
}

// The sum is rounded to thousandths, which removes floating-point residue: 0.1 + 0.2 is slightly
// more than 0.3, times 1000 it rounds to 300, and 0.3 is stored. A sum of 0 is stored as a value,
// whereas reset leaves no offset at all.
void LyricOffsetSheet::step(double seconds)
{
    // Whole tenths, so that ten steps of 0.1 make exactly 1.0.
    m_binding.info.offset = std::round((offset() + seconds) * 1000) / 1000;
    emit offsetChanged();
}

void LyricOffsetSheet::reset()
{
    m_binding.info.offset.reset();
    emit offsetChanged();
}

void LyricOffsetSheet::confirm()
{
    // Set before the page closes, because showChangeItemOffset reads the flag as soon as its wait
    // ends.
    m_confirmed = true;
    MyRoute_c::back();
}

void LyricOffsetSheet::follow(MyAudioPlayer_c *player)
{
    if (!player)
        return;
    QPointer<MyAudioPlayer_c> p(player);
    connect(player, &MyAudioPlayer_c::currentChanged, this, [this, p] {
        if (p)
            onPosition(p->currentMs());
    });
}

void LyricOffsetSheet::onPosition(qint64 positionMs)
{
    const int n = int(m_text.lrc.size());
    if (n == 0) {
        // Both indexes start at 0, so the first position with an empty text sets them to -1 and
        // signals once; later positions change nothing.
        if (m_currentIndex != -1 || m_showIndex != -1) {
            m_currentIndex = m_showIndex = -1;
            emit indexChanged();
        }
        return;
    }
    const double t = double(positionMs) / 1000;
    const int i = LyricStore::findItemByTime(m_text.lrc, t, offset());
    // An unchanged line must not start its scroll again at each position. With 10 lines, results
    // from -1 to 9 are accepted and others are ignored.
    if (i == m_currentIndex || i < -1 || i >= n)
        return;
    // Kept before the overwrite, since the scroll needs the line it comes from.
    const int before = m_currentIndex;
    m_currentIndex = m_showIndex = i;
    emit indexChanged();
    if (i < 0)
        return;
    QPointer<LyricOffsetSheet> self(this);
    // The scroll runs detached and may report a step after the sheet is gone, hence the guard.
    const std::function<void(int)> onStep = [self](int stepIndex) {
        if (self && self->m_showIndex != stepIndex) {
            self->m_showIndex = stepIndex;
            emit self->indexChanged();
        }
    };
    myDetach(m_controller->listScrollToIndex(i, true, onStep, m_hasTranslate ? 0 : 1, std::nullopt, before),
             QStringLiteral("歌词预览滚动"), LyricStore::mylog());
}
