/*
 * Drives the page where the lines of a timed lyric are edited, stamped with the player's position,
 * loaded, uploaded and downloaded. The lines being worked on live in m_store, while m_lyric holds
 * the record; commit() carries lines from the first to the second, and record() puts both together
 * for upload or download. m_playIndex is the cursor shared by the keys, the time stamps, the
 * insert position and the scrolling. Playback goes through a set of replaceable functions, so the
 * page never holds the player. Tasks that wait test a QPointer to the page before they touch it
 * again.
 */
#include "LyricSrcEditList.h"

#include "AudioStore.h"
#include "GlobalStore.h"
#include "LyricService.h"
#include "LyricStore.h"
#include "MyAudioPlayer.h"
#include "MyLyric.h"
#include "MyListUi.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "TextInputPageArg.h"

#include <QCoroTimer>
#include <QFileInfo>

#include <cmath>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("LyricSrcEditList"));
    return logger;
}

LyricStore *lyricStore() { return MyStoreRegistry::has<LyricStore>() ? LyricStore::to() : nullptr; }

MyAudioPlayer_c *programPlayer()
{
    // Fetched anew on each call and possibly null, so callers test the result each time.
    return MyStoreRegistry::has<AudioStore>() ? GlobalStore::audio_s()->player() : nullptr;
}

// Whole milliseconds of a time in seconds, cut toward zero.
qint64 wholeMs(double seconds) { return qint64(std::trunc(seconds * 1000)); }

// Opens the text input page; `accept` (none: any text) decides whether a confirmed text closes
// the page. The accepted text, or nothing when the page was left.
QCoro::Task<std::optional<QString>> askText(QString title, QString tip, QString text,
                                            std::function<bool(const QString &)> accept = {})
{
    // Shared between this coroutine and the confirm handler, so the slot stays valid for whichever
    // of them lives longer.
    auto typed = std::make_shared<std::optional<QString>>();
    TextInputPageArg_c::Opt opt;
    opt.title = std::move(title);
    opt.tip = std::move(tip);
    opt.text = std::move(text);
    opt.onConfirm = MyHandler_c<TextInputPageArg_c *>::sync([typed, accept](TextInputPageArg_c *arg) {
        // A refused text leaves the page open with what was typed; telling the user why is up to
        // the accept function.
        if (accept && !accept(arg->text()))
            return;
        *typed = arg->text();
        // The text is stored before closing, because the wait below ends with the page and the
        // result is read right after it.
        arg->close();
    });
    auto *arg = new TextInputPageArg_c(std::move(opt));
    co_await MyRoute_c::toNamed(TextInputPageArg_c::route(), QVariant::fromValue<QObject *>(arg));
    // deleteLater leaves the deletion to the event loop, so a call on arg that is still on the
    // stack can return first.
    arg->deleteLater();
    co_return *typed;
}

} // namespace

QVariant MyListItemTraits<LyricSrcItemEntity_c>::item(const LyricSrcItemEntity_c &line)
{
    // The time goes out twice, as the number of seconds and as formatted text.
    return QVariantMap{{QStringLiteral("time"), line.time},
                       {QStringLiteral("timeText"), MyParse_c::formatLyricTimeStr(line.time)},
                       {QStringLiteral("content"), line.content}};
}

// Each function looks the player up when it is called, so the set can be made before a player
// exists. Without one the position and duration read 0, isPlaying is false and the commands do
// nothing.
LyricEditPlayer_c LyricEditPlayer_c::program()
{
    LyricEditPlayer_c p;
    p.positionMs = [] { return programPlayer() ? programPlayer()->currentMs() : 0; };
    p.durationMs = [] { return programPlayer() ? programPlayer()->durationMs() : 0; };
    p.isPlaying = [] { return programPlayer() && programPlayer()->state() == MyAudioState_e::Play; };
    // The seek is detached: the call returns without waiting for the player, and so do the three
    // commands after it.
    p.setCurrent = [](qint64 ms) {
        if (MyAudioPlayer_c *player = programPlayer())
            myDetach(player->setCurrent(ms), QStringLiteral("seek"), mylog());
    };
    p.shiftCurrent = [](qint64 ms) {
        if (MyAudioPlayer_c *player = programPlayer())
            myDetach(player->shiftCurrent(ms), QStringLiteral("shift"), mylog());
    };
    p.resume = [] {
        if (MyAudioPlayer_c *player = programPlayer())
            myDetach(player->resume(), QStringLiteral("resume"), mylog());
    };
    p.playOrPause = [] {
        if (MyAudioPlayer_c *player = programPlayer())
            myDetach(player->playOrPause(), QStringLiteral("playOrPause"), mylog());
    };
    return p;
}

