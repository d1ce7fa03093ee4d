#pragma once

#include "BiliEntity.h"
#include "MyLogger.h"
#include "MyQmlTask.h"
#include "MyTextHolder.h"
#include "SongBottomSheet.h"
#include "SongEntity.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class BiliPartPickCtrl;

// The plugin switches the source block reads once when the form starts.
struct SongFormSwitches_c {
    bool bili = false;
    bool musicCloud = false;
    bool webdav = false;
    // What `source` reads: PluginsStore's switches by default (all off without a plugin store).
    static SongFormSwitches_c current() { return source()(); }
    static std::function<SongFormSwitches_c()> &source();
};

// What the source block opens besides itself: the song pickers of the libraries and the part
// picker sheet. The program's open their sheets; tests put theirs in place.
struct SongFormPickers_c {
    // Single choice, the switch "导入选择的歌曲信息到新歌曲" shown over options.reDoLoadInfo.
    using SongPicker = std::function<QCoro::Task<std::optional<QList<SongEntity_c>>>(SongSelectOptions_c options)>;
    // One file of one connection: per chosen file its song (none for a file without one).
    using WebdavPicker = std::function<QCoro::Task<std::optional<QList<std::optional<SongEntity_c>>>>()>;
    // Shows the part picker over `pick` and completes when it closes (the result is the pick's).
    using PartSheet = std::function<QCoro::Task<>(BiliPartPickCtrl *pick)>;
    static SongPicker &local();        // SongBottomSheet::showSelectLocalSong
    static SongPicker &musicCloud();   // unset until the music cloud installs its picker: nothing chosen
    static WebdavPicker &webdav();     // WebdavBottomSheet::showSelectPopup with its defaults
    static PartSheet &partSheet();     // the sheet "选择bili歌曲"
};

// The one form of the add and edit song pages ("/playlist/addsong" "添加歌曲", "/playlist/editsong"
// "修改歌曲信息"): the working song, the texts of the name, artist, source value and part number
// inputs (holders the inputs share), and the index of the current audio source.
//
//   add    a new song (sid -1, type -1) with one empty source of kind Bili when the Bilibili plugin
//          is on, else Local; part "1"
//   edit   a deep copy of the song given (none: an empty song with one empty source of kind
//          Undefined); the caller's song is never touched. A first source whose plugin is off keeps
//          its kind: it shows with no kind label marked and is returned unchanged unless the user
//          picks a kind.
//
// The holders are copied into the song only by save(): name (1 to 1000 UTF-16 units), artist (0 to
// 1000), then every part number a Bili source holds (^[1-9]\d*$); the first failing check toasts
// and the page stays. Add then draws a sid and sets created_time = append_time = now (ms); edit
// sets lasted_time = now and keeps the sid.
//
// The source value and part number inputs write through to the current source on every change
// (a Bili source shown always carries the part number as its first addInfos item). Times and
// durations are milliseconds everywhere.
class SongFormCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY formChanged)
    Q_PROPERTY(MyTextHolder *nameHolder READ nameHolder CONSTANT)
    Q_PROPERTY(MyTextHolder *artistHolder READ artistHolder CONSTANT)
    Q_PROPERTY(MyTextHolder *srcHolder READ srcHolder CONSTANT)
    Q_PROPERTY(MyTextHolder *pindexHolder READ pindexHolder CONSTANT)
    Q_PROPERTY(QString coverSrc READ coverSrc NOTIFY formChanged)
    Q_PROPERTY(int srcIndex READ srcIndex NOTIFY formChanged)
    Q_PROPERTY(int srcCount READ srcCount NOTIFY formChanged)
    // The current source's kind (MySrcType_e; Undefined without one) and its tip.
    Q_PROPERTY(int srcKind READ srcKind NOTIFY formChanged)
    Q_PROPERTY(QString srcTip READ srcTip NOTIFY formChanged)
    // The kind labels offered: [{label, kind, marked}].
    Q_PROPERTY(QVariantList kindLabels READ kindLabels NOTIFY formChanged)
    // The value area's lines for WebDAV ("[id] path", file name) and local ("[空]" or path, name).
    Q_PROPERTY(QString valueLine READ valueLine NOTIFY formChanged)
    Q_PROPERTY(QString valueFileName READ valueFileName NOTIFY formChanged)
    // The rows of "音源管理": [{value, typeWord, tag, linked, current}].
    Q_PROPERTY(QVariantList sources READ sources NOTIFY formChanged)

