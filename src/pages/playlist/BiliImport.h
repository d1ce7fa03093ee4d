#pragma once

#include "BiliListItems.h"
#include "MyListCtrl.h"
#include "MyLogger.h"
#include "MyQmlTask.h"
#include "MySongListItem.h"
#include "MyTextHolder.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// What the import flows share; the songs they make are BiliImportSong_c's (BiliEntity.h).
struct BiliImport_c {
    static const MyLogger &mylog();
    // Puts the target into edit mode when it is not, inserts the songs one by one at its front in
    // the order given (with dedup a song whose sources the list, earlier inserts included, already
    // holds is skipped), marks it changed and jumps to its first row. The growth.
    static qsizetype insertEach(MySongListStore *target, const QList<SongEntity_c> &songs, bool dedup);
    // "[忽略失效|去重]成功添加n首歌曲" and its shorter forms; `unit` the word after the count.
    static QString toastText(qsizetype added, bool ignoreInvalid, bool dedup, const QString &unit = QStringLiteral("首歌曲"));
};

// A kit list of video entries with check boxes (BiliImportVideoList.qml draws it) over its own
// store; a row tap in edit mode ticks it (the kit's), otherwise goes to `onTap` with the row's
// index; rows are not dragged.
class BiliImportListCtrl : public MyListWidgetCtrl<BiliVideoInfoEntity_c> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by an import sheet")
public:
    explicit BiliImportListCtrl(BiliVideoListStore *store, bool check = true, std::function<void(int)> onTap = {},
                                QObject *parent = nullptr);
};

// The sheet "导入bili视频合集": an AV or BV id looked up, the video's parts and season listed and
// ticked, the ticked rows imported (from the last ticked to the first) into the target list.
class BiliVideosImportCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the add-music sheet")
    Q_PROPERTY(MyTextHolder *input READ input CONSTANT)
    Q_PROPERTY(QObject *list READ listObject CONSTANT)
    Q_PROPERTY(bool dedup READ dedup WRITE setDedup NOTIFY changed)

public:
    explicit BiliVideosImportCtrl(MySongListStore *target, QObject *parent = nullptr);

    MyTextHolder *input() const { return m_input; }
    QObject *listObject() const { return m_list; }
    BiliVideoListStore *entries() const { return m_entries.get(); }
    bool dedup() const { return m_dedup; }
    void setDedup(bool on);
    bool result() const { return m_result; }

    // Enter or the "download" button.
    Q_INVOKABLE MyQmlTask lookup() { return lookupTask(); }
    QCoro::Task<> lookupTask();
    // " 导入 ": true when songs went in (the sheet then closes either way).
    Q_INVOKABLE bool importTicked();
    // The sheet closed: answers still on their way change nothing.
    Q_INVOKABLE void closed() { m_closed = true; }

signals:
    void changed();

private:
    QPointer<MySongListStore> m_target;
    MyTextHolder *m_input;
    std::unique_ptr<BiliVideoListStore> m_entries;
    BiliImportListCtrl *m_list;
    std::optional<BiliVideoInfoEntity_c> m_video;
    bool m_dedup = true;
    bool m_result = false;
    bool m_closed = false;
    quint64 m_gen = 0;
};

// The sheet "导入多个Bili歌曲": one entry per line holding an id, each fetched in turn by a loading
// pass that the middle button pauses and resumes, the parts to import chosen per entry, and the
// import of every chosen part in line order.
//
// States: Loading (a pass runs) -> ShouldToStop (pause asked; the pass ends before its next
// entry) -> Stop. Only one pass runs at a time: " 继续 " while a pause is still pending sets
// Loading again and the running pass goes on; from Stop it starts a pass over the entries that
// have no chosen part yet. A closed sheet's pass ends at its next step and writes nothing.
class BiliMultiImportCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the add-music sheet")
    Q_PROPERTY(QObject *list READ listObject CONSTANT)
    Q_PROPERTY(bool dedup READ dedup WRITE setDedup NOTIFY changed)
    Q_PROPERTY(int state READ stateInt NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    // Counts every change, for the row texts to follow.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QObject *openedParts READ openedParts NOTIFY changed)

public:
    enum class State_e { Loading, ShouldToStop, Stop };
    static inline std::chrono::milliseconds pause{100};
    static inline std::chrono::milliseconds parseDelay{500};

    explicit BiliMultiImportCtrl(MySongListStore *target, QString text, QObject *parent = nullptr);

    // The ids of the lines: per line its first BV id, else its first AV number as a BV id; lines
    // without an id are skipped.
    static QStringList idsOf(const QString &text);

    QObject *listObject() const { return m_list; }
    BiliVideoListStore *entries() const { return m_entries.get(); }
    const QList<QList<qint64>> &chosen() const { return m_chosen; }
    bool dedup() const { return m_dedup; }
    void setDedup(bool on);
    State_e state() const { return m_state; }
    int stateInt() const { return int(m_state); }
    bool loading() const { return m_loading; }
    int currentIndex() const { return m_current; }
    bool result() const { return m_result; }
    int passes() const { return m_passes; }
    int revision() const { return m_revision; }
    QObject *openedParts() const { return m_partsCtrl; }
    Q_INVOKABLE QString titleOf(int index) const
    {
        return index >= 0 && index < m_entries->count() ? m_entries->list().at(index).title : QString();
    }

    // When the list first shows: the lines parsed (after parseDelay), then a pass.
    Q_INVOKABLE MyQmlTask start() { return startTask(); }
    QCoro::Task<> startTask();
    // The middle button (" 暂停 " / " 继续 ").
    Q_INVOKABLE void toggle();
    // The part choice of an entry: the pages of the ticked parts in tick order; none ticked: the
    // first part.
    Q_INVOKABLE void setChosen(int index, QList<qint64> pages);
    // The part sheet of an entry with parts (titled with the video's title): its parts, the chosen
    // ones ticked; confirmParts() takes the ticks (in tick order) as the entry's choice. Owned by
    // this ctrl until the next call; nullptr for an entry without parts. A tap on an entry's row
    // asks for it (partsAsked), as its arrow does.
    Q_INVOKABLE QObject *openParts(int index);
    Q_INVOKABLE void confirmParts();
    // The row texts: "title - author" or the id; "[1, 3]"; "n/m".
    Q_INVOKABLE QString mainLine(int index) const;
    Q_INVOKABLE QString chosenLine(int index) const;
    Q_INVOKABLE QString countTag(int index) const;
    // " 导入 ".
    Q_INVOKABLE bool importChosen();
    Q_INVOKABLE void closed() { m_closed = true; }
    // The running pass, if any (tests wait for it).
    QCoro::Task<> loadPass();

signals:
    void changed();
    void partsAsked(int index);

private:
    QPointer<MySongListStore> m_target;
    QString m_text;
    std::unique_ptr<BiliVideoListStore> m_entries;
    BiliImportListCtrl *m_list;
    QList<QList<qint64>> m_chosen;
    int m_partsIndex = -1;
    std::unique_ptr<BiliPartListStore> m_parts;
    QPointer<QObject> m_partsCtrl;
    State_e m_state = State_e::Loading;
    bool m_loading = true;
    bool m_passRunning = false;
    int m_current = -1;
    int m_passes = 0;
    bool m_dedup = true;
    bool m_result = false;
    bool m_closed = false;
    int m_revision = 0;
    void notify()
    {
        ++m_revision;
        emit changed();
    }
};