// ---- LyricSrcEditList

LyricSrcEditList::LyricSrcEditList(LyricSrcEditListPage *page)
    : MyListWidgetCtrl<LyricSrcItemEntity_c>(nullptr, Options{.enableCheck = true, .enableDrop = false}, page), m_page(page)
{
}

// The focus control: the highlighted line, the line above it at the top.
LyricSrcEditList::CtrlBtn<std::function<void()>> LyricSrcEditList::onPositionTapFun()
{
    // The handlers of this list hold the page weakly and do nothing, or report false, once it is
    // gone.
    QPointer<LyricSrcEditListPage> page(m_page);
    return CtrlBtn<std::function<void()>>::shown([page] {
        if (page)
            myDetach(page->m_store.scrollToIndex(page->m_playIndex), QStringLiteral("scroll"), mylog());
    });
}

LyricSrcEditList::CtrlBtn<LyricSrcEditList::AsyncFn> LyricSrcEditList::onAddTapFun()
{
    QPointer<LyricSrcEditListPage> page(m_page);
    return CtrlBtn<AsyncFn>::shown([page]() -> QCoro::Task<bool> {
        if (!page)
            co_return false;
        co_return co_await page->addLinesTask();
    });
}

LyricSrcEditList::TipFn LyricSrcEditList::onRemoveDoItemTipFun()
{
    return [](const LyricSrcItemEntity_c &line, int) { return line.content; };
}

LyricSrcEditList::CtrlBtn<LyricSrcEditList::RemoveFn> LyricSrcEditList::onRemoveDoFun()
{
    QPointer<LyricSrcEditListPage> page(m_page);
    return CtrlBtn<RemoveFn>::shown([page](QList<int> ascending) -> QCoro::Task<bool> {
        if (!page)
            co_return false;
        // From the last chosen line to the first, so the indexes stay those of the lines chosen.
        for (auto it = ascending.crbegin(); it != ascending.crend(); ++it)
            page->m_store.removeAt({*it});
        co_return true;
    });
}

LyricSrcEditList::CtrlBtn<LyricSrcEditList::EditFn> LyricSrcEditList::onEditSaveFun()
{
    QPointer<LyricSrcEditListPage> page(m_page);
    // A finished edit ends in commit(), which moves the lines into m_lyric; with the page gone the
    // save counts as failed.
    return CtrlBtn<EditFn>::shown([page](const QList<LyricSrcItemEntity_c> &list, const std::optional<QList<LyricSrcItemEntity_c>> &,
                                         bool isChange) -> QCoro::Task<bool> { co_return page && page->commit(list, isChange); });
}

LyricSrcEditList::MenuFn LyricSrcEditList::onMenuTapFun()
{
    QPointer<LyricSrcEditListPage> page(m_page);
    return [page](MenuRows kitRows, bool editing) -> QCoro::Task<std::optional<MenuRows>> {
        MenuRows rows;
        // Reloading replaces the store's lines, so its row is offered only while no edit session
        // is open. The kit's own rows follow and the shortcuts row comes last.
        if (!editing) {
            MyListMenuRow_c reload{.id = QStringLiteral("reload"), .title = QStringLiteral("刷新"),
                                   .subtitle = QStringLiteral("放弃当前的修改，重新加载歌词内容"), .svgName = QStringLiteral("reload"),
                                   .emphasis = true};
            reload.onTap = [page] {
                MyListUi::instance()->closeMenu();
                if (page)
                    myDetach(page->reloadTask(), QStringLiteral("刷新"), mylog());
            };
            rows.append(reload);
        }
        rows.append(kitRows);
        MyListMenuRow_c keys{.id = QStringLiteral("shortcuts"), .title = QStringLiteral("键盘快捷键"),
                             .subtitle = QStringLiteral("更轻松快捷的制作体验"),
                             .emphasis = true, .pointRight = true};
        // Unlike the reload row, this one leaves the menu open and only emits the signal.
        keys.onTap = [page] {
            if (page)
                emit page->shortcutsRequested();
        };
        rows.append(keys);
        co_return rows;
    };
}