public:
    explicit SongFormCtrl(QObject *parent = nullptr);

    static const MyLogger &mylog();

    // The add page's start, or the edit page's over the route argument.
    Q_INVOKABLE void startAdd();
    Q_INVOKABLE void startEdit(const QVariant &argument);

    bool isEdit() const { return m_isEdit; }
    const SongEntity_c &song() const { return m_song; }
    MyTextHolder *nameHolder() const { return m_name; }
    MyTextHolder *artistHolder() const { return m_artist; }
    MyTextHolder *srcHolder() const { return m_src; }
    MyTextHolder *pindexHolder() const { return m_pindex; }
    QString coverSrc() const;
    int srcIndex() const { return m_srcIndex; }
    int srcCount() const { return int(m_song.audio.size()); }
    int srcKind() const;
    QString srcTip() const;
    QVariantList kindLabels() const;
    QString valueLine() const;
    QString valueFileName() const;
    QVariantList sources() const;

    // The switches the labels follow, read when the form starts (tests set theirs before).
    SongFormSwitches_c switches;

    // The button: the finished song as the page's result, or nothing (a toast said why).
    Q_INVOKABLE QVariant save();
    std::optional<SongEntity_c> saveDo();

    // A picked picture becomes the cover (its plain reference).
    Q_INVOKABLE void setCover(const QString &src);
    // A kind label: the current source's kind (its value stays).
    Q_INVOKABLE void setSrcKind(int kind);
    // The value of the current source and the value input's text.
    void set_song_src(const QString &value);

    // ---- the Bilibili lookup and part picker (SongFormBili.cpp)
    // "导入" or Enter in the Bili input. Of two lookups in flight only the later one writes.
    Q_INVOKABLE MyQmlTask lookup() { return onleadBvidTap(); }
    QCoro::Task<> onleadBvidTap();
    // " 选择 " of the part row.
    Q_INVOKABLE MyQmlTask choosePart() { return showPartPicker(); }
    QCoro::Task<> showPartPicker();

    // ---- the pickers of the value area
    Q_INVOKABLE MyQmlTask pickLocal() { return pickSong(MySrcType_e::Local); }
    Q_INVOKABLE MyQmlTask pickCloud() { return pickSong(MySrcType_e::MyId); }
    Q_INVOKABLE MyQmlTask pickWebdav() { return pickWebdavTask(); }
    QCoro::Task<> pickSong(MySrcType_e kind);
    QCoro::Task<> pickWebdavTask();

    // ---- "音源管理"
    // A tap on a row: that source becomes the current one.
    Q_INVOKABLE void selectSource(int index);
    // Appends an empty source of kind Bili (whatever the switches).
    Q_INVOKABLE void addSource();
    // Removes the sources at `indices` unless that would leave none ("至少需要保留1个"); true when
    // removed. The current index moves to the last one when it is past the end.
    Q_INVOKABLE bool removeSources(QList<int> indices);
    // The confirmation's line of a source: its type word, a space, its value or "[空]".
    Q_INVOKABLE QString removeTip(int index) const;
    // A reorder: the source at `from` moves to `to`; the current index keeps its number.
    Q_INVOKABLE void moveSource(int from, int to);

    // The tip line of a kind; the text of a part number check.
    static QString tipOf(MySrcType_e kind);
    static bool partNumberOk(const QString &text);

signals:
    void formChanged();

private:
    SongAudioSrc_c *current();
    const SongAudioSrc_c *current() const;
    // Reads the current source back into the value and part holders (after an index or list
    // change) and writes the part number into a Bili source.
    void refreshCurrent();
    void writePartNumber();
    // Loads a record into the form (the holders from it).
    void loadSong(SongEntity_c song, bool isEdit);
    // A fetched video or audio written into the form.
    void applyVideo(const BiliVideoInfoEntity_c &video);
    void applyAudio(const BiliAudioInfoEntity_c &audio);

    SongEntity_c m_song;
    bool m_isEdit = false;
    int m_srcIndex = 0;
    MyTextHolder *m_name;
    MyTextHolder *m_artist;
    MyTextHolder *m_src;
    MyTextHolder *m_pindex;
    bool m_writing = false;     // the holders are being set from the record
    quint64 m_lookupGen = 0;    // the latest lookup's number
};
