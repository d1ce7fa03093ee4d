#pragma once

#include "LyricEntity.h"
#include "MyHeldKeys.h"
#include "MyListCtrl.h"
#include "MyQmlTask.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>

// A line of the timing editor as QML reads it: {time (seconds, -1 untimed), timeText
// ("mm:ss.xx", "00:00.00" for a time not above 0), content}.
template <>
struct MyListItemTraits<LyricSrcItemEntity_c> {
    static QVariant item(const LyricSrcItemEntity_c &line);
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const LyricSrcItemEntity_c &, int) { return {}; }
};
using LyricSrcEditStore = MyListStore<LyricSrcItemEntity_c>;

// What the editor asks of the player; the program's player by default, tests put theirs in place.
struct LyricEditPlayer_c {
    std::function<qint64()> positionMs;
    std::function<qint64()> durationMs;   // 0: no song loaded
    std::function<bool()> isPlaying;
    std::function<void(qint64)> setCurrent;   // a seek (ignored unless playing or paused)
    std::function<void(qint64)> shiftCurrent; // a seek by a step (a negative target becomes 0)
    std::function<void()> resume;
    std::function<void()> playOrPause;
    static LyricEditPlayer_c program();
};

class LyricSrcEditListPage;

// The editable list of timed lines (LyricSrcEditList.qml's controller): rows of the record's lines,
// a tap in edit mode checks a row, the add action pastes LRC text after the highlighted line, the
// removal takes the ticked lines (last index first), the save commits the list into the record.
class LyricSrcEditList : public MyListWidgetCtrl<LyricSrcItemEntity_c> {
    Q_OBJECT

public:
    explicit LyricSrcEditList(LyricSrcEditListPage *page);

protected:
    CtrlBtn<std::function<void()>> onPositionTapFun() override;
    CtrlBtn<AsyncFn> onAddTapFun() override;
    TipFn onRemoveDoItemTipFun() override;
    CtrlBtn<RemoveFn> onRemoveDoFun() override;
    MenuFn onMenuTapFun() override;
    CtrlBtn<EditFn> onEditSaveFun() override;

private:
    LyricSrcEditListPage *m_page;
};

// The timing editor ("/lyric/srcEditList", LyricSrcEditListPage.qml): a lyric's lines timed one
// by one against whatever the player holds, corrected, extended from pasted LRC, uploaded and
// written as an ".lrc" file.
//
// The record. The route's argument is a LyricEntity_c (anything else: a new empty record, no text
// loaded). The page works on its own copy: the caller's record never sees unsaved lines, so after
// leaving without a successful save the caller's record still holds the stored text (or none),
// and the next opening shows what is stored. The page's result is `true` after a successful save
// (the upload answered true), nothing otherwise; the caller then reloads the record's text.
//
// The lines live in the list store (`list`); `record()` is the copy with the committed lines:
// the list outside edit mode, the list as edit mode found it while editing. Stamps, time and text
// changes count at once; lines added or removed in edit mode count once edit mode is saved.
//
// playIndex: the highlighted line, 0..count (count: past the last line). It is a property of
// its own, not the kit's selected mark, so a stamp is one dataChanged of its row.
//
// Keys (presses and auto-repeats; the first rule whose key is held wins; releases do nothing):
//   Return (the main key; keypad Enter is another key) insertTime · Space play from the
//   highlighted line · Up / Down move the highlight · Left / Right seek 5 s back / forward
//
// Stamping: with the highlight on a line and a song loaded (duration not 0) the line's time
// becomes the position in whole milliseconds ÷ 1000, the highlight moves down and the stamped
// line scrolls to the top. Stamps set no change flag.
//
// changed: set when the list's save runs with its change flag set; the "保存" button shows it.
class LyricSrcEditListPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant arguments READ argumentsValue WRITE setArguments NOTIFY recordChanged)
    Q_PROPERTY(QString name READ name NOTIFY recordChanged)
    Q_PROPERTY(LyricSrcEditList *list READ list CONSTANT)
    Q_PROPERTY(MyListBaseStore *store READ baseStore CONSTANT)
    Q_PROPERTY(int playIndex READ playIndex NOTIFY playIndexChanged)
    Q_PROPERTY(bool changed READ isChanged NOTIFY changedChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)