// ---- LyricSrcEditListPage

LyricSrcEditListPage::LyricSrcEditListPage(QObject *parent)
    : QObject(parent), m_store(QList<LyricSrcItemEntity_c>(), MyListStoreOptions_c{.enableAddScroll = false}), m_list(this)
{
    // The list was constructed with a null store, so it needs this one before init() runs.
    m_list.setStore(&m_store);
    m_list.init();
}

LyricSrcEditListPage::~LyricSrcEditListPage() = default;

void LyricSrcEditListPage::setArguments(const QVariant &arguments)
{
    // Only the first call counts; a later one neither replaces the record nor loads again.
    if (m_argumentsSet)
        return;
    m_argumentsSet = true;
    m_arguments = arguments;
    // canConvert alone would also accept types that merely convert to the record, so the exact
    // type is required as well. Anything else opens an empty lyric.
    if (arguments.canConvert<LyricEntity_c>() && arguments.metaType() == QMetaType::fromType<LyricEntity_c>()) {
        m_lyric = arguments.value<LyricEntity_c>().copyWith();
    } else {
        // A new empty record: nothing is stored, so nothing is loaded.
        m_lyric = LyricEntity_c();
        m_lyric.srcAvailable = true;
    }
    // Shows the lines the record already carries; loadIfNeeded() replaces them when the text still
    // has to be fetched.
    m_store.update_list(m_lyric.src.lrc);
    emit recordChanged();
    myDetach(loadIfNeeded(), QStringLiteral("load the lyric"), mylog());
}

LyricEntity_c LyricSrcEditListPage::record() const
{
    LyricEntity_c out = m_lyric;
    // During an edit session the backup list is taken in place of the live one, so edits not yet
    // saved stay out of uploads and downloads.
    out.src.lrc = m_store.isEditing() && m_store.backupList() ? *m_store.backupList() : m_store.list();
    return out;
}

QCoro::Task<> LyricSrcEditListPage::loadIfNeeded()
{
    if (m_lyric.srcAvailable)
        co_return;
    LyricStore *lyric = lyricStore();
    if (!lyric)
        co_return;
    QPointer<LyricSrcEditListPage> self(this);
    m_store.setIsAllShimmer(true, false);
    m_store.setIsReflush(true);
    const std::optional<LyricSrcEntity_c> text = co_await lyric->load_lyric_src(m_lyric);
    if (text && self) {
        // The placeholder rows stay for another half second after the text arrives. The page can
        // be closed during this pause too, hence the second test of self.
        co_await QCoro::sleepFor(std::chrono::milliseconds(500));
        if (self) {
            self->m_lyric.src = *text;
            self->m_lyric.srcAvailable = true;
            self->m_store.update_list(text->lrc);
        }
    }
    // Also reached when the load failed: the placeholders go away and the lines stay as they were.
    if (self) {
        self->m_store.setIsReflush(false);
        self->m_store.setIsAllShimmer(false);
    }
}

// ---- keys

bool LyricSrcEditListPage::keyPressed(int key, int modifiers, bool autoRepeat)
{
    if (!m_keys.press(key, Qt::KeyboardModifiers(modifiers), autoRepeat))
        return false;
    // The chain asks which keys are held, not which one was just pressed, so with several down the
    // earlier branch wins: Return before Space, Space before the arrows.
    if (m_keys.heldMain(Qt::Key_Return))
        insertTime();
    else if (m_keys.held(Qt::Key_Space))
        setCurrentToItem(m_playIndex);
    else if (m_keys.held(Qt::Key_Up))
        playIndex_sub();
    else if (m_keys.held(Qt::Key_Down))
        playIndex_add();
    else if (m_keys.held(Qt::Key_Left))
        shiftCurrent_sub();
    else if (m_keys.held(Qt::Key_Right))
        shiftCurrent_add();
    else
        return false;
    return true;
}

