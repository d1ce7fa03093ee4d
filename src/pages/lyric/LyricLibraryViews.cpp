/*
 * Connects the lyric library to QML and to the song lists. The registration function does its work
 * once: it installs a binder through SongLyricBinder_i and then registers the view types. The
 * binder answers the song lists by opening the selection sheet, reporting a used lyric to the
 * service and setting the current lyric. The caller can await the sheet, while the other two run
 * detached and return nothing to it.
 */
#include "LyricLibraryViews.h"

#include "GlobalStore.h"
#include "LyricFormCtrl.h"
#include "LyricOffsetSheet.h"
#include "LyricSelectBottomsheet.h"
#include "LyricService.h"
#include "LyricStore.h"
#include "LyricUploadFlow.h"
#include "LyricsPageCtrl.h"
#include "MyTask.h"
#include "PlaylistSongsTypes.h"

#include <QQmlEngine>

namespace {

// "绑定歌词" of the song lists: the selection sheet, the report of a service lyric, and the
// binding made current.
class LyricSongBinder : public SongLyricBinder_i {
public:
    QCoro::Task<> showSelectLyric(SongLyricSrc_c current, std::function<void(SongLyricChoice_c)> onSelect,
                                  QString songName) override
    {
        // The callback holds its own copy of onSelect, so it does not depend on this coroutine's
        // parameters; an empty function is skipped. A lyric without src_position yields an empty
        // srcInfoValue, which the receiver cannot tell from an empty position.
        LyricSelectBottomsheet::Confirm confirm = [onSelect](LyricEntity_c chosen, SongLyricSrc_c binding) {
            SongLyricChoice_c choice{.lrcid = chosen.lrcid,
                                     .type = chosen.type,
                                     .srcInfoValue = chosen.src_info.src_position.value_or(QString()),
                                     .binding = binding};
            if (onSelect)
                onSelect(choice);
        };
        QCoro::Task<> showing = LyricSelectBottomsheet::showSelectLyric(std::move(current), std::move(confirm), std::move(songName));
        co_await std::move(showing);
    }
    void postAddUseLyric(SongAudioSrc_c source, SongLyricSrc_c binding, SongInfoEntity_c info) override
    {
        // Without a LyricStore the report is dropped silently. The arguments are moved into the
        // call, as this function owns its copies and does not use them again.
        if (LyricStore *store = MyStoreRegistry::has<LyricStore>() ? LyricStore::to() : nullptr)
            myDetach(store->service()->post_addUseLyric(std::move(source), std::move(binding), std::move(info), std::nullopt,
                                                        std::nullopt),
                     QStringLiteral("绑定歌词"), LyricStore::mylog());
    }
    void setCurrentLyric(SongLyricSrc_c binding) override
    {
        if (LyricStore *store = MyStoreRegistry::has<LyricStore>() ? LyricStore::to() : nullptr)
            myDetach(store->set_slrc(std::move(binding)), QStringLiteral("绑定歌词"), LyricStore::mylog());
    }
};

} // namespace

void myRegisterLyricLibraryViewTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Static, because setInstance is given only the address and the binder is used long after this
    // function has returned.
    static LyricSongBinder binder;
    SongLyricBinder_i::setInstance(&binder);
    static const char *uri = "Tesselo.Stores";
    qmlRegisterType<LyricsPageCtrl>(uri, 1, 0, "LyricsPageCtrl");
    qmlRegisterType<LyricFormCtrl>(uri, 1, 0, "LyricFormCtrl");
    // QML reports this text when a document tries to create one of the types below itself.
    const QString made = QStringLiteral("made by its page or sheet");
    qmlRegisterUncreatableType<LyricCtrlList>(uri, 1, 0, "LyricCtrlListCtrl", made);
    qmlRegisterUncreatableType<LyricLocalList>(uri, 1, 0, "LyricLocalListCtrl", made);
    qmlRegisterUncreatableType<LyricScanSheetCtrl>(uri, 1, 0, "LyricScanSheetCtrl", made);
    qmlRegisterUncreatableType<LyricUploadFlow>(uri, 1, 0, "LyricUploadFlow", made);
    qmlRegisterUncreatableType<LyricSelectBottomsheet>(uri, 1, 0, "LyricSelectBottomsheet", made);
    qmlRegisterUncreatableType<LyricOffsetSheet>(uri, 1, 0, "LyricOffsetSheet", made);
}
