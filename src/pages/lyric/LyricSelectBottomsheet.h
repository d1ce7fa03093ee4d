#pragma once

#include "LyricLocalList.h"
#include "SongEntity.h"

#include <QObject>
#include <QPointer>

#include <memory>

// The lyric selection sheet "选择歌词" (LyricSelectSheet.qml): which lyric one song is bound to —
// a search of the service, one of the user's own lyrics, or a local ".lrc" file. It only
// chooses: the caller's confirm callback stores the choice and closes the sheet.
//
//   chosen     from the binding at opening: lrcid = its value as a number (-1 otherwise), type 200;
//              a Local (or LocalCache) binding gives type 101 with the value as the file's path
//   keyword    the search text given, cut to its first 45 characters when longer than 50; a
//              non-empty one is searched 500 ms after opening
//   tabs       Local (0, the local list without its upload entry), Mine (1), Search (2, the
//              initial one); each list built at its first showing and kept
//   tap        the chosen record tapped again (same lrcid, and both or neither a local file —
//              local ids share the service's number space) clears the choice; another record
//              becomes the choice with a new binding by its type (101 Local with its path, 200
//              and -1 MyId with its lrcid, others Undefined); a new binding has no offset
//   offset     loads the chosen text when needed, then the offset sheet; its answer replaces the
//              binding
//   marked     Local: type 101 and the same path; Mine and Search: the same type and lrcid
class LyricSelectBottomsheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(int showType READ showType WRITE setShowType NOTIFY showTypeChanged)
    Q_PROPERTY(QString keyword READ keyword WRITE setKeyword NOTIFY keywordChanged)
    Q_PROPERTY(bool hasChoice READ hasChoice NOTIFY chosenChanged)
    Q_PROPERTY(QString chosenText READ chosenText NOTIFY chosenChanged)
    Q_PROPERTY(QString offsetText READ offsetText NOTIFY chosenChanged)
    Q_PROPERTY(bool offsetBusy READ offsetBusy NOTIFY offsetBusyChanged)
    Q_PROPERTY(LyricLocalList *localList READ localList CONSTANT)
    // Built when first read, then kept.
    Q_PROPERTY(LyricCtrlList *mineList READ mineList CONSTANT)
    Q_PROPERTY(LyricCtrlList *searchList READ searchList CONSTANT)

public:
    using Confirm = std::function<void(LyricEntity_c chosen, SongLyricSrc_c binding)>;

    static constexpr int showLocal = 0;
    static constexpr int showMine = 1;
    static constexpr int showSearch = 2;

    LyricSelectBottomsheet(SongLyricSrc_c binding, Confirm onConfirm, QString keyword, QObject *parent = nullptr);
    ~LyricSelectBottomsheet() override;

    // Opens the sheet; completes when it closes. Tests replace `opener`.
    static QCoro::Task<> showSelectLyric(SongLyricSrc_c binding, Confirm onConfirm, QString keyword);
    using Opener = std::function<QCoro::Task<>(LyricSelectBottomsheet *sheet)>;
    static Opener &opener();

    // The lyric tab's confirm ("选择临时歌词"): the binding becomes the lyric store's current one;
    // a local file chosen shows at once, a lyric of the service (lrcid 0 or more) too, each while
    // the song `sid` still plays (`stillPlaying`); only a lyric of the service (type -1 or 200)
    // is remembered for the song in songLrcMap (a local file's id there would make the next
    // lookup ask the service for it).
    static QCoro::Task<> applyTemporaryChoice(LyricEntity_c chosen, SongLyricSrc_c binding, qint64 sid,
                                              std::function<bool()> stillPlaying);
    // The lyric tab's "选择临时歌词" for the playing song.
    static QCoro::Task<> chooseTemporary();

    // The record the sheet starts from for a binding.
    static LyricEntity_c initialRecord(const SongLyricSrc_c &binding);
    // The keyword of a search text: its first 45 characters when it is longer than 50.
    static QString keywordOf(const QString &text);
    // The binding a chosen record gives.
    static SongLyricSrc_c bindingOf(const LyricEntity_c &record);

    int showType() const { return m_showType; }
    void setShowType(int type);
    QString keyword() const { return m_keyword; }
    void setKeyword(const QString &text);
    const LyricEntity_c &chosen() const { return m_chosen; }
    const SongLyricSrc_c &binding() const { return m_binding; }
    bool hasChoice() const { return m_chosen.lrcid >= 1; }
    // "[空]" without a choice; else its name, or its lrcid when the name is empty.
    QString chosenText() const;
    // The binding's offset with one decimal, "0.0" without one.
    QString offsetText() const;
    bool offsetBusy() const { return m_offsetBusy; }
    const std::optional<QList<LyricEntity_c>> &results() const { return m_results; }

    LyricLocalList *localList() const { return m_localList.get(); }
    // Built at their first showing.
    LyricCtrlList *mineList();
    LyricCtrlList *searchList();

    // fun_onItemTap.
    void itemTap(const LyricEntity_c &item);
    // The chosen block's "subtract" button.
    Q_INVOKABLE void clearChoice();
    // The search button and Enter, on the current tab.
    QCoro::Task<> loadSearchDo();
    Q_INVOKABLE void loadSearch();
    QCoro::Task<> offsetTapDo();
    Q_INVOKABLE MyQmlTask offsetTap() { return offsetTapDo(); }
    // " 确定 ": the confirm callback with the choice (it closes the sheet).
    Q_INVOKABLE void confirm();
    // Whether the list of a tab marks a record.
    bool marks(int tab, const LyricEntity_c &item) const;

signals:
    void showTypeChanged();
    void keywordChanged();
    void chosenChanged();
    void offsetBusyChanged();

private:
    LyricCtrlListOptions_c optionsFor(int tab);
    void redraw();

    int m_showType = showSearch;
    QString m_keyword;
    LyricEntity_c m_chosen;
    SongLyricSrc_c m_binding;
    Confirm m_onConfirm;
    bool m_offsetBusy = false;
    std::optional<QList<LyricEntity_c>> m_results;
    std::unique_ptr<LyricListStore> m_localStore, m_mineStore, m_searchStore;
    std::unique_ptr<LyricLocalList> m_localList;
    std::unique_ptr<LyricCtrlList> m_mineList, m_searchList;
};