void LyricSrcEditListPage::keyReleased(int key, int modifiers, bool autoRepeat)
{
    // Releases must be reported as well, or the tracker would go on counting the key as held and
    // keyPressed() would pick the wrong branch.
    m_keys.release(key, Qt::KeyboardModifiers(modifiers), autoRepeat);
}

// ---- actions

void LyricSrcEditListPage::setIndex(int index)
{
    // The index is not limited here. The add and sub steps keep it from 0 to the line count, where
    // the count itself means past the last line; a negative value means no line yet.
    if (m_playIndex == index)
        return;
    m_playIndex = index;
    emit playIndexChanged();
}

void LyricSrcEditListPage::insertTime()
{
    // With no line current yet, the first stamp goes to the first line.
    if (m_playIndex < 0)
        setIndex(0);
    // Past the last line there is nothing to stamp, and a duration of 0, as without a player,
    // gives no usable position.
    if (m_playIndex >= m_store.count() || player.durationMs() == 0)
        return;
    LyricSrcItemEntity_c line = m_store.at(m_playIndex);
    // Lines keep seconds, the player reports milliseconds: 61234 becomes 61.234.
    line.time = double(player.positionMs()) / 1000;
    m_store.setItem(m_playIndex, std::move(line));
    // Moving on lets repeated presses stamp line after line. After the last of 10 lines the index
    // is 10, and the check above stops the next press.
    setIndex(m_playIndex + 1);
    myDetach(m_store.scrollToIndex(m_playIndex, std::nullopt, std::nullopt, -1), QStringLiteral("scroll"), mylog());
}

void LyricSrcEditListPage::setPlayIndex(int index) { setIndex(index); }

void LyricSrcEditListPage::scrollToIndex()
{
    myDetach(m_store.scrollToIndex(m_playIndex - 2), QStringLiteral("scroll"), mylog());
}

void LyricSrcEditListPage::playIndex_add()
{
    // The upper end is the count, not the last index, which is the same position insertTime()
    // leaves after the last line.
    setIndex(m_playIndex < m_store.count() ? m_playIndex + 1 : m_store.count());
    scrollToIndex();
}

void LyricSrcEditListPage::playIndex_sub()
{
    // Both 0 and a negative index end at 0, so stepping up never returns to the state without a
    // line.
    setIndex(m_playIndex > 0 ? m_playIndex - 1 : 0);
    scrollToIndex();
}

void LyricSrcEditListPage::setCurrentToItem(int index)
{
    if (index < 0 || index >= m_store.count())
        return;
    const double time = m_store.at(index).time;
    // Times of zero or below seek to the start. Others lose any fraction of a millisecond: 12.3456
    // seconds seeks to 12345.
    player.setCurrent(time > 0 ? wholeMs(time) : 0);
    // Playback is started only when it is not running, so a jump during play does not send a
    // needless resume.
    if (!player.isPlaying())
        player.resume();
}

qint64 LyricSrcEditListPage::lineTimeMs(int index) const
{
    // An index outside the list reads as 0 instead of reaching into the store.
    return index >= 0 && index < m_store.count() ? wholeMs(m_store.at(index).time) : 0;
}

void LyricSrcEditListPage::setLineTimeMs(int index, qint64 ms)
{
    if (index < 0 || index >= m_store.count())
        return;
    LyricSrcItemEntity_c line = m_store.at(index);
    line.time = double(ms) / 1000;
    m_store.setItem(index, std::move(line));
}

void LyricSrcEditListPage::editLineText(int index)
{
    // Checked before the task starts, because the task reads the line's text ahead of its first
    // wait.
    if (index < 0 || index >= m_store.count())
        return;
    myDetach(editLineTextTask(index), QStringLiteral("修改歌词"), mylog());
}

QCoro::Task<> LyricSrcEditListPage::editLineTextTask(int index)
{
    QPointer<LyricSrcEditListPage> self(this);
    const std::optional<QString> text = co_await askText(QStringLiteral("修改歌词"), QString(), m_store.at(index).content);
    // Lines may have been removed while the input page was open, so the upper bound is tested
    // again. The lower bound cannot have changed.
    if (!text || !self || index >= self->m_store.count())
        co_return;
    // The line is read afresh and only its content replaced, so a time set in the meantime is
    // kept.
    LyricSrcItemEntity_c line = self->m_store.at(index);
    line.content = *text;
    self->m_store.setItem(index, std::move(line));
    self->m_store.setEditChange();
}

