#pragma once

#include "MyEQBandModel.h"
#include "MyEQGainSheet.h"
#include "MyEQPresetModel.h"
#include "MyQmlTask.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The equaliser page's state ("/setting/musicplay/eq"): the presets (`pagelist`, never empty),
// the current one (`pageIndex`), the band list shown, and the operations of the page. Every change
// of the bands is applied at once (AudioStore::setEQlist) and stored in the order 1130006 (the
// bands), 1130015 (the index), 1130014 (the presets), each write awaited (saveList). Opening the
// page applies nothing: the player already runs with row 1130006.
//
// Two edit sessions mirror the list kit's edit mode, each on a working copy: the band list's
// (added bands and removals wait for saveEdit; a gain, frequency or fine-tune change stores the
// shown list at once, pending changes included) and the preset selector's (added, removed and
// moved presets wait for savePresetEdit, which writes row 1130014). The current preset stays
// current through removals in the selector while it remains; when it is removed, the first preset
// becomes current. A move keeps the current number: the preset dragged to it becomes current.
//
// Page (QML) binds: loaded (rows are placeholders until then), pageIndex, pageName (the header's
// "配置: " + name), enableEqualizer (the header's switch), bands (MyEQBandModel: the rows), editing
// and editChanged (the band list's edit mode), presets (MyEQPresetModel: the selector's rows),
// presetEditing, exportTitle ("均衡器配置 " + name) and exportText (the export dialog).
// Page calls: loadTask() from the list's initialisation; setEnableEqualizerTask(on) (the switch);
// setGainTask(i, dB) for each value the slider reports; confirmFrequency(i, text) from the
// frequency input page ("修改均衡器频率"; false: refused with its toast, the page stays);
// openGainSheet(i) when the slider's value tag is tapped (a MyEQGainSheet); addBands(text) from
// the add input page ("添加均衡器频率"; the empty state's "添加频率" and the kit's add both come
// here; false: empty, toast "请输入内容"); removeBands(indexes), saveEditTask(), cancelEdit() for the
// kit's remove, save and cancel; copyExport() for the export dialog's "复制"; for the selector:
// openPresetSelector() before it shows, selectPreset(i) on a row tap, renamePreset(i, name),
// addPreset(name) (false on empty name, toast "请输入内容"), removePresets(indexes) (false when
// every preset is chosen, toast "至少需要保留一个"), movePreset(from, to), savePresetEditTask(),
// cancelPresetEdit(), and presetSelectorClosedTask() once the sheet has closed in whichever way.
class MusicEQSettingCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY pageChanged)
    Q_PROPERTY(QString pageName READ pageName NOTIFY pageChanged)
    Q_PROPERTY(QString exportTitle READ exportTitle NOTIFY pageChanged)
    Q_PROPERTY(QString exportText READ exportText NOTIFY bandsChanged)
    Q_PROPERTY(bool enableEqualizer READ enableEqualizer NOTIFY equalizerChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(bool editChanged READ editChanged NOTIFY editingChanged)
    Q_PROPERTY(bool presetEditing READ presetEditing NOTIFY presetEditingChanged)
    Q_PROPERTY(MyEQBandModel *bands READ bands CONSTANT)
    Q_PROPERTY(MyEQPresetModel *presets READ presets CONSTANT)

public:
    explicit MusicEQSettingCtrl(QObject *parent = nullptr);

    bool loaded() const { return m_loaded; }
    int pageIndex() const { return m_pageIndex; }
    QString pageName() const { return m_pagelist.at(m_pageIndex).name; }
    QString exportTitle() const { return QStringLiteral("均衡器配置 ") + pageName(); }
    QString exportText() const { return MyEQConfigItem_c::exportText(shownBands()); }
    bool enableEqualizer() const;
    bool editing() const { return m_edit.has_value(); }
    bool editChanged() const { return m_editChanged; }
    bool presetEditing() const { return m_presetEdit.has_value(); }
    MyEQBandModel *bands() const { return m_bandModel; }
    MyEQPresetModel *presets() const { return m_presetModel; }
    const QList<MyEQConfigPage_c> &pagelist() const { return m_pagelist; }
    // The band list shown: the edit's working copy, else the current preset's bands.
    const QList<MyEQConfigItem_c> &shownBands() const { return m_edit ? *m_edit : m_pagelist.at(m_pageIndex).list; }

    // The stored presets (a non-empty list replaces the default preset) and index.
    QCoro::Task<> load();
    Q_INVOKABLE MyQmlTask loadTask();

    // The equaliser switch (AudioStore::setEnableEqualizer: the filter, then row 1130005).
    QCoro::Task<> setEnableEqualizer(bool on);
    Q_INVOKABLE MyQmlTask setEnableEqualizerTask(bool on);

    // The current preset's bands become `list` and are applied; then rows 1130006, 1130015 and
    // 1130014 are written, in that order, each awaited.
    QCoro::Task<> saveList(QList<MyEQConfigItem_c> list);
    // A gain of the shown list (kept within -20 … 20), then saveList of the shown list.
    QCoro::Task<> setGain(int i, double gain);
    Q_INVOKABLE MyQmlTask setGainTask(int i, double gain);
    // The frequency editor's confirm: empty text "请输入内容", no decimal number "输入值格式错误",
    // outside 0 … 20000 "输入值超过范围 [0, 20000]" (false: the input page stays); otherwise the band's
    // frequency (it keeps its place in the list), saveList, true.
    Q_INVOKABLE bool confirmFrequency(int i, const QString &text);
    // The fine-tune sheet of band i (owned by this controller, deleted after it closes); its
    // confirm sets the gain as setGain does. Null for an index outside the list.
    Q_INVOKABLE MyEQGainSheet *openGainSheet(int i);

    // The band list's edit mode.
    Q_INVOKABLE void beginEdit();
    // The add path: the bands read from the text are merged into the working copy (edit mode
    // opens when needed) and the edit counts as changed; nothing is applied or stored before
    // saveEdit. Empty text: the toast "请输入内容" and false.
    Q_INVOKABLE bool addBands(const QString &text);
    // Removes the rows (indexes of the shown list, any order) from the working copy.
    Q_INVOKABLE void removeBands(const QList<int> &indexes);
    // saveList of the working copy; edit mode ends.
    QCoro::Task<> saveEdit();
    Q_INVOKABLE MyQmlTask saveEditTask();
    // Drops the working copy; the current preset's bands show again.
    Q_INVOKABLE void cancelEdit();

    // Puts the export text on the system clipboard.
    Q_INVOKABLE void copyExport() const;

    // The preset selector. Opening it ends the band list's edit mode without storing it.
    Q_INVOKABLE void openPresetSelector();
    Q_INVOKABLE void selectPreset(int i);
    // Outside the selector's edit mode; stored with the next write of row 1130014. False for an
    // empty name (toast "请输入内容").
    Q_INVOKABLE bool renamePreset(int i, const QString &name);
    Q_INVOKABLE void beginPresetEdit();
    // Appends a preset without bands to the working copy.
    Q_INVOKABLE bool addPreset(const QString &name);
    Q_INVOKABLE bool removePresets(const QList<int> &indexes);
    Q_INVOKABLE void movePreset(int from, int to);
    // The working copy becomes the presets (the current one as it followed the edit), written to
    // row 1130014.
    QCoro::Task<> savePresetEdit();
    Q_INVOKABLE MyQmlTask savePresetEditTask();
    Q_INVOKABLE void cancelPresetEdit();
    // After the selector closed: the current preset's bands show and are applied, then rows
    // 1130015 and 1130006 are written (awaited, in that order).
    QCoro::Task<> presetSelectorClosed();
    Q_INVOKABLE MyQmlTask presetSelectorClosedTask();

    // The index after removing `removed` (chosen rows) from `count` presets when `current` was the
    // current one: it follows its preset, or becomes 0 when that preset went.
    static int indexAfterRemoval(int current, QList<int> removed);

signals:
    void loadedChanged();
    void pageChanged();
    void bandsChanged();
    void equalizerChanged();
    void editingChanged();
    void presetEditingChanged();

private:
    void showBands();
    void showPresets();
    void setPageIndex(int index);
    QList<MyEQConfigPage_c> &editablePresets();

    bool m_loaded = false;
    QList<MyEQConfigPage_c> m_pagelist;
    int m_pageIndex = 0;
    std::optional<QList<MyEQConfigItem_c>> m_edit;
    bool m_editChanged = false;
    std::optional<QList<MyEQConfigPage_c>> m_presetEdit;
    int m_presetEditIndex = 0;
    MyEQBandModel *m_bandModel;
    MyEQPresetModel *m_presetModel;
};
