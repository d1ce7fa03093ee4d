#pragma once

#include "LyricEntity.h"
#include "MyLoadPlain_c.h"
#include "MyNetTypes.h"
#include "SongEntity.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

class LyricStore;

// The lyric requests of the maker's service, with the caches that let lyrics seen once work
// without it. Part of LyricStore, which owns one (LyricStore::service()).
//
// Requests (each with its own texts by answer code; "shown": a failure is a toast):
//   GET  /api/lyric/get/src              ?lrcid                 a text (doErrTip)
//   GET  /api/lyric/get/info/bylrcids    ?lrcid=…&lrcid=…&load_all=false   records (doErrTip)
//   POST /api/lyric/get/recommend        form info, audioSrc, hash1, hash2   lyric ids (never shown)
//   GET  /api/search/lyric               ?str                   lyric ids (shown)
//   POST /api/lyric/add/create           ?name&artist&copyright&access&depict, JSON text   new id
//   POST /api/lyric/add/use              ?audio_src_hash1&audio_src_hash2, form info, audio_src,
//                                        lyric_src              (never shown)
//   POST /api/lyric/set/create/info      form lrcid, name, artist, copyright, access, depict
//   POST /api/lyric/set/create/src       ?lrcid, JSON text
//   POST /api/lyric/remove/create        ?lrcid
//   POST /api/lyric/order/create         JSON list of lyric ids
//   GET  /api/lyric/get/create           the user's lyric ids
//   GET  /api/lyric/get/create/info      the user's lyric records
//
// Caches, written by tasks of their own after a successful answer and read (a use counted) when
// the service cannot be reached (no usable answer, code -1):
//   the lyric-text collection   a text by lyric id (sync time: the record's lasted_time or now)
//   the lyric collection        a record without its text by lyric id
//   settings 1110000 / 1110003  the user's lyric ids / records, each with the uid that wrote it
//                               (1110005 / 1110006, written in the same transaction): a row
//                               serves only the account that wrote it
// An answer the client cannot read under a success code is logged ("json解析错误"), shown with
// the request's failure text where it shows its failures, and changes nothing stored or shown.
// Records of the service never name a file of this machine (LyricEntity_c::fromServiceJson).
class LyricService : public QObject {
    Q_OBJECT

public:
    explicit LyricService(LyricStore *store);

    // The signed-in user's lyrics in the service's order.
    const QList<LyricEntity_c> &lrcs_my() const { return m_lrcsMy; }
    void set_lrcs_my(QList<LyricEntity_c> list);

    // The text of a service lyric; none for an id below 0 or on failure.
    QCoro::Task<std::optional<LyricSrcEntity_c>> load_lyric_src_byNet(qint64 lrcid, std::optional<qint64> lastedTime,
                                                                     bool doErrTip);
    // The records of the ids in the ids' order (records that match no id after them), each
    // marked infoAvailable; an empty list at once for no ids; none on failure.
    QCoro::Task<std::optional<QList<LyricEntity_c>>> load_lyric_bylrcids(QList<qint64> lrcids, bool doErrTip);
    // The service's lyrics for a song: info is name + " " + artist; the hashes go along when known.
    QCoro::Task<std::optional<QList<LyricEntity_c>>> load_recommend_lyric(QString info, SongAudioSrc_c audioSrc,
                                                                          std::optional<QString> hash1,
                                                                          std::optional<QString> hash2);
    QCoro::Task<std::optional<QList<LyricEntity_c>>> load_search(QString text);

    // The new lyric's id, or none.
    QCoro::Task<std::optional<qint64>> post_add_create_lyric(LyricEntity_c record);
    QCoro::Task<bool> post_addUseLyric(SongAudioSrc_c audioSrc, SongLyricSrc_c lyricSrc, SongInfoEntity_c info,
                                       std::optional<QString> hash1, std::optional<QString> hash2);
    // Then reloads the user's lyrics (not waited for), whatever the answer.
    QCoro::Task<bool> post_set_create_info(LyricEntity_c record);
    QCoro::Task<bool> post_set_create_src(LyricEntity_c record);
    // Then reloads the user's lyrics (not waited for), whatever the answer.
    QCoro::Task<bool> post_remove_created_lyric(LyricEntity_c record);
    // Then, when it succeeded, reloads the user's lyrics (not waited for).
    QCoro::Task<bool> post_order_create(QList<qint64> lrcids);

    // The signed-in user's lyric ids and records by the plan, into lrcs_my; false when nobody
    // is signed in, either could not be loaded, or the user changed meanwhile.
    QCoro::Task<bool> load_created(MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache);
    QCoro::Task<std::optional<QList<LyricEntity_c>>> load_created_listInfo(MyLoadPlain_e loadPlain);

    QCoro::Task<> signIn_todo(bool isInitApp);
    void signOut_todo();

    // Orders records by an id list: for each id in turn the first record at or after the next
    // slot with that id moves into the slot and is marked as the service lists it
    // (infoAvailable true; srcAvailable, islove, isused false); the rest stay after.
    static void orderByLrcids(QList<LyricEntity_c> &records, const QList<qint64> &lrcids);

signals:
    void lrcs_myChanged();

private:
    QCoro::Task<std::optional<QList<qint64>>> createdIdsByNet(qint64 uid, MyObj_c<bool> *unreachable);
    QCoro::Task<std::optional<QList<qint64>>> createdIdsByCache(qint64 uid);
    QCoro::Task<std::optional<QList<LyricEntity_c>>> createdInfosByNet(qint64 uid, MyObj_c<bool> *unreachable);
    QCoro::Task<std::optional<QList<LyricEntity_c>>> createdInfosByCache(qint64 uid);
    QCoro::Task<std::optional<QList<LyricEntity_c>>> recordsByCache(QList<qint64> lrcids);
    // Recommendation and search: the ids answered (a number given first), then their records.
    QCoro::Task<std::optional<QList<LyricEntity_c>>> idsThenRecords(QString path, MyQuery query, MyNetBody form,
                                                                    QHash<qint64, QString> texts, bool doErrTip,
                                                                    QString leading);

    LyricStore *m_store;
    QList<LyricEntity_c> m_lrcsMy;
};
