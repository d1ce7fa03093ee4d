#pragma once

// The lyric area: this store; the lyric service, the local lyric library, the lyric lines with
// their scrolling and the floating lyric in src/store/lyric/; the lyric pages, sheets and forms in
// src/pages/lyric/; the views in qml/components/lyric/ and qml/pages/lyric/.

#include "LyricEntity.h"
#include "LyricLinesModel.h"
#include "LyricScrollController.h"
#include "MyLogger.h"
#include "MyStore.h"
#include "SongEntity.h"

#include <QHash>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class LyricLocalLibrary;
class LyricService;
class MyAudioPlayer_c;

// What a lookup for a song found: all empty when it found nothing. type is 101 (a local file)
// or 200 (the service) or empty (the song's tags or a side-car file); lyricSrc is the binding
// that gave the text (a Local binding keeps its offset), empty for tags and side-cars.
struct LyricLookup_c {
    std::optional<qint64> lrcid;
    std::optional<LyricSrcEntity_c> src;
    std::optional<qint64> type;
    std::optional<LyricSrcInfo_c> src_info;
    std::optional<SongLyricSrc_c> lyricSrc;
};

// The named options of set_slrc_bySrc.
struct LyricSetSrcOpt {
    std::optional<qint64> lrcid;
    std::optional<SongLyricSrc_c> lyricSrc;
    std::optional<LyricSrcInfo_c> src_info;
    qint64 type = LyricEntity_c::typeService;
};

// The lyric store: the playing song's lyric found, made current and followed along the playing
// position; the lyric requests of the service with their caches (LyricService, `service()`); the
// local ".lrc" files (LyricLocalLibrary, `local()`).
//
// State
//   slrc            the current lyric (a LyricEntity_c whose `src` is the text shown), or none
//   lyricSrc        the current binding (kind MyId: a lyric id; Local: a file path), or none;
//                   its offset is the song's own offset
//   slrcIndex       the line of the playing position, -1 before the first
//   slrcShowIndex   the line the views highlight; it walks through the lines between during a
//                   stepped scroll. Its changes, and only they, emit slrcShowIndexChanged (the
//                   update key "SlrcShowIndex"); every other change is `updated`
//   offSetTime      the global offset in seconds, within ±700; a positive offset shows lines
//                   earlier: a line is current once position + offSetTime + the song's offset
//                   reaches its time
//   lrcSrcMap       texts fetched by lyric id during this run; songLrcMap the lyric the user
//                   picked for a song (by sid) during this run. Both only grow.
//
// Settings rows (values as text):
//   1110000  JSON list of the signed-in user's lyric ids      1110005  the uid that wrote 1110000
//   1110003  JSON list of the signed-in user's lyric records  1110006  the uid that wrote 1110003
//   1110001  "true"/"false": the floating lyric switched on (read by MyBarrageOverlay; never shows)
//   1110002  JSON of the local lyric scan configuration
//   1110004  the global offset ("1.5", "-700.0", "0.0")
//   1110010  "true"/"false": enableAutoGetLyric (default true)
//
// A song change (lookupSongLyric, started by the play queue once a source of the song opened):
// the song's binding (Local: that file; else a lyric id, the one picked in this run first), then
// the tags of the played file and its side-car ".lrc" by the kinds of the played and the song's
// source, and, failing those, the service's recommendation unless automatic matching is off or
// the song's name marks it an instrumental ("纯音乐", "伴奏", "nstrumental") or no service address is
// set (MyUrl_e::isServiceSet); else no lyric. Only
// a lookup whose song is still the play queue's current song when it ends changes the lyric.
//
// Following: every position change of the player (ticks) finds the line of position + offsets
// (the first line whose time is above it, less one; untimed lines are passed over, so a
// translation right after its line is found), moves slrcIndex there and asks the scroll
// controller to bring it into view (lyricScrollController: line by line for jumps of 2 or 3).
// When a shown view's size changes, the line is put back there at once (placeRequested).
//
// Reading files and tags runs on workers; nothing here waits on the GUI thread.
class LyricStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool hasLyric READ hasLyric NOTIFY updated)
    Q_PROPERTY(qint64 lrcid READ lrcid NOTIFY updated)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY updated)
    Q_PROPERTY(int slrcIndex READ slrcIndex NOTIFY slrcShowIndexChanged)
    Q_PROPERTY(int slrcShowIndex READ slrcShowIndex NOTIFY slrcShowIndexChanged)
    Q_PROPERTY(QString currentLine READ currentLine NOTIFY slrcShowIndexChanged)
    Q_PROPERTY(bool slrcHasTranslate READ slrcHasTranslate NOTIFY updated)
    Q_PROPERTY(double offSetTime READ offSetTime NOTIFY updated)
    Q_PROPERTY(double songOffset READ songOffset NOTIFY updated)
    Q_PROPERTY(bool enableAutoGetLyric READ enableAutoGetLyric NOTIFY updated)
    Q_PROPERTY(LyricLinesModel *lines READ linesModel CONSTANT)
    Q_PROPERTY(LyricScrollController *lyricScrollController READ lyricScrollController CONSTANT)
    // The theme store's scroll lyric style as the lyric views read it: fontSize, selectFontSize
    // (text units), fontColor, selectFontColor (colours, or null for the theme's),
    // itemLinePadding (design units), isBlod, isBlodSelect, textAlign (1 start, 2 centre, 3 end).
    Q_PROPERTY(QVariantMap scrollStyle READ scrollStyle NOTIFY scrollStyleChanged)

