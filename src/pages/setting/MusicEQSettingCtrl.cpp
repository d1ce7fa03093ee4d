/*
 * Holds the equaliser presets and the current index, and feeds the band and preset models that the
 * page shows. Changes of the bands meet in saveList(), which updates the current preset, hands the
 * bands to AudioStore and then writes them. Two optional working copies, m_edit and m_presetEdit,
 * stand in front of the real data while an edit is open, and showBands() and showPresets() pick
 * the copy when there is one. The code relies on m_pagelist holding at least one preset and on
 * m_pageIndex lying inside it. load() should run once before editing, as it replaces the default
 * preset set up by the constructor.
 */
#include "MusicEQSettingCtrl.h"

#include "AudioStore.h"
#include "MyEQInput.h"
#include "MyPopup.h"
#include "MyTask.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

MusicEQSettingCtrl::MusicEQSettingCtrl(QObject *parent)
    : QObject(parent)
    , m_pagelist{MyEQConfigPage_c::defaultPage()}
    , m_bandModel(new MyEQBandModel(this))
    , m_presetModel(new MyEQPresetModel(this))
{
    // The store has one general signal, so equalizerChanged may fire without the switch having
    // moved. The two calls below fill the models from the default preset, so they have content
    // before load() finishes.
    connect(AudioStore::to(), &MyStore::updated, this, &MusicEQSettingCtrl::equalizerChanged);
    showBands();
    showPresets();
}

bool MusicEQSettingCtrl::enableEqualizer() const { return AudioStore::to()->enableEqualizer(); }

void MusicEQSettingCtrl::showBands()
{
    // The model is filled before the signal goes out, because exportText is announced by
    // bandsChanged and is read from the same list.
    m_bandModel->setBands(shownBands());
    emit bandsChanged();
}

void MusicEQSettingCtrl::showPresets()
{
    // The working copy has an index of its own, since removals can shift the current preset there
    // while m_pageIndex still refers to the untouched list.
    if (m_presetEdit)
        m_presetModel->setPages(*m_presetEdit, m_presetEditIndex);
    else
        m_presetModel->setPages(m_pagelist, m_pageIndex);
}

void MusicEQSettingCtrl::setPageIndex(int index)
{
    // Needs a non-empty list: with no presets the upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    index = std::clamp(index, 0, int(m_pagelist.size()) - 1);
    if (index == m_pageIndex)
        return;
    m_pageIndex = index;
    emit pageChanged();
}

// --- loading and saving ---------------------------------------------------------------------

QCoro::Task<> MusicEQSettingCtrl::load()
{
    // The controller may be destroyed while a load is awaited, so the pointer is tested after each
    // await before a member is touched.
    QPointer<MusicEQSettingCtrl> self(this);
    AudioStore *audio = AudioStore::to();
    const std::optional<QList<MyEQConfigPage_c>> stored = co_await audio->loadPagelist();
    if (!self)
        co_return;
    // A failed or empty read keeps the default preset, which preserves the rule that the list is
    // not empty.
    if (stored && !stored->isEmpty())
        m_pagelist = *stored;
    // Asked for after the list was replaced, so the size passed is that of the final list.
    const int index = co_await audio->loadEQPageIndex(int(m_pagelist.size()));
    if (!self)
        co_return;
    m_pageIndex = std::clamp(index, 0, int(m_pagelist.size()) - 1);
    // Emitted without comparing indexes, as the name at index 0 may differ now even if the index
    // is still 0.
    emit pageChanged();
    showBands();
    showPresets();
    // Set last, so the models already hold the stored rows when the page swaps its placeholders
    // for them.
    m_loaded = true;
    emit loadedChanged();
}

MyQmlTask MusicEQSettingCtrl::loadTask() { return load(); }

QCoro::Task<> MusicEQSettingCtrl::setEnableEqualizer(bool on) { return AudioStore::to()->setEnableEqualizer(on); }

MyQmlTask MusicEQSettingCtrl::setEnableEqualizerTask(bool on) { return setEnableEqualizer(on); }

QCoro::Task<> MusicEQSettingCtrl::saveList(QList<MyEQConfigItem_c> list)
{
    QPointer<MusicEQSettingCtrl> self(this);
    // Done before the first await, so the preset and the selector's rows already carry the new
    // bands while the store is still working.
    m_pagelist[m_pageIndex].list = list;
    showPresets();
    AudioStore *audio = AudioStore::to();
    co_await audio->setEQlist(list);
    const int index = m_pageIndex;
    const QList<MyEQConfigPage_c> pages = m_pagelist;
    co_await audio->saveEQlist(list);
    co_await audio->saveEQPageIndex(index);
    co_await audio->savePagelist(pages);
    Q_UNUSED(self);
}

