#pragma once

#include "LyricEntity.h"
#include "MyTimerClock.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

// The automatic scrolling of one lyric list: where the list should stand, decided here, carried
// out by the views that show the list.
//
// The seam to the views (as MyListScrollCtrl's): each view attaches itself while it is shown
// (setViewAttached; the controller is `attached` while any view is), writes its height in pixels on every layout (`viewHeight`, with the pixels of one
// design unit, `unit`) and carries out
// scrollRequested(index, alignment, ms): the top of row `index` at alignment × its height from
// its top, animated over ms (0: at once); for index == the number of lines, the last row's
// bottom goes where a row past the end would have its top. Requests made while no view is
// attached go nowhere.
//
// Auto-scroll is on at start. A user's scroll (pauseAutoScroll, accepted at most every 300 ms)
// turns it off for 5 s after the last accepted pause; resumeAutoScroll turns it on at once. A
// scroll request of the store scrolls only while auto-scroll is on (or when it must).
//
// A scroll to a line 2 or 3 lines away from the line before walks there line by line (300 ms
// shared out), each step reported to the step callback (the highlighted line passes through);
// a newer request ends an older request's walk at its next step. Any other distance scrolls
// once in 300 ms.
//
// A change of a shown view's size (viewResized) lays its rows out anew, and the line it was
// scrolled to moves. While auto-scroll is on, the controller then asks its owner to put its line
// back (placeRequested); the owner answers with placeAt, a scroll at once that ends a walk.
//
// Time comes from a MyTimerClock (real time unless a test gives its own).
class LyricScrollController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool attached READ attached NOTIFY attachedChanged)
    Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY viewHeightChanged)
    Q_PROPERTY(double unit READ unit WRITE setUnit NOTIFY viewHeightChanged)
    Q_PROPERTY(bool autoScroll READ autoScroll NOTIFY autoScrollChanged)

public:
    // The text whose lines are scrolled: the store's current lyric, or a sheet's own text; none
    // without one.
    using TextGetter = std::function<const LyricSrcEntity_c *()>;

    explicit LyricScrollController(TextGetter text, QObject *parent = nullptr, MyTimerClock *clock = MyTimerClock::system());

    bool attached() const { return !m_views.isEmpty(); }
    // A view shown (on) or gone or hidden (off). Several views may be attached at once (a page
    // opening over another); each carries out the requests.
    Q_INVOKABLE void setViewAttached(QObject *view, bool on);
    // setViewAttached for the controller's own user (tests, a view-less caller).
    void setAttached(bool on) { setViewAttached(this, on); }
    double viewHeight() const { return m_viewHeight; }
    void setViewHeight(double px);
    double unit() const { return m_unit; }
    void setUnit(double px);
    bool autoScroll() const { return m_autoScroll; }
    MyTimerClock *clock() const { return m_clock; }

    // Scrolls to line `index` (+ shift) as the class comment says; steps go to `onStep`.
    QCoro::Task<> listScrollToIndex(int index, bool continuous, std::function<void(int)> onStep, int shift,
                                    std::optional<double> alignment = std::nullopt,
                                    std::optional<int> beforeIndex = std::nullopt, bool isMust = false);
    // One scroll: the index kept to 0..number of lines; without an alignment 0.6 for a small
    // view (adaptAlignment), else 0.45. Completes after the duration.
    QCoro::Task<> listScrollTo(int index, std::optional<double> alignment, int durationMs);
    // Whether the view is small: below 600 design units.
    bool adaptAlignment() const;
    Q_INVOKABLE void pauseAutoScroll();
    Q_INVOKABLE void resumeAutoScroll();
    // A shown view's size changed (called once its rows are laid out anew).
    Q_INVOKABLE void viewResized();
    // One scroll at once to row `index` (kept to 0..number of lines) at `alignment` (as
    // listScrollTo's); a walk under way ends.
    void placeAt(int index, std::optional<double> alignment);

signals:
    void attachedChanged();
    void viewHeightChanged();
    void autoScrollChanged();
    void scrollRequested(int index, double alignment, int durationMs);
    // The owner puts its line back in place (placeAt).
    void placeRequested();

private:
    void setAutoScroll(bool on);
    // Emits scrollRequested: the index kept to 0..number of lines, the alignment or the default.
    void request(int index, std::optional<double> alignment, int durationMs);
    int lineCount() const;

    TextGetter m_text;
    MyTimerClock *m_clock;
    QSet<QObject *> m_views;
    double m_viewHeight = 0;
    double m_unit = 1;
    quint64 m_resumeTimer = 0;
    quint64 m_debounceTimer = 0;
    bool m_autoScroll = true;
    quint64 m_requests = 0;
};