public:
    explicit LyricStore(QObject *parent = nullptr, MyTimerClock *clock = MyTimerClock::system());
    ~LyricStore() override;

    static LyricStore *to();
    static const MyLogger &mylog();   // "LyricStore"

    static constexpr qint64 kIdMyLrcids = 1110000;
    static constexpr qint64 kIdBarrageShow = 1110001;
    static constexpr qint64 kIdLocalLyricConfig = 1110002;
    static constexpr qint64 kIdMyLyrics = 1110003;
    static constexpr qint64 kIdOffSetTime = 1110004;
    static constexpr qint64 kIdMyLrcidsOwner = 1110005;
    static constexpr qint64 kIdMyLyricsOwner = 1110006;
    static constexpr qint64 kIdEnableAutoGetLyric = 1110010;
    static constexpr double offSetTimeLimit = 700;
    // The largest lyric file read, on this machine or on a WebDAV share.
    static constexpr qint64 lrcFileLimit = 1 << 20;
    // The height of one line of the scrolling view, in design units.
    static constexpr double lrcListItemHeight = 150;

    // Limits of a lyric made by a user (the lyric forms).
    static inline const QString reg_lyric_name = QStringLiteral("^[\\w\\W]{1,1000}$");
    static inline const QString reg_lyric_artist = QStringLiteral("^[\\w\\W]{0,100}$");
    static inline const QString reg_lyric_depict = QStringLiteral("^[\\w\\W]{0,255}$");

    // Restores rows 1110002, 1110004 and 1110010 (one read).
    QCoro::Task<> initDo() override;
    // Follows the player's position from now on (the audio store's player, when there is one).
    void onInit() override;
    void onClose() override;
    // Follows this player's position (onInit does it with the audio store's).
    void followPlayer(MyAudioPlayer_c *player);

    LyricService *service() const { return m_service; }
    LyricLocalLibrary *local() const { return m_local; }

    // --- state --------------------------------------------------------------------------------
    const std::optional<LyricEntity_c> &slrc() const { return m_slrc; }
    const std::optional<SongLyricSrc_c> &lyricSrc() const { return m_lyricSrc; }
    // A page's choice of binding (the lyric selection sheet); the text shown stays.
    void setLyricSrc(std::optional<SongLyricSrc_c> binding);
    bool hasLyric() const { return m_slrc.has_value(); }
    qint64 lrcid() const { return m_slrc ? m_slrc->lrcid : -1; }
    int lineCount() const { return m_slrc ? int(m_slrc->src.lrc.size()) : 0; }
    int slrcIndex() const { return m_slrcIndex; }
    int slrcShowIndex() const { return m_slrcShowIndex; }
    int slrcShowBarrageIndex() const { return m_slrcShowBarrageIndex; }
    // The text of slrcIndex's line as a view lays it out (LyricLinesModel::shownText); "" before
    // the first line or without a lyric.
    QString currentLine() const;
    bool slrcHasTranslate() const { return m_slrcHasTranslate; }
    double offSetTime() const { return m_offSetTime; }
    // The current binding's offset, 0 without one.
    double songOffset() const;
    bool enableAutoGetLyric() const { return m_enableAutoGetLyric; }
    LyricLinesModel *linesModel() const { return m_lines; }
    LyricScrollController *lyricScrollController() const { return m_scroll; }
    QVariantMap scrollStyle() const;
    // A tap on a line: the player seeks there (MyAudioPlayer_c::setCurrent).
    Q_INVOKABLE void seekMs(qint64 positionMs);
    const QHash<qint64, LyricSrcEntity_c> &lrcSrcMap() const { return m_lrcSrcMap; }
    static QHash<qint64, qint64> &songLrcMap();

    // Null flips the switch; notifies and writes row 1110010.
    void setEnableAutoGetLyric(std::optional<bool> value = std::nullopt);
    Q_INVOKABLE void toggleEnableAutoGetLyric() { setEnableAutoGetLyric(); }

    // --- finding and binding ------------------------------------------------------------------
    // The lookup of a song (see the class comment): `audio` the song's source being played,
    // `played` what the player opened for it (the same, or a cached copy).
    QCoro::Task<LyricLookup_c> load_lyric_src_fromSong(SongEntity_c song, SongAudioSrc_c audio, SongAudioSrc_c played);
    // The text of a record by its type: 101 its file (src_info's src_position), 110 a WebDAV
    // side-car (src_info's src_position, through webdavRead), 200 the service (doErrTip: show its
    // failures); none for anything else or on failure. An empty file gives an empty text.
    QCoro::Task<std::optional<LyricSrcEntity_c>> load_lyric_src(LyricEntity_c record, bool doErrTip = true);
    // The lyric in the tags of a local audio file (read on a worker).
    QCoro::Task<std::optional<LyricSrcEntity_c>> load_lyric_builtIn(QString path);
    // The side-car ".lrc" of a source: the file beside a local file (or a cached copy) with its
    // extension changed to ".lrc"; for a WebDAV source the same on the share. None for links,
    // ids and Bilibili, and for a value whose file name has no extension.
    QCoro::Task<std::optional<LyricSrcEntity_c>> load_lyric_builtOut(SongAudioSrc_c source);
    // The text of a binding whose value is a lyric id, through lrcSrcMap (doReLoad: fetched again).
    QCoro::Task<std::optional<LyricSrcEntity_c>> get_lrcSrc(SongLyricSrc_c binding, bool doReLoad = false);
    // Makes a binding's lyric current (a Local binding: that file; else its lyric id's text), or
    // with none, or when no text comes, clears the current lyric. Whether a lyric is current.
    QCoro::Task<bool> set_slrc(std::optional<SongLyricSrc_c> binding, bool doReLoad = false);
    // Makes a text already in memory current. The binding: the given one; else for type -1 or
    // 200 a MyId binding of the lyric id ("" without one), for 101 a Local binding of
    // src_info's path; a text of any other type (a song's tags or side-car) has no binding.
    void set_slrc_bySrc(LyricSrcEntity_c src, LyricSetSrcOpt opt = {});
    // The song change of the play queue (see the class comment). isCurrent: whether the song is
    // still the play queue's current song.
    virtual QCoro::Task<> lookupSongLyric(SongEntity_c song, SongAudioSrc_c source, SongAudioSrc_c playable,
                                          std::function<bool()> isCurrent);
    // Reads the current binding's lyric again (set_slrc with doReLoad); false when there is none
    // or the read failed (the shown lyric stays).
    virtual QCoro::Task<bool> reloadCurrent();
    // Whether a song's name marks it an instrumental: it holds "纯音乐", "伴奏" or "nstrumental".
    static bool isInstrumentalName(const QString &name);

    // The lyric a download writes beside a song: the song's lyric as LRC text with its lines
    // moved by the song's own offset (its binding's, so that the file plays as the song did);
    // nothing when the song has none.
    QCoro::Task<std::optional<QString>> lyricLrcText(SongEntity_c song, SongAudioSrc_c source);
    // Writes the text as LRC into the download folder's `appendDirPath` ("/lyric/"), the name
    // given ".lrc" unless it ends so; the file, or nothing after the toast
    // "歌词下载失败，可能该歌词名称不合法或没有文件写入权限".
    QCoro::Task<std::optional<QString>> saveLyricToFile(LyricSrcEntity_c src, QString name,
                                                        QString appendDirPath = QStringLiteral("/lyric/"));

    // Reads a WebDAV side-car (the source's connection and path) as bytes; none on any failure.
    // Set by the WebDAV store at start-up (WebdavStore::readSideCar); unset, side-cars give none.
    using WebdavRead = std::function<QCoro::Task<std::optional<QByteArray>>(WebdavSrc_c source)>;
    static inline WebdavRead webdavRead;

    // --- following the playing position -------------------------------------------------------
    // One tick: position in seconds.
    void set_slrcIndex_byTime(double seconds);
    // The line of a position: from startIndex (0 when absent or negative), the last line before
    // the first whose time is above seconds + offset (untimed lines are passed over); the last
    // index when none is; -1 when seconds + offset is 0 or less. The walk of the lines in order.
    static int findItemByTime(const QList<LyricSrcItemEntity_c> &lines, double seconds, double offset,
                              std::optional<int> startIndex = std::nullopt);
    // Moves the current line to `index` and scrolls there (from the line before, stepping); with
    // none scrolls again to the current line.
    QCoro::Task<> set_slrcIndex_byIndex(std::optional<int> index);
    // The views' scrolls to the current line: auto-scroll on and scroll (the "focus" button, a
    // view just shown); a scroll again; a scroll even while auto-scroll is off, then auto-scroll
    // on (the short lyric block just shown).
    Q_INVOKABLE void scrollToCurrent();
    Q_INVOKABLE void scrollAgain();
    Q_INVOKABLE void scrollToCurrentMust();
    void set_slrcIndex(int index);
    void set_slrcShowIndex(int index);
    // Whether a text carries translations: its two middle lines (at n/2 and (n-1)/2, a ≤ b by
    // time) have a = -1 and b ≥ 0, or a = b.
    static bool flush_slrcHasTranslate(const LyricSrcEntity_c &src);
    QCoro::Task<> listScrollToIndex(int index, std::optional<double> alignment = std::nullopt,
                                    std::optional<int> beforeIndex = std::nullopt, bool continuous = false,
                                    bool isMust = false, int shiftIndex = 0);
    // Null means 0; rounded to whole thousandths and kept to ±700; notifies and writes row
    // 1110004.
    void setOffSetTime(std::optional<double> seconds);
    Q_INVOKABLE void setOffSetTime(double seconds) { setOffSetTime(std::optional<double>(seconds)); }
    // The floating lyric's line; it shows nothing in this program, so only the index is kept.
    void set_barrageSelectID(qint64 id);
    void set_slrcShowBarrageIndex(int index);

    // --- the service (LyricService) -----------------------------------------------------------
    const QList<LyricEntity_c> &lrcs_my() const;
    // The service's lyrics matching a text (a number is also taken as a lyric id); none on failure.
    QCoro::Task<std::optional<QList<LyricEntity_c>>> load_search(QString text);
    // After a sign-in (at app start: the cached list only, then the service's unless the program
    // starts offline); after a sign-out: the user's list emptied.
    QCoro::Task<> signIn_todo(bool isInitApp = false);
    void signOut_todo();

