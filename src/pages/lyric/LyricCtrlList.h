#pragma once

#include "LyricEntity.h"
#include "MyListCtrl.h"
#include "MyListStore.h"

#include <QMetaType>
#include <QUrl>

// A lyric record as a row of a lyric list shows it (the row's "item").
struct LyricListRow_c {
    Q_GADGET
    Q_PROPERTY(qint64 lrcid READ lrcid CONSTANT)
    Q_PROPERTY(qint64 type READ type CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString artist READ artist CONSTANT)
    Q_PROPERTY(QString depict READ depict CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString accessTag READ accessTag CONSTANT)

public:
    LyricEntity_c record;

    qint64 lrcid() const { return record.lrcid; }
    qint64 type() const { return record.type; }
    QString name() const { return record.name; }
    QString artist() const { return record.artist; }
    QString depict() const { return record.depict; }
    // name + " - " + artist: the row's first line.
    QString title() const { return record.name + QStringLiteral(" - ") + record.artist; }
    // "公开" for access 200, else "私密".
    QString accessTag() const;
};
Q_DECLARE_METATYPE(LyricListRow_c)

template <>
struct MyListItemTraits<LyricEntity_c> {
    static QVariant item(const LyricEntity_c &value) { return QVariant::fromValue(LyricListRow_c{value}); }
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const LyricEntity_c &, int) { return {}; }
};

using LyricListStore = MyListStore<LyricEntity_c>;

// The options of a lyric list beyond the kit's own (the kit's are in `list`): the edit-open
// control, the add-lyric control (the bar's "addition" button and the empty view's "添加歌词"),
// the per-row "edit" control (its action answers whether the record changed; then the user's
// own lyrics are reloaded), whether the empty view offers "添加歌词", and the empty view's kind.
struct LyricCtrlListOptions_c {
    using AsyncFn = MyListCtrlBase::AsyncFn;
    using EditFn = std::function<QCoro::Task<bool>(LyricEntity_c record, int index)>;
    MyListCtrlBtn_c<AsyncFn> editOpen = MyListCtrlBtn_c<AsyncFn>::shown();
    std::optional<MyListCtrlBtn_c<AsyncFn>> onAddLyricTap;
    std::optional<MyListCtrlBtn_c<EditFn>> onItemEdit;
    bool enableShowEmptyAdd = false;
    // "" the list's own ("空空如也~"); any other text: a box 400 units high with that text
    // ("请先登录账号", "请输入搜索内容", "空空如也 ~ ").
    QString emptyText;
    MyListWidgetOptions_c<LyricEntity_c> list;
};

// A list of lyric records over the list kit (LyricCtrlList.qml draws it).
//
//   bar        a count tag, and outside edit mode the add-lyric button (when its control is not
//              Hide; shown without action when Disable)
//   row        name " - " artist over the description (when not empty), the tag "公开"/"私密";
//              outside edit mode the "edit" button of the item-edit control
//   empty      emptyText when given; else "空空如也~" with, when the edit-open control is Show
//              and enableShowEmptyAdd, the button "添加歌词" (the add-lyric control's action)
//   save       the lrcids in the present order go to LyricStore's post_order_create; a refusal
//              keeps edit mode
//   remove     the question lists each ticked record by name; the hook gets the ticked positions
//              in the order of ticking (tickOrder), not sorted
//
// The kit's count badge is off (the bar draws its own); no edit-cancel button.
class LyricCtrlList : public MyListWidgetCtrl<LyricEntity_c> {
    Q_OBJECT
    Q_PROPERTY(int addLyricState READ addLyricState CONSTANT)
    Q_PROPERTY(int itemEditState READ itemEditState CONSTANT)
    Q_PROPERTY(bool showEmptyAdd READ showEmptyAdd CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)

public:
    using RemoveTickedFn = std::function<QCoro::Task<bool>(QList<int> tickOrder)>;

    explicit LyricCtrlList(QObject *parent = nullptr);
    LyricCtrlList(LyricListStore *store, LyricCtrlListOptions_c options, QObject *parent = nullptr);

    LyricListStore *lyricStore() const { return typedStore(); }
    const LyricCtrlListOptions_c &lyricOptions() const { return m_lyric; }

    int addLyricState() const { return m_lyric.onAddLyricTap ? int(m_lyric.onAddLyricTap->state) : int(MyListCtrlBtnState_e::Hide); }
    int itemEditState() const { return m_lyric.onItemEdit ? int(m_lyric.onItemEdit->state) : int(MyListCtrlBtnState_e::Hide); }
    bool showEmptyAdd() const { return m_lyric.editOpen.isShow() && m_lyric.enableShowEmptyAdd; }
    QString emptyText() const { return m_lyric.emptyText; }
    void setEmptyText(const QString &text);

    // The ticked positions in the order they were ticked (those ticked all at once last, by
    // position).
    QList<int> tickOrder() const;

    // The records for which at least one of name, artist, depict is not empty and, in lower case,
    // holds the keyword or lies within it; all for an empty keyword. `result` gets the list too.
    static QList<LyricEntity_c> searchLyrics(const QList<LyricEntity_c> &list, const QString &keyword,
                                             const std::function<void(const QList<LyricEntity_c> &)> &result = {});

    Q_INVOKABLE MyQmlTask tapAddLyric() { return addLyricDo(); }
    QCoro::Task<bool> addLyricDo();
    Q_INVOKABLE MyQmlTask tapItemEdit(int index) { return itemEditDo(index); }
    QCoro::Task<bool> itemEditDo(int index);

signals:
    void emptyTextChanged();

protected:
    void initFunction() override;
    TipFn onRemoveDoItemTipFun() override;
    CtrlBtn<EditFn> onEditSaveFun() override;
    CtrlBtn<EditFn> onEditCancelFun() override { return CtrlBtn<EditFn>::hidden(); }
    CtrlBtn<AsyncFn> onEditOpenFun() override { return m_lyric.editOpen; }

    LyricCtrlListOptions_c m_lyric;

private:
    QList<int> m_ticked;   // the store's checks as last seen, in the order of ticking
};

// Deletes a sheet's state once its view has surely gone (the view reads it while it closes).
void deleteAfterSheet(QObject *state);

// Opens one of the lyric sheets (qml/components/lyric/<file>) at the maximum sheet size with `obj`
// as its property `key`; completes when it closes.
QCoro::Task<> showLyricSheet(QString file, QString title, QString key, QObject *obj, bool dismissible = true);
