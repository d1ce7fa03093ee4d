#pragma once

#include "LyricEntity.h"
#include "LyricLinesModel.h"
#include "LyricScrollController.h"
#include "SongEntity.h"

#include <QObject>
#include <QPointer>

class MyAudioPlayer_c;

// The sheet "调整歌词时间" of the lyric selection sheet (LyricOffsetSheet.qml): a per-song offset
// edited on a copy of the binding while a preview of the lyric follows the playing position.
//
//   offset     the binding's offset (0 without one); the step buttons add -1, -0.1, +0.1, +1 s
//              (no bounds) and store the sum; reset removes it. A change takes effect at the
//              next position change.
//   preview    the text's lines with a scroll controller of the sheet's own; the shown line
//              (showIndex) follows the position only while the sheet is open: for t = the
//              position's whole milliseconds / 1000, the line LyricStore::findItemByTime gives
//              for t and the offset; a new line in 0..n-1 scrolls there as the main lyric does
//              (continuous, shifted by one line without translations); -1 shows none. A
//              change of the preview's size puts the current line back there at once.
//   result     " 确定 " the edited binding; anything else none
class LyricOffsetSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(QString offsetCaption READ offsetCaption NOTIFY offsetChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY indexChanged)
    Q_PROPERTY(int showIndex READ showIndex NOTIFY indexChanged)
    Q_PROPERTY(bool hasLines READ hasLines CONSTANT)
    Q_PROPERTY(LyricLinesModel *lines READ lines CONSTANT)
    Q_PROPERTY(LyricScrollController *controller READ controller CONSTANT)

public:
    LyricOffsetSheet(LyricSrcEntity_c text, const SongLyricSrc_c &binding, bool hasTranslate, QObject *parent = nullptr,
                     MyTimerClock *clock = MyTimerClock::system());
    ~LyricOffsetSheet() override;

    // The sheet over the playing song (its own player subscription for as long as it is open);
    // the edited binding on " 确定 ", else none. Tests replace `opener`.
    static QCoro::Task<std::optional<SongLyricSrc_c>> showChangeItemOffset(LyricSrcEntity_c text, SongLyricSrc_c binding,
                                                                         bool hasTranslate);
    using Opener = std::function<QCoro::Task<>(LyricOffsetSheet *sheet)>;
    static Opener &opener();

    double offset() const { return m_binding.info.offset.value_or(0); }
    // "提前" above 0, "延后" below 0, "" at 0.
    QString offsetCaption() const;
    int currentIndex() const { return m_currentIndex; }
    int showIndex() const { return m_showIndex; }
    bool hasLines() const { return !m_text.lrc.isEmpty(); }
    LyricLinesModel *lines() const { return m_lines; }
    LyricScrollController *controller() const { return m_controller; }
    const SongLyricSrc_c &binding() const { return m_binding; }
    bool confirmed() const { return m_confirmed; }

    Q_INVOKABLE void step(double seconds);
    Q_INVOKABLE void reset();
    Q_INVOKABLE void confirm();
    // A position of the player, in milliseconds.
    void onPosition(qint64 positionMs);
    // Follows the player's position until the sheet goes.
    void follow(MyAudioPlayer_c *player);

signals:
    void offsetChanged();
    void indexChanged();

private:
    LyricSrcEntity_c m_text;
    SongLyricSrc_c m_binding;
    bool m_hasTranslate = false;
    bool m_confirmed = false;
    int m_currentIndex = 0;
    int m_showIndex = 0;
    LyricLinesModel *m_lines;
    LyricScrollController *m_controller;
};
