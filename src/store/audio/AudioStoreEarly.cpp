// The early start of handed files (see AudioStore::prepareHandedFilesEarly).
#include "AudioStore.h"

#include "MyDataBase_c.h"
#include "MyEQConfig.h"
#include "MyHandedFiles.h"
#include "MyMpvEngine.h"
#include "MyMpvProperty.h"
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

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// What the start found: the file to play early and the stored playback settings it plays with,
// as the audio store would restore them (see AudioStore::initDo).
struct MyEarlyPlay {
    QString address;
    double volume01 = 1;
    bool fadeIn = true;
    double rate = 1;
    double pitch = 1;
    bool pitchCorrection = true;
    QString equalizer;   // the equaliser's filter text; empty when it is off or has no bands
    bool replayGain = false;
    qint64 sampleRate = 0;

    // The engine options of these settings, set on libmpv's handle before the file plays.
    MyMpvOptions options() const
    {
        MyMpvOptions out;
        const double speed = pitchCorrection ? pitch : rate * pitch;
        if (qAbs(speed - 1) > 1e-9)
            out.append(std::pair(QByteArray("speed"), QByteArray::number(speed, 'f', 8)));
        if (const QString af = MyMpvEngine_c::composeAudioFilters(equalizer, rate, pitch, pitchCorrection); !af.isEmpty())
            out.append(std::pair(QByteArray("af"), af.toUtf8()));
        if (replayGain)
            out.append(std::pair(QByteArray("replaygain"), QByteArray("track")));
        if (sampleRate > 0)
            out.append(std::pair(QByteArray("audio-samplerate"), QByteArray::number(sampleRate)));
        return out;
    }
};

struct MyEarlyState {
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool started = false;
    bool done = false;
    std::optional<MyEarlyPlay> play;
    QString whyNot;              // why nothing plays early, when nothing does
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
    // A file of a newer version is kept aside at the start (DataBaseStore): its settings are not
    // this start's.
    qint64 version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
        version = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    query = nullptr;
    // One read of the file for all rows (a snapshot of its own each would take the log's locks
    // again and again).
    if (version >= 1 && version <= MyDataBase_c::schemaVersion && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT id, data FROM SingletionDB WHERE id = ?1", -1, &query, nullptr) == SQLITE_OK) {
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

std::optional<double> readReal(const QHash<qint64, QString> &rows, qint64 id)
{
    bool ok = false;
    const double v = rows.value(id).trimmed().toDouble(&ok);
    return ok && rows.contains(id) && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::optional<MyEarlyPlay> findEarlyPlay(const QStringList &args, QString *whyNot)
{
    const QList<qint64> ids{SettingStore::firstStartRow, AudioStore::kIdUseAudioLib, MyAudioPlayer_c::kIdVolume,
                            AudioStore::kIdVolumeFade, PlaylistStore::kIdLocalSongsConfig, MyAudioPlayer_c::kIdSpeed,
                            MyAudioPlayer_c::kIdPitch, AudioStore::kIdAudioPitchCorrection, AudioStore::kIdEqualizer,
                            AudioStore::kIdEQlist, AudioStore::kIdLoudnessEnhancer, AudioStore::kIdAudioSamplerate};
    const std::optional<QHash<qint64, QString>> rows = readSettingRows(ids);
    // Nothing plays before the first start is agreed to, nor with the second engine.
    if (!rows) {
        *whyNot = QStringLiteral("the settings could not be read");
        return std::nullopt;
    }
    if (!rows->contains(SettingStore::firstStartRow)) {
        *whyNot = QStringLiteral("the first start is not agreed to");
        return std::nullopt;
    }
    if (const QString lib = rows->value(AudioStore::kIdUseAudioLib); MyAudioBaseLib_c::fromStored(&lib) != MyAudioBaseLib_e::Libmpv) {
        *whyNot = QStringLiteral("the second engine plays");
        return std::nullopt;
    }
    // Each setting read as the audio store and the player read it at a normal start.
    MyEarlyPlay play;
    if (const auto v = readReal(*rows, MyAudioPlayer_c::kIdVolume))
        play.volume01 = std::clamp(*v, 0.0, 1.0);
    bool ok = false;
    // Stored as position + 1, out of range clamped (as the audio store reads it).
    const qint64 fade = rows->value(AudioStore::kIdVolumeFade).trimmed().toLongLong(&ok);
    if (ok) {
        const auto type = MyVolumeFadeType_e(std::clamp<qint64>(fade, 1, 4) - 1);
        play.fadeIn = type == MyVolumeFadeType_e::Awaly || type == MyVolumeFadeType_e::OnlySwitchSong;
    }
    if (const auto v = readReal(*rows, MyAudioPlayer_c::kIdSpeed))
        play.rate = MyAudioPlayer_c::speedInRange(*v);
    if (const auto v = readReal(*rows, MyAudioPlayer_c::kIdPitch))
        play.pitch = MyAudioPlayer_c::pitchInRange(*v);
    play.pitchCorrection = rows->value(AudioStore::kIdAudioPitchCorrection) != QLatin1String("false");
    if (rows->value(AudioStore::kIdEqualizer) == QLatin1String("true")) {
        if (const auto bands = MyEQConfigItem_c::listFromJsonText(rows->value(AudioStore::kIdEQlist)))
            play.equalizer = MyEQConfigItem_c::toFilterText(*bands);
    }
    play.replayGain = rows->value(AudioStore::kIdLoudnessEnhancer) == QLatin1String("true");
    if (const qint64 rate = rows->value(AudioStore::kIdAudioSamplerate).trimmed().toLongLong(&ok); ok)
        play.sampleRate = MyMpvProperty_audioSamplerate_e::normalize(rate);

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
    *whyNot = QStringLiteral("no handed file plays");
    return std::nullopt;
}

// Starts the file found at the fade's first step, as the player's start would; once (the
// state's mutex is held).
void requestFound(MyEarlyState &state)
{
    if (state.requested || !state.play)
        return;
    const double level = state.play->fadeIn ? state.play->volume01 / 5 : state.play->volume01;
    state.requested = myMpvRequestEarly(state.play->address.toUtf8(), level, state.play->options());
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
        QString whyNot;
        try {
            play = findEarlyPlay(args, &whyNot);
        } catch (...) {
            // The play queue plays the files in its turn.
            whyNot = QStringLiteral("the settings could not be read");
        }
        MyEarlyState &shared = earlyState();
        {
            std::lock_guard lock(shared.mutex);
            shared.play = std::move(play);
            shared.whyNot = whyNot;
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
        if (!state.started)
            return;
        if (!state.requested || !state.play) {
            // The play queue plays the files in its turn.
            mylog().config(MyLogItem(QStringLiteral("handed files not started early"),
                                     QStringList{!state.done  ? QStringLiteral("the settings were not read in time")
                                                 : state.play ? QStringLiteral("not asked for in time")
                                                              : state.whyNot}));
            return;
        }
        play = state.play;
    }
    mylog().config(MyLogItem(QStringLiteral("handed file started early"), QStringList{play->address}));
    MyEngineMedia_c media;
    media.address = play->address;
    media.isLocal = true;
    // A handed file never resumes at the remembered position of the last queue.
    has_initCurrent = true;
    // The player starts from the settings the file plays with, so nothing it sets before the
    // store's own restore undoes them (the store restores the same values later).
    m_player->takeEarlySettings(play->rate, play->pitch, play->pitchCorrection, play->equalizer);
    myDetach(m_player->startEarly(media, play->volume01, play->fadeIn), QStringLiteral("startEarly"), mylog());
}