public:
    static constexpr quint32 accentColor = 0xFF66CCFF;
    static constexpr qint64 shiftStepMs = 5000;

    explicit LyricSrcEditListPage(QObject *parent = nullptr);
    ~LyricSrcEditListPage() override;

    QVariant argumentsValue() const { return m_arguments; }
    // Once: the record from the route's argument; then its text is loaded when it has none.
    void setArguments(const QVariant &arguments);
    // The record with the committed lines (see the class comment).
    LyricEntity_c record() const;
    QString name() const { return m_lyric.name; }
    LyricSrcEditList *list() { return &m_list; }
    LyricSrcEditStore *store() { return &m_store; }
    MyListBaseStore *baseStore() { return &m_store; }
    int playIndex() const { return m_playIndex; }
    bool isChanged() const { return m_changed; }
    bool downloading() const { return m_downloading; }
    // The editor's player (the program's by default).
    LyricEditPlayer_c player = LyricEditPlayer_c::program();

    // ---- keys
    Q_INVOKABLE bool keyPressed(int key, int modifiers, bool autoRepeat);
    Q_INVOKABLE void keyReleased(int key, int modifiers, bool autoRepeat);
    Q_INVOKABLE void clearKeys() { m_keys.clear(); }

    // ---- actions
    Q_INVOKABLE void insertTime();
    Q_INVOKABLE void shiftCurrent_add() { player.shiftCurrent(shiftStepMs); }
    Q_INVOKABLE void shiftCurrent_sub() { player.shiftCurrent(-shiftStepMs); }
    Q_INVOKABLE void playOrPause() { player.playOrPause(); }
    Q_INVOKABLE void setPlayIndex(int index);
    Q_INVOKABLE void playIndex_add();
    Q_INVOKABLE void playIndex_sub();
    // Plays from line i: seeks to its time (0 for a time not above 0) and resumes unless playing.
    Q_INVOKABLE void setCurrentToItem(int index);
    // A line's time from the time picker (whole milliseconds); no change flag.
    Q_INVOKABLE void setLineTimeMs(int index, qint64 ms);
    // The time picker's starting duration of line i: its time × 1000 cut to whole milliseconds.
    Q_INVOKABLE qint64 lineTimeMs(int index) const;
    // A row's text in edit mode: the text input page "修改歌词"; the confirmed text becomes the line.
    Q_INVOKABLE void editLineText(int index);
    QCoro::Task<> editLineTextTask(int index);
    // The empty list's "添加歌词内容": the add action, then (outside edit mode) the list's save.
    Q_INVOKABLE MyQmlTask addFromEmpty();
    // "保存": the list's save, the upload, then back with true.
    Q_INVOKABLE MyQmlTask save();
    // "下载": the committed lines as "<name>.lrc" in the program's lyric folder.
    Q_INVOKABLE MyQmlTask download();
    // "刷新": the stored text again.
    Q_INVOKABLE MyQmlTask reload();

    QCoro::Task<bool> saveTask();
    QCoro::Task<std::optional<QString>> downloadTask();
    QCoro::Task<bool> reloadTask();
    QCoro::Task<bool> addFromEmptyTask();
    // The add action of the list: asks for LRC text and inserts its lines after the highlight.
    QCoro::Task<bool> addLinesTask();
    // Inserts parsed lines at min(playIndex + 1, count); whether any were inserted.
    bool insertLines(const QString &lrcText);
    // The list's save hook: the list becomes the record's lines; isChange marks the page changed.
    bool commit(const QList<LyricSrcItemEntity_c> &lines, bool isChange);
    // Opening: the stored text when the record has none (shimmer and refresh state meanwhile).
    QCoro::Task<> loadIfNeeded();

    // ---- the time picker (LyricTimePickerSheet.qml)
    // The millisecond part of a duration: 0..999 (a negative duration's part counted up from -1 s).
    Q_INVOKABLE static int msPart(qint64 totalMs);
    // The wheels' hours, minutes and seconds with the millisecond part kept.
    Q_INVOKABLE static qint64 withWheels(qint64 wheelSeconds, qint64 totalMs);
    // "-100" / "+100": the millisecond part moves by 100, clamped to 0..999, never carrying.
    Q_INVOKABLE static qint64 msMinus100(qint64 totalMs);
    Q_INVOKABLE static qint64 msPlus100(qint64 totalMs);
    // The millisecond part replaced by n.
    Q_INVOKABLE static qint64 withMs(qint64 totalMs, int n);
    // The centre of the millisecond row: the text input page "修改毫秒" with the part filled in;
    // a text that is not an integer 0..999 shows "输入值有误" and keeps the page open. The
    // duration with the typed part, or nothing when the page was left.
    static QCoro::Task<std::optional<qint64>> askMsTask(qint64 totalMs);
    Q_INVOKABLE static MyQmlTask askMs(qint64 totalMs);
    // A typed millisecond text: an integer 0..999, or -1.
    Q_INVOKABLE static int parseMs(const QString &text);
    // The download's file name: the name without * ? : " < > | . / and \.
    static QString fileNameOf(const QString &name);

signals:
    void recordChanged();
    void playIndexChanged();
    void changedChanged();
    void downloadingChanged();
    // The menu's "键盘快捷键": the page shows the list of keys.
    void shortcutsRequested();

private:
    friend class LyricSrcEditList;
    void setIndex(int index);
    void setChanged();
    void scrollToIndex();

    QVariant m_arguments;
    bool m_argumentsSet = false;
    LyricEntity_c m_lyric;
    LyricSrcEditStore m_store;
    LyricSrcEditList m_list;
    int m_playIndex = 0;
    bool m_changed = false;
    bool m_downloading = false;
    MyHeldKeys m_keys;
};