QCoro::Task<> MusicEQSettingCtrl::setGain(int i, double gain)
{
    const QList<MyEQConfigItem_c> &shown = shownBands();
    // The finite test matters because std::clamp would let NaN through unchanged.
    if (i < 0 || i >= shown.size() || !std::isfinite(gain))
        co_return;
    QList<MyEQConfigItem_c> list = shown;
    list[i].gain = std::clamp(gain, MyEQConfigItem_c::minGain, MyEQConfigItem_c::maxGain);
    // With an edit open the copy is updated too, so its pending rows stay on screen. saveList then
    // puts the same list into the preset, and a later cancelEdit returns to that list.
    if (m_edit)
        m_edit = list;
    else
        m_pagelist[m_pageIndex].list = list;
    showBands();
    co_await saveList(list);
}

MyQmlTask MusicEQSettingCtrl::setGainTask(int i, double gain) { return setGain(i, gain); }

bool MusicEQSettingCtrl::confirmFrequency(int i, const QString &text)
{
    if (i < 0 || i >= shownBands().size())
        return false;
    if (text.trimmed().isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("请输入内容"));
        return false;
    }
    const std::optional<double> v = myParseDecimal(text);
    if (!v) {
        MyPopup::showSWinToast(QStringLiteral("输入值格式错误"));
        return false;
    }
    // Both ends are accepted: 0 and 20000 pass, 20000.5 is refused.
    if (*v < 0 || *v > 20000) {
        MyPopup::showSWinToast(QStringLiteral("输入值超过范围 [0, 20000]"));
        return false;
    }
    QList<MyEQConfigItem_c> list = shownBands();
    list[i].centerFrequency = *v;
    if (m_edit)
        m_edit = list;
    else
        m_pagelist[m_pageIndex].list = list;
    showBands();
    // Runs detached, so true means the input was accepted, not that it has been written yet.
    myDetach(saveList(list), QStringLiteral("MusicEQSettingPage.saveList"), AudioStore::mylog());
    return true;
}

MyEQGainSheet *MusicEQSettingCtrl::openGainSheet(int i)
{
    if (i < 0 || i >= shownBands().size())
        return nullptr;
    const MyEQConfigItem_c &band = shownBands().at(i);
    QPointer<MusicEQSettingCtrl> self(this);
    // The callback keeps the index, not the band reference, because the list may be replaced while
    // the sheet is open; setGain checks the index again.
    auto *sheet = new MyEQGainSheet(MyEQConfigItem_c::fixed2(band.centerFrequency) + QStringLiteral(" Hz"), band.gain,
                                    [self, i](double value) {
                                        if (self)
                                            myDetach(self->setGain(i, value), QStringLiteral("MusicEQSettingPage.setGain"),
                                                     AudioStore::mylog());
                                    },
                                    this);
    // Deferred deletion, because the sheet is still emitting its signal at this point.
    connect(sheet, &MyEQGainSheet::closed, sheet, &QObject::deleteLater);
    return sheet;
}

// --- band list edit mode --------------------------------------------------------------------

void MusicEQSettingCtrl::beginEdit()
{
    // addBands and removeBands call this unconditionally, so a second call must not overwrite the
    // pending copy.
    if (m_edit)
        return;
    m_edit = m_pagelist.at(m_pageIndex).list;
    m_editChanged = false;
    emit editingChanged();
}

bool MusicEQSettingCtrl::addBands(const QString &text)
{
    if (text.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("请输入内容"));
        return false;
    }
    beginEdit();
    MyEQConfigItem_c::importText(text, *m_edit);
    m_editChanged = true;
    emit editingChanged();
    showBands();
    return true;
}

void MusicEQSettingCtrl::removeBands(const QList<int> &indexes)
{
    beginEdit();
    // Sorted, freed of duplicates and removed from the highest down, so earlier removals do not
    // shift later ones: {3, 1, 3} becomes {1, 3}, then row 3 goes before row 1.
    QList<int> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it)
        if (*it >= 0 && *it < m_edit->size())
            m_edit->removeAt(*it);
    m_editChanged = true;
    emit editingChanged();
    showBands();
}

QCoro::Task<> MusicEQSettingCtrl::saveEdit()
{
    if (!m_edit)
        co_return;
    // Copied out before the reset destroys it. The reset and the assignment to the preset must
    // both precede showBands, which would otherwise show the old list.
    const QList<MyEQConfigItem_c> list = *m_edit;
    m_edit.reset();
    m_editChanged = false;
    emit editingChanged();
    m_pagelist[m_pageIndex].list = list;
    showBands();
    co_await saveList(list);
}

MyQmlTask MusicEQSettingCtrl::saveEditTask() { return saveEdit(); }

void MusicEQSettingCtrl::cancelEdit()
{
    if (!m_edit)
        return;
    m_edit.reset();
    m_editChanged = false;
    emit editingChanged();
    showBands();
}

void MusicEQSettingCtrl::copyExport() const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(exportText());
}

// --- presets --------------------------------------------------------------------------------

