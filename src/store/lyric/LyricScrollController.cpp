/*
 * Decides where a lyric list should stand and when it may move by itself, and tells the attached
 * views by signals. Scrolls go through request(), which limits the index and fills in the
 * alignment. m_requests numbers them so that a line-by-line walk notices a newer one, and two
 * timers govern the pause after a user's scroll.
 */
#include "LyricScrollController.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int scrollMs = 300;
constexpr int pauseDebounceMs = 300;
constexpr int resumeAfterMs = 5000;

} // namespace

LyricScrollController::LyricScrollController(TextGetter text, QObject *parent, MyTimerClock *clock)
    : QObject(parent)
    , m_text(std::move(text))
    , m_clock(clock)
{
}

void LyricScrollController::setViewAttached(QObject *view, bool on)
{
    const bool before = attached();
    if (on)
        m_views.insert(view);
    else
        m_views.remove(view);
    // Only the first view to come and the last to go change the state; a second view attaches
    // without a signal.
    if (attached() != before)
        emit attachedChanged();
}

void LyricScrollController::setViewHeight(double px)
{
    if (m_viewHeight == px)
        return;
    m_viewHeight = px;
    emit viewHeightChanged();
}

void LyricScrollController::setUnit(double px)
{
    // Written as !(px > 0) so that NaN is refused along with zero and negative values, which keeps
    // m_unit positive.
    if (m_unit == px || !(px > 0))
        return;
    m_unit = px;
    emit viewHeightChanged();
}

int LyricScrollController::lineCount() const
{
    const LyricSrcEntity_c *text = m_text ? m_text() : nullptr;
    return text ? int(text->lrc.size()) : 0;
}

bool LyricScrollController::adaptAlignment() const { return m_viewHeight < 600 * m_unit; }

QCoro::Task<> LyricScrollController::listScrollToIndex(int index, bool continuous, std::function<void(int)> onStep,
                                                       int shift, std::optional<double> alignment,
                                                       std::optional<int> beforeIndex, bool isMust)
{
    const int n = lineCount();
    if (!attached() || n == 0 || !(isMust || m_autoScroll))
        co_return;
    // Counted only after the checks above, so a request that is turned down does not end a walk
    // under way.
    const quint64 mine = ++m_requests;
    index = std::min(index, n);
    const int distance = beforeIndex ? std::abs(index - *beforeIndex) : 0;
    if (continuous && beforeIndex && (distance == 2 || distance == 3)) {
        const int stepMs = scrollMs / distance;
        int at = *beforeIndex;
        const int direction = index > at ? 1 : -1;
        for (int k = 0; k < distance && m_requests == mine; ++k) {
            at += direction;
            if (onStep)
                onStep(at);
            co_await listScrollTo(at + shift, alignment, stepMs);
        }
        co_return;
    }
    co_await listScrollTo(index + shift, alignment, scrollMs);
}

QCoro::Task<> LyricScrollController::listScrollTo(int index, std::optional<double> alignment, int durationMs)
{
    if (!attached())
        co_return;
    request(index, alignment, durationMs);
    // No view reports back when its animation ends; the wait for the same duration stands in for
    // that.
    co_await m_clock->sleep(durationMs, this);
}

void LyricScrollController::request(int index, std::optional<double> alignment, int durationMs)
{
    // The number of lines itself is allowed as an index: it means the place past the last row.
    emit scrollRequested(std::clamp(index, 0, lineCount()), alignment.value_or(adaptAlignment() ? 0.6 : 0.45), durationMs);
}

void LyricScrollController::viewResized()
{
    if (attached() && m_autoScroll)
        emit placeRequested();
}

void LyricScrollController::placeAt(int index, std::optional<double> alignment)
{
    if (!attached())
        return;
    // A walk that is asleep finds the changed number when it wakes and takes no further step.
    ++m_requests;
    request(index, alignment, 0);
}

void LyricScrollController::pauseAutoScroll()
{
    // A running debounce timer swallows the call. With pauses at 0, 200 and 400 ms, the one at 200
    // is ignored, and the one at 400 restarts the 5 s, so scrolling resumes at 5400.
    if (m_debounceTimer)
        return;
    if (m_resumeTimer)
        m_clock->cancel(std::exchange(m_resumeTimer, 0));
    // The handle returns to 0 when the timer fires, because nonzero is read as "running"
    // throughout.
    m_debounceTimer = m_clock->start(pauseDebounceMs, this, [this] { m_debounceTimer = 0; });
    setAutoScroll(false);
    m_resumeTimer = m_clock->start(resumeAfterMs, this, [this] {
        m_resumeTimer = 0;
        setAutoScroll(true);
    });
}

void LyricScrollController::resumeAutoScroll()
{
    if (m_resumeTimer)
        m_clock->cancel(std::exchange(m_resumeTimer, 0));
    // The debounce ends too, so that a user's scroll right after this call is accepted at once.
    if (m_debounceTimer)
        m_clock->cancel(std::exchange(m_debounceTimer, 0));
    setAutoScroll(true);
}

void LyricScrollController::setAutoScroll(bool on)
{
    if (m_autoScroll == on)
        return;
    m_autoScroll = on;
    emit autoScrollChanged();
}
