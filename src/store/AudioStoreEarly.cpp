// The early start of handed files (see AudioStore::prepareHandedFilesEarly).
#include "AudioStore.h"

#include "MyDataBase_c.h"
#include "MyHandedFiles.h"
#include "MyMpvStart.h"
#include "PlaylistLocalLibrary.h"
#include "PlaylistStore.h"
#include "SettingStore.h"
#include "MyTask.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// What the start found: the file to play early, at which volume and whether it fades in.
struct MyEarlyPlay {
    QString address;
    double volume01 = 1;
    bool fadeIn = true;
};

struct MyEarlyState {
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool started = false;
    bool done = false;
    std::optional<MyEarlyPlay> play;
    bool requested = false;
    bool onlyInstance = false;   // known before the file was found
};

MyEarlyState &earlyState()
{
    static MyEarlyState state;
    return state;
}

// The settings rows by id, read from the database file without the program's database layer
// (which starts with the stores); none when the file cannot be read.
std::optional<QHash<qint64, QString>> readSettingRows(const QList<qint64> &ids)
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString file = docs + QStringLiteral("/database/sqlite/") + QLatin1String(MyDataBase_c::fileName);
    if (docs.isEmpty() || !QFileInfo::exists(file))
        return std::nullopt;
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(file);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    sqlite3_busy_timeout(db, 200);
    std::optional<QHash<qint64, QString>> rows;
    sqlite3_stmt *query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, data FROM SingletionDB WHERE id = ?1", -1, &query, nullptr) == SQLITE_OK) {
        rows.emplace();
        for (const qint64 id : ids) {
            sqlite3_bind_int64(query, 1, id);
            const int rc = sqlite3_step(query);
            if (rc == SQLITE_ROW) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(query, 1));
                rows->insert(id, text ? QString::fromUtf8(text) : QString());
            } else if (rc != SQLITE_DONE) {
                rows.reset();
                break;
            }
            sqlite3_reset(query);
        }
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

std::optional<MyEarlyPlay> findEarlyPlay(const QStringList &args)
{
    const QList<qint64> ids{SettingStore::firstStartRow, AudioStore::kIdUseAudioLib, MyAudioPlayer_c::kIdVolume,
                            AudioStore::kIdVolumeFade, PlaylistStore::kIdLocalSongsConfig};
    const std::optional<QHash<qint64, QString>> rows = readSettingRows(ids);
    // Nothing plays before the first start is agreed to, nor with the second engine.
    if (!rows || !rows->contains(SettingStore::firstStartRow))
        return std::nullopt;
    if (const QString lib = rows->value(AudioStore::kIdUseAudioLib); MyAudioBaseLib_c::fromStored(&lib) != MyAudioBaseLib_e::Libmpv)
        return std::nullopt;
    MyEarlyPlay play;
    bool ok = false;
    if (const double v = rows->value(MyAudioPlayer_c::kIdVolume).trimmed().toDouble(&ok); ok && std::isfinite(v))
        play.volume01 = std::clamp(v, 0.0, 1.0);
    // Stored as position + 1, out of range clamped (as the audio store reads it).
    const qint64 fade = rows->value(AudioStore::kIdVolumeFade).trimmed().toLongLong(&ok);
    if (ok) {
        const auto type = MyVolumeFadeType_e(std::clamp<qint64>(fade, 1, 4) - 1);
        play.fadeIn = type == MyVolumeFadeType_e::Awaly || type == MyVolumeFadeType_e::OnlySwitchSong;
    }
    const std::optional<QString> config = rows->contains(PlaylistStore::kIdLocalSongsConfig)
                                              ? std::optional<QString>(rows->value(PlaylistStore::kIdLocalSongsConfig))
                                              : std::nullopt;
    const MyLocalFileConfig_c filter = PlaylistLocalLibrary::startConfig(config);
    // The play queue's own check of handed files (without the tags), so both pick the same file.
    for (const QString &arg : args) {
        if (const MyHandedFile_c file = MyHandedFiles_c::checkPlayable(arg, filter); !file.skip) {
            play.address = QUrl::fromLocalFile(QFileInfo(file.path).absoluteFilePath()).toString();
            return play;
        }
    }
    return std::nullopt;
}

// Starts the file found at the fade's first step, as the player's start would; once (the
// state's mutex is held).
void requestFound(MyEarlyState &state)
{
    if (state.requested || !state.play)
        return;
    const double level = state.play->fadeIn ? state.play->volume01 / 5 : state.play->volume01;
    state.requested = myMpvRequestEarly(state.play->address.toUtf8(), level);
}

} // namespace

void AudioStore::prepareHandedFilesEarly(QStringList args)
{
    MyEarlyState &state = earlyState();
    {
        std::lock_guard lock(state.mutex);
        if (args.isEmpty() || std::exchange(state.started, true))
            return;
    }
    std::thread([args] {
        std::optional<MyEarlyPlay> play;
        try {
            play = findEarlyPlay(args);
        } catch (...) {
            // The play queue plays the files in its turn.
        }
        MyEarlyState &shared = earlyState();
        {
            std::lock_guard lock(shared.mutex);
            shared.play = std::move(play);
            shared.done = true;
            if (shared.onlyInstance)
                requestFound(shared);
        }
        shared.doneChanged.notify_all();
    }).detach();
}

void AudioStore::startHandedFileEarly()
{
    MyEarlyState &state = earlyState();
    std::unique_lock lock(state.mutex);
    if (!state.started)
        return;
    // Found by now as a rule (the settings and a file's first frames); a slow disk does not hold
    // the start up for long: the play queue plays the files in any case.
    state.doneChanged.wait_for(lock, std::chrono::milliseconds(300), [&state] { return state.done; });
    requestFound(state);
}

void AudioStore::startHandedFileWhenFound()
{
    MyEarlyState &state = earlyState();
    std::lock_guard lock(state.mutex);
    state.onlyInstance = true;
    if (state.done)
        requestFound(state);
}

void AudioStore::awaitHandedFileOutput(std::chrono::milliseconds cap)
{
    const auto until = std::chrono::steady_clock::now() + cap;
    MyEarlyState &state = earlyState();
    {
        std::unique_lock lock(state.mutex);
        if (!state.doneChanged.wait_until(lock, until, [&state] { return state.done; }) || !state.requested)
            return;
    }
    myMpvAwaitEarlyOutput(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()));
}

void AudioStore::playHandedFileEarly()
{
    MyEarlyState &state = earlyState();
    std::optional<MyEarlyPlay> play;
    {
        std::lock_guard lock(state.mutex);
        if (!state.requested || !state.play)
            return;
        play = state.play;
    }
    MyEngineMedia_c media;
    media.address = play->address;
    media.isLocal = true;
    // A handed file never resumes at the remembered position of the last queue.
    has_initCurrent = true;
    myDetach(m_player->startEarly(media, play->volume01, play->fadeIn), QStringLiteral("startEarly"), mylog());
}