bool LyricSrcEditListPage::insertLines(const QString &lrcText)
{
    // The text is read as LRC; when no line comes out of it, the list stays untouched and the
    // answer is false.
    const QList<LyricSrcItemEntity_c> lines = MyLyric_c::parseLrcStr(lrcText).lrc;
    if (lines.isEmpty())
        return false;
    // Inserts after the cursor, at most at the end. With 10 lines, cursor 2 inserts at 3, cursor
    // -1 at 0 and cursor 10 at 10.
    m_store.insertItems(std::min(m_playIndex + 1, m_store.count()), lines);
    m_store.setEditChange();
    m_store.update();
    return true;
}

QCoro::Task<bool> LyricSrcEditListPage::addLinesTask()
{
    QPointer<LyricSrcEditListPage> self(this);
    const std::optional<QString> text =
        co_await askText(MyViewStr_e::labelText_editLyric_add(), MyViewStr_e::tip_editLyric_add(), QString());
    if (!text || !self)
        co_return false;
    self->insertLines(*text);
    myDetach(self->m_store.scrollToIndex(self->m_playIndex), QStringLiteral("scroll"), mylog());
    // True says that a text was confirmed, whatever insertLines() made of it.
    co_return true;
}

QCoro::Task<bool> LyricSrcEditListPage::addFromEmptyTask()
{
    QPointer<LyricSrcEditListPage> self(this);
    const bool added = co_await m_list.onAddTapDo();
    // Outside an edit session the save step runs at once, so the lines need not wait for a
    // separate save. Within a session they wait for that session's own save.
    if (self && !self->m_store.isEditing())
        co_await self->m_list.onEditSaveDo();
    co_return added;
}

bool LyricSrcEditListPage::commit(const QList<LyricSrcItemEntity_c> &lines, bool isChange)
{
    // The lines are taken over in any case; isChange decides only whether the record counts as
    // changed.
    m_lyric.src.lrc = lines;
    if (isChange)
        setChanged();
    return true;
}

void LyricSrcEditListPage::setChanged()
{
    // The signal goes out for the first change only, however many edits are committed after it.
    if (m_changed)
        return;
    m_changed = true;
    emit changedChanged();
}

QCoro::Task<bool> LyricSrcEditListPage::saveTask()
{
    QPointer<LyricSrcEditListPage> self(this);
    // Has to come before record() is read, which during an open edit would still hand out the
    // backup lines.
    const bool saved = co_await m_list.onEditSaveDo();
    if (!self || !saved)
        co_return false;
    LyricStore *lyric = lyricStore();
    if (!lyric)
        co_return false;
    const bool uploaded = co_await lyric->service()->post_set_create_src(record());
    if (!self || !uploaded)
        co_return false;
    // The page closes with true only after a successful upload; a failure leaves it open with its
    // lines.
    MyRoute_c::back(true);
    co_return true;
}

// Drops the characters that Windows forbids in file names, and dots as well, without putting
// anything in their place: "a/b: c.d" becomes "ab cd". A name made only of such characters comes
// out empty.
QString LyricSrcEditListPage::fileNameOf(const QString &name)
{
    QString out;
    for (const QChar c : name)
        if (!QStringLiteral("*?:\"<>|./\\").contains(c))
            out += c;
    return out;
}

QCoro::Task<std::optional<QString>> LyricSrcEditListPage::downloadTask()
{
    LyricStore *lyric = lyricStore();
    // The flag keeps a second download from starting while one is being written.
    if (!lyric || m_downloading)
        co_return std::nullopt;
    QPointer<LyricSrcEditListPage> self(this);
    m_downloading = true;
    emit downloadingChanged();
    const std::optional<QString> file = co_await lyric->saveLyricToFile(record().src, fileNameOf(m_lyric.name));
    if (self) {
        self->m_downloading = false;
        emit self->downloadingChanged();
    }
    // Placed outside the self test and free of members, so the file's location is reported even
    // when the page was closed meanwhile.
    if (file)
        myDetach(MyPopup::showGetAlert(QStringLiteral("歌词下载成功"),
                                       MyAlertOpt{.contentStr = QStringLiteral("歌词文件位置：") + QFileInfo(*file).absoluteFilePath()}),
                 QStringLiteral("歌词下载成功"), mylog());
    co_return file;
}