signals:
    void slrcShowIndexChanged();
    void scrollStyleChanged();

private:
    // Makes a record current with its binding; the lines are followed from -1.
    void makeCurrent(std::optional<LyricEntity_c> record, std::optional<SongLyricSrc_c> binding);
    // The line of the walk from the first line, for a position + offsets (see findItemByTime).
    int lineAt(double position) const;
    // Reads and decodes a file on a worker, then reads it as LRC: an empty file gives an empty
    // text; a missing, unreadable or undecodable one none, and so does anything but a regular
    // file (never opened) and a file over lrcFileLimit.
    static QCoro::Task<std::optional<LyricSrcEntity_c>> readLrcFile(QString path);
    double overlayOffset() const;
    void writeSetting(qint64 id, QString value);
    // Where the views scroll line i: row i + scrollShift() (without translations, the next row)
    // at scrollAlignment() (none: the controller's default).
    int scrollShift() const { return m_slrcHasTranslate ? 0 : 1; }
    std::optional<double> scrollAlignment() const;
    // The current line (the first before any) back in place at once, in views whose size changed.
    void placeCurrent();

    LyricScrollController *m_scroll;
    LyricLinesModel *m_lines;
    LyricService *m_service;
    LyricLocalLibrary *m_local;
    std::optional<LyricEntity_c> m_slrc;
    std::optional<SongLyricSrc_c> m_lyricSrc;
    // The running maximum of the current lines' times: the walk from the first line stops at
    // the first line above a position, which is the first place this rises above it.
    std::vector<double> m_timeCeiling;
    int m_slrcIndex = -1;
    int m_slrcShowIndex = -1;
    int m_slrcShowBarrageIndex = -1;
    bool m_slrcHasTranslate = false;
    double m_offSetTime = 0;
    bool m_enableAutoGetLyric = true;
    QHash<qint64, LyricSrcEntity_c> m_lrcSrcMap;
    QMetaObject::Connection m_position;
    QVariantMap m_scrollStyle;
};