int MusicEQSettingCtrl::indexAfterRemoval(int current, QList<int> removed)
{
    // Duplicates must go, as each entry below current lowers the result by one. With current 4,
    // removing {1, 3} gives 2, removing {5} gives 4 and removing {4} gives 0.
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    if (std::binary_search(removed.cbegin(), removed.cend(), current))
        return 0;
    return current - int(std::lower_bound(removed.cbegin(), removed.cend(), current) - removed.cbegin());
}

// An open band edit belongs to the current preset; left open, it would hide the bands of whichever
// preset is picked next.
void MusicEQSettingCtrl::openPresetSelector() { cancelEdit(); }

void MusicEQSettingCtrl::selectPreset(int i)
{
    if (i < 0 || i >= m_pagelist.size())
        return;
    // Moves the index alone; the band rows and the player follow in presetSelectorClosed.
    setPageIndex(i);
    showPresets();
}

bool MusicEQSettingCtrl::renamePreset(int i, const QString &name)
{
    if (name.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("请输入内容"));
        return false;
    }
    if (i < 0 || i >= m_pagelist.size())
        return false;
    m_pagelist[i].name = name;
    showPresets();
    if (i == m_pageIndex)
        emit pageChanged();
    return true;
}

void MusicEQSettingCtrl::beginPresetEdit()
{
    if (m_presetEdit)
        return;
    m_presetEdit = m_pagelist;
    m_presetEditIndex = m_pageIndex;
    emit presetEditingChanged();
}

// The reference is valid until the edit session is saved or cancelled, as both destroy the working
// copy.
QList<MyEQConfigPage_c> &MusicEQSettingCtrl::editablePresets()
{
    beginPresetEdit();
    return *m_presetEdit;
}

bool MusicEQSettingCtrl::addPreset(const QString &name)
{
    if (name.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("请输入内容"));
        return false;
    }
    MyEQConfigPage_c page;
    page.name = name;
    page.depict = QString();
    editablePresets().append(page);
    showPresets();
    return true;
}

bool MusicEQSettingCtrl::removePresets(const QList<int> &indexes)
{
    QList<MyEQConfigPage_c> &pages = editablePresets();
    // Stray and repeated indexes are dropped before counting: with two presets, {0, 0, 7} counts
    // as one removal and is allowed, while {0, 1} is refused.
    QList<int> chosen;
    for (const int i : indexes)
        if (i >= 0 && i < pages.size() && !chosen.contains(i))
            chosen.append(i);
    if (chosen.size() >= pages.size()) {
        MyPopup::showSWinToast(QStringLiteral("至少需要保留一个"));
        return false;
    }
    m_presetEditIndex = indexAfterRemoval(m_presetEditIndex, chosen);
    std::sort(chosen.begin(), chosen.end());
    for (auto it = chosen.crbegin(); it != chosen.crend(); ++it)
        pages.removeAt(*it);
    showPresets();
    return true;
}

void MusicEQSettingCtrl::movePreset(int from, int to)
{
    // With presets A, B, C and current index 0, moving 2 to 0 gives C, A, B, and C is then the
    // current one.
    QList<MyEQConfigPage_c> &pages = editablePresets();
    if (from < 0 || from >= pages.size() || to < 0 || to >= pages.size() || from == to)
        return;
    // The current number stays: whichever preset the drag puts there becomes the current one.
    pages.move(from, to);
    showPresets();
}

QCoro::Task<> MusicEQSettingCtrl::savePresetEdit()
{
    if (!m_presetEdit)
        co_return;
    m_pagelist = *m_presetEdit;
    const int index = m_presetEditIndex;
    m_presetEdit.reset();
    // An index outside the list defeats the early return in setPageIndex, so pageChanged goes out
    // even if the number is the same but another preset now sits there.
    m_pageIndex = -1;
    setPageIndex(index);
    emit presetEditingChanged();
    showPresets();
    co_await AudioStore::to()->savePagelist(m_pagelist);
}

MyQmlTask MusicEQSettingCtrl::savePresetEditTask() { return savePresetEdit(); }

void MusicEQSettingCtrl::cancelPresetEdit()
{
    if (!m_presetEdit)
        return;
    m_presetEdit.reset();
    emit presetEditingChanged();
    showPresets();
}

QCoro::Task<> MusicEQSettingCtrl::presetSelectorClosed()
{
    // Does nothing after a save, which has already ended the session; otherwise unsaved preset
    // changes are dropped.
    cancelPresetEdit();
    showBands();
    // The bands and the index are copied before the first await, so the three calls concern the
    // same preset even if the selection changes meanwhile.
    const QList<MyEQConfigItem_c> list = m_pagelist.at(m_pageIndex).list;
    const int index = m_pageIndex;
    AudioStore *audio = AudioStore::to();
    co_await audio->setEQlist(list);
    co_await audio->saveEQPageIndex(index);
    co_await audio->saveEQlist(list);
}

MyQmlTask MusicEQSettingCtrl::presetSelectorClosedTask() { return presetSelectorClosed(); }