QCoro::Task<bool> LyricSrcEditListPage::reloadTask()
{
    LyricStore *lyric = lyricStore();
    if (!lyric)
        co_return false;
    QPointer<LyricSrcEditListPage> self(this);
    const std::optional<LyricSrcEntity_c> text = co_await lyric->load_lyric_src(m_lyric);
    // A failed load leaves both the record and the visible lines as they were, and no toast
    // appears.
    if (!text || !self)
        co_return false;
    self->m_lyric.src = *text;
    self->m_lyric.srcAvailable = true;
    self->m_store.update_list(text->lrc);
    MyPopup::showSWinToast(QStringLiteral("已刷新"));
    co_return true;
}

MyQmlTask LyricSrcEditListPage::addFromEmpty() { return addFromEmptyTask(); }
MyQmlTask LyricSrcEditListPage::save() { return saveTask(); }
MyQmlTask LyricSrcEditListPage::reload() { return reloadTask(); }
MyQmlTask LyricSrcEditListPage::download()
{
    // The page is passed as a parameter, not captured: parameters are copied into the coroutine's
    // frame, while captures would die with this temporary lambda at the first suspension.
    return [](QPointer<LyricSrcEditListPage> self) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return (co_await self->downloadTask()).has_value();
    }(this);
}

// ---- the time picker

int LyricSrcEditListPage::msPart(qint64 totalMs)
{
    // The remainder takes the sign of the total, so negative ones are moved up into 0 to 999:
    // 61234 gives 234 and -250 gives 750.
    const qint64 m = totalMs - (totalMs / 1000) * 1000;
    return int(m < 0 ? m + 1000 : m);
}

// The wheels choose whole seconds only, so the old milliseconds are carried over: 75 on the wheels
// with 61234 before gives 75234.
qint64 LyricSrcEditListPage::withWheels(qint64 wheelSeconds, qint64 totalMs) { return wheelSeconds * 1000 + msPart(totalMs); }

// Stops at the full second instead of borrowing from it: 61234 becomes 61134, but 61050 becomes
// 61000.
qint64 LyricSrcEditListPage::msMinus100(qint64 totalMs) { return totalMs - std::min(msPart(totalMs), 100); }

qint64 LyricSrcEditListPage::msPlus100(qint64 totalMs)
{
    // Stops at 999 so the second never changes: 61234 becomes 61334, but 61950 becomes 61999.
    const int m = msPart(totalMs);
    return totalMs + (std::min(m + 100, 999) - m);
}

// Replaces only the part below the second, so 61234 with 5 gives 61005. n has to lie in 0 to 999,
// or the seconds would shift.
qint64 LyricSrcEditListPage::withMs(qint64 totalMs, int n) { return totalMs - msPart(totalMs) + n; }

QCoro::Task<std::optional<qint64>> LyricSrcEditListPage::askMsTask(qint64 totalMs)
{
    const std::optional<QString> text =
        co_await askText(MyViewStr_e::labelText_editLyricTime_ms(), QString(), QString::number(msPart(totalMs)), [](const QString &t) {
            // The same parser judges the text here and converts it below, so a text that closed
            // the page cannot yield -1 there.
            if (parseMs(t) >= 0)
                return true;
            MyPopup::showSWinToast(MyViewStr_e::tip_editLyric_timeMS_err());
            return false;
        });
    if (!text)
        co_return std::nullopt;
    co_return withMs(totalMs, parseMs(*text));
}

MyQmlTask LyricSrcEditListPage::askMs(qint64 totalMs)
{
    return [](qint64 total) -> QCoro::Task<QVariant> {
        const std::optional<qint64> ms = co_await askMsTask(total);
        // Leaving the input page gives an invalid QVariant, which keeps a cancel apart from a
        // chosen time of 0.
        co_return ms ? QVariant(*ms) : QVariant();
    }(totalMs);
}

int LyricSrcEditListPage::parseMs(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // -1 stands for any unusable text, which works because valid values start at 0. Digits are
    // read as a plain number, not as a decimal fraction: "5" means 5 ms and " 050 " means 50.
    return ok && n >= 0 && n <= 999 ? n : -1;
}
