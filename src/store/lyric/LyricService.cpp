/*
 * Asks the lyric service for texts, records and the user's own lyrics, sends changes to it, and
 * keeps database copies for when it cannot be reached. Searches and recommendations return ids,
 * which idsThenRecords turns into records through load_lyric_bylrcids. load_created does the same
 * for the signed-in user's list, from the cache, the service or both, and ends in set_lrcs_my.
 * Cache writes run detached, so a caller gets its answer without waiting for them. Account, object
 * and database can change during a wait, so they are checked again afterwards.
 */
#include "LyricService.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyEntityJson.h"
#include "MyNet_c.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "MyServiceCall.h"
#include "MyTask.h"
#include "PlaylistUserLists.h"
#include "SettingStore.h"
#include "SingletionDBManager.h"
#include "UserStore.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

namespace {

using myservice::getEnvelope;
using myservice::postForm;
using myservice::postJson;

const MyLogger &mylog() { return LyricStore::mylog(); }

// Null when no database store is registered; the cache functions then do nothing or report a miss.
DataBaseStore *db() { return MyStoreRegistry::has<DataBaseStore>() ? GlobalStore::database_s() : nullptr; }

// The caches below are written by work nobody waits for (detached): the database may close while
// it waits for a row (the program quits, a new home is opened), so the store is held by a guarded
// pointer and each step after a wait checks it is still there.
using DbRef = QPointer<DataBaseStore>;

qint64 signedInUid() { return PlaylistUserLists::signedInUid(); }

template <typename T>
void detach(QCoro::Task<T> task, const QString &what)
{
    myDetach(std::move(task), what, mylog());
}

// An answer under a success code that cannot be read (see myservice::unreadableAnswer).
void unreadableAnswer(const QString &path, const QString &failText, const QString &error, bool show)
{
    myservice::unreadableAnswer(mylog(), path, failText, error, show);
}

// The records of a list answer, read as records of the service.
std::optional<QList<LyricEntity_c>> recordsOf(const ordered_json &data, QString &error)
{
    return myservice::recordsOf<LyricEntity_c>(data, error,
                                               [](const ordered_json &item) { return LyricEntity_c::fromServiceJson(item); });
}

// The ids as a JSON array, so 3 and 8 give a text that createdIdsByCache can parse back into the
// same list.
QString idListText(const QList<qint64> &ids)
{
    ordered_json j = ordered_json::array();
    for (qint64 id : ids)
        j.push_back(id);
    return dumpJson(j);
}

// A cache row of the user's list and the row of the uid that wrote it, in one transaction.
QCoro::Task<> writeOwnedRow(qint64 id, qint64 ownerId, QString value, qint64 uid)
{
    // The second row holds the uid as text. readOwnedRow compares it with the uid asking, which
    // keeps one account's list from being shown to another on the same machine.
    DbRef d = db();
    if (!d)
        co_return;
    SingletionEntityDB row = co_await SingletionEntityDB::syncGetDB(std::move(value), id, &d->singletion.get());
    if (!d)
        co_return;
    QString writer = QString::number(uid);
    SingletionEntityDB owner = co_await SingletionEntityDB::syncGetDB(std::move(writer), ownerId, &d->singletion.get());
    if (!d)
        co_return;
    QList<SingletionEntityDB> rows{row, owner};
    co_await d->singletion->sets(rows);
}

// The value of a cache row of the user's list when `uid` wrote it; its use counted.
QCoro::Task<std::optional<QString>> readOwnedRow(qint64 id, qint64 ownerId, qint64 uid)
{
    DbRef d = db();
    if (!d)
        co_return std::nullopt;
    const QList<std::optional<SingletionEntityDB>> rows = co_await d->singletion->gets(id, ownerId);
    if (!d)
        co_return std::nullopt;
    // value() gives an empty optional when the answer is shorter than the two ids asked for, so a
    // short answer is a miss and not an access out of range.
    const std::optional<SingletionEntityDB> &row = rows.value(0);
    const std::optional<SingletionEntityDB> &owner = rows.value(1);
    // A miss is a missing or empty list, a missing owner, or an owner other than uid. Owner text
    // that is not a number parses to an empty optional, which equals no uid.
    if (!row || !row->info.data || row->info.data->isEmpty() || !owner || !owner->info.data
        || MyParse_c::tryParseInt(*owner->info.data) != uid)
        co_return std::nullopt;
    // The use is counted for the list's row only, and only once the owner has matched.
    PlaylistUserLists::cacheRead(QStringLiteral("SingletionDB"), {id}, d->singletion->addUses(QList<qint64>{id}));
    co_return row->info.data;
}

// A lyric text read off the GUI thread (a text of the service can be megabytes, hundreds of
// thousands of lines): the text (with the JSON its cache row gets, for a service answer), or the
// error.
struct TextRead {
    std::optional<LyricSrcEntity_c> text;
    QString json;
    QString error;
};

// The data of a successful answer: a text holding the text record's JSON, the record itself, or
// "" for an empty text. Runs on a worker: it touches only its argument.
TextRead readServiceText(const ordered_json &data)
{
    TextRead out;
    try {
        // The non-empty string is tested first, so the later string branch sees only "". That one
        // gives an empty text record, which is a success; a number, list or null is an error.
        if (data.is_string() && !data.get_ref<const std::string &>().empty())
            out.text = LyricSrcEntity_c::fromJson(myjson::parse(data.get_ref<const std::string &>()));
        else if (data.is_object())
            out.text = LyricSrcEntity_c::fromJson(data);
        else if (data.is_string())
            out.text = LyricSrcEntity_c();
        else
            out.error = QStringLiteral("not a lyric text: ") + QString::fromUtf8(data.type_name());
        // The cache row's JSON is made here too, as writing out megabytes would hold up the GUI
        // thread as much as reading them.
        if (out.text)
            out.json = out.text->toJsonStr();
    } catch (const std::exception &e) {
        // toJsonStr may throw after the text was set. Callers test only whether there is a text,
        // so a failed read must leave none.
        out.text.reset();
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

// The text of a cache row's data. Runs on a worker.
TextRead readCachedText(const QString &stored)
{
    TextRead out;
    try {
        // Kept in a variable because the view passed to the parser does not own the bytes.
        const QByteArray utf8 = stored.toUtf8();
        out.text = LyricSrcEntity_c::fromJson(myjson::parse(myjson::view(utf8)));
    } catch (const std::exception &e) {
        out.error = myjson::errorText(e);
    }
    return out;
}

// Stores one text under its lyric id. The time is the one the caller knows, or now when it has
// none. The database is checked again after the first wait, since nobody waits for this task and
// the store may have closed.
QCoro::Task<> cacheText(qint64 lrcid, QString json, std::optional<qint64> syncTime)
{
    DbRef d = db();
    if (!d)
        co_return;
    LyricSrcEntityDB row = co_await LyricSrcEntityDB::syncGetDB(std::move(json), lrcid, syncTime.value_or(MyEntityDBBase::now()),
                                                               &d->lyricSrc.get());
    if (!d)
        co_return;
    co_await d->lyricSrc->sets(row);
}

QCoro::Task<> cacheRecords(QList<LyricEntity_c> records)
{
    // A plain pointer will do here: the one wait is the last statement, and d is not used after
    // it.
    DataBaseStore *d = db();
    if (!d || records.isEmpty())
        co_return;
    QList<LyricEntityDB> rows;
    for (const LyricEntity_c &r : std::as_const(records)) {
        LyricEntityDB row;
        row.id = r.lrcid;
        row.updateData(r.toJsonStr_noSrc(), r.lasted_time);
        rows << row;
    }
    co_await d->lyric->sets(rows);
}

} // namespace

LyricService::LyricService(LyricStore *store)
    : QObject(store)
    , m_store(store)
{
}

// Each change of the user's list goes through here, so that the list, its signal and the store's
// update stay together.
void LyricService::set_lrcs_my(QList<LyricEntity_c> list)
{
    m_lrcsMy = std::move(list);
    emit lrcs_myChanged();
    m_store->update();
}

// Brings the records into the order of the ids by swapping each match to the next free slot.
// Records 7, 8, 9 with ids 9, 5, 7 become 9, 8, 7 after the first id; 5 matches nothing; 7 is then
// swapped to slot 1, giving 9, 7, 8. Records no id names end up behind the others, in no promised
// order.
void LyricService::orderByLrcids(QList<LyricEntity_c> &records, const QList<qint64> &lrcids)
{
    qsizetype slot = 0;
    for (qint64 id : lrcids) {
        // The search starts at the free slot, so a placed record is not found again: an id given
        // twice takes a second slot only if there is a second record with it.
        for (qsizetype j = slot; j < records.size(); ++j) {
            if (records[j].lrcid != id)
                continue;
            records.swapItemsAt(slot, j);
            LyricEntity_c &r = records[slot];
            // Only matched records get these flags set; what stays behind keeps the flags it was
            // read with.
            r.infoAvailable = true;
            r.srcAvailable = false;
            r.islove = false;
            r.isused = false;
            ++slot;
            break;
        }
    }
}

// --- texts and records ----------------------------------------------------------------------

QCoro::Task<std::optional<LyricSrcEntity_c>> LyricService::load_lyric_src_byNet(qint64 lrcid, std::optional<qint64> lastedTime,
                                                                               bool doErrTip)
{
    // A negative id ends here without a request and without a look into the cache.
    if (lrcid < 0)
        co_return std::nullopt;
    const QString path = QStringLiteral("/api/lyric/get/src");
    const QString failText = QStringLiteral("加载歌词内容失败");
    const QHash<qint64, QString> texts{{4010, QStringLiteral("未输入歌词ID")},
                                       {4011, failText},
                                       {4012, QStringLiteral("该歌词已被删除")},
                                       {4014, QStringLiteral("该歌词已被锁定")},
                                       {4001, QStringLiteral("获取歌词内容时权限不足")},
                                       {5000, QStringLiteral("服务器错误")}};
    // Each request is made before its co_await: GCC 12 rejects braced lists inside a co_await
    // expression and destroys some of its temporaries twice.
    MyQuery query{{QStringLiteral("lrcid"), QString::number(lrcid)}};
    QCoro::Task<MyResponse_c> asking = getEnvelope(path, texts, std::move(query), doErrTip);
    MyResponse_c env = co_await std::move(asking);
    if (env.isSuccess()) {
        // The text and the cache row's JSON of it are made on a worker, which owns the payload.
        QFuture<TextRead> reading =
            QtConcurrent::run(myAnswerPool(), [data = std::move(env.data)] { return readServiceText(data); });
        TextRead read = co_await reading;
        if (!read.text) {
            unreadableAnswer(path, failText, read.error, doErrTip);
            co_return std::nullopt;
        }
        // The JSON and the text are separate members, so moving one into the cache task leaves the
        // other whole for the return below.
        detach(cacheText(lrcid, std::move(read.json), lastedTime), QStringLiteral("cache the lyric text"));
        co_return std::move(read.text);
    }
    // Only a failure that isFaild_external reports goes on to the cached text. Any other one ends
    // with nothing, even if a copy is stored.
    if (!env.isFaild_external())
        co_return std::nullopt;
    DbRef d = db();
    if (!d)
        co_return std::nullopt;
    const QList<std::optional<LyricSrcEntityDB>> rows = co_await d->lyricSrc->gets(lrcid);
    if (!d)
        co_return std::nullopt;
    const std::optional<LyricSrcEntityDB> &row = rows.value(0);
    if (!row || !row->info.data)
        co_return std::nullopt;
    // Read on a worker, as the service's answer is: the row holds the same megabytes.
    const QString stored = *row->info.data;
    QFuture<TextRead> reading = QtConcurrent::run(myAnswerPool(), [stored] { return readCachedText(stored); });
    TextRead read = co_await reading;
    if (!read.text) {
        mylog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{read.error, stored}));
        co_return std::nullopt;
    }
    // Counted only after the text could be read. If the database has closed meanwhile, the count
    // is dropped and the text is still returned.
    if (d)
        PlaylistUserLists::cacheRead(QStringLiteral("LyricSrcEntityDB"), {lrcid}, d->lyricSrc->addUses(QList<qint64>{lrcid}));
    co_return std::move(read.text);
}

// Reads the stored records of these ids. Ids without a row are left out, so the result can be
// shorter than the request; nothing at all is returned only when there is no database.
QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricService::recordsByCache(QList<qint64> lrcids)
{
    DbRef d = db();
    if (!d)
        co_return std::nullopt;
    const QList<std::optional<LyricEntityDB>> rows = co_await d->lyric->gets(lrcids);
    if (!d)
        co_return std::nullopt;
    QList<LyricEntity_c> records;
    QList<qint64> present;
    for (const std::optional<LyricEntityDB> &row : rows) {
        // An id asked for twice brings its row twice; the second is passed over, so that it is
        // neither shown nor counted again.
        if (!row || !row->info.data || present.contains(row->id))
            continue;
        present << row->id;
        const QByteArray utf8 = row->info.data->toUtf8();
        // A row that gives no record is skipped on its own; the others still go into the result.
        if (std::optional<LyricEntity_c> r = myjson::readJsonText(
                myjson::view(utf8), mylog(), "json 解析错误",
                [](const ordered_json &j) -> std::optional<LyricEntity_c> { return LyricEntity_c::fromServiceJson(j); },
                std::optional<LyricEntity_c>()))
            records << *r;
    }
    if (!present.isEmpty())
        PlaylistUserLists::cacheRead(QStringLiteral("LyricEntityDB"), present, d->lyric->addUses(present));
    co_return records;
}

QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricService::load_lyric_bylrcids(QList<qint64> lrcids, bool doErrTip)
{
    // No ids means an empty list, which is a success, and no request is made.
    if (lrcids.isEmpty())
        co_return QList<LyricEntity_c>();
    QPointer<LyricService> self(this);
    const QString failText = QStringLiteral("歌词信息加载失败");
    const QHash<qint64, QString> texts{{4010, QStringLiteral("未输入歌词ID")}, {4011, failText}};
    MyQuery query{{QStringLiteral("load_all"), QStringLiteral("false")}};
    // The ids are part of the address and not of the query object. An unreadable answer is
    // therefore reported under the bare path further down, without the long list.
    const QString path = QStringLiteral("/api/lyric/get/info/bylrcids?") + MyNet_c::listToUrlParams(lrcids);
    QCoro::Task<MyResponse_c> asking = getEnvelope(path, texts, std::move(query), doErrTip);
    const MyResponse_c env = co_await std::move(asking);
    if (!self)
        co_return std::nullopt;
    std::optional<QList<LyricEntity_c>> records;
    if (env.isSuccess()) {
        QString error;
        records = recordsOf(env.data, error);
        if (!records) {
            unreadableAnswer(QStringLiteral("/api/lyric/get/info/bylrcids"), failText, error, doErrTip);
            co_return std::nullopt;
        }
        // The cache task gets its own copy, taken before orderByLrcids reorders the records and
        // changes their flags.
        detach(cacheRecords(*records), QStringLiteral("cache the lyric records"));
    } else if (env.isFaild_external()) {
        records = co_await recordsByCache(lrcids);
    }
    // records is still empty when the failure was not an external one, and also when the cache had
    // no database to read.
    if (!self || !records)
        co_return std::nullopt;
    // Neither the service nor the cache is relied on for the order, so callers get the records in
    // the order of the ids they passed.
    orderByLrcids(*records, lrcids);
    co_return records;
}

// Sends a request that answers with ids and loads the records of those ids. A body that holds
// nothing means a GET, anything else a form POST. The result is empty for a request that failed
// and an empty list for one that found nothing, which callers can tell apart.
QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricService::idsThenRecords(QString path, MyQuery query, MyNetBody form,
                                                                              QHash<qint64, QString> texts, bool doErrTip,
                                                                              QString leading)
{
    QPointer<LyricService> self(this);
    // One task, awaited in a plain statement: GCC 12 miscompiles a co_await inside a conditional.
    QCoro::Task<MyResponse_c> asking = std::holds_alternative<std::monostate>(form)
                                           ? getEnvelope(path, texts, std::move(query), doErrTip)
                                           : postForm(path, texts, std::move(query), std::move(form), doErrTip);
    const MyResponse_c env = co_await std::move(asking);
    if (!self || !env.isSuccess())
        co_return std::nullopt;
    if (!env.data.is_array()) {
        unreadableAnswer(path, texts.value(4011), QStringLiteral("not a list of ids"), doErrTip);
        co_return std::nullopt;
    }
    QList<qint64> ids = MyParse_c::parseListItemToInt(env.data);
    // A text that is itself an id puts that lyric first: a search for "1234" answered with 50 and
    // 60 loads 1234, 50, 60. Ordinary words and negative numbers add nothing.
    if (const std::optional<qint64> id = MyParse_c::tryParseInt(leading); id && *id >= 0)
        ids.prepend(*id);
    // Checked after the leading id was added, so an answer without hits can still lead to one
    // record.
    if (ids.isEmpty())
        co_return QList<LyricEntity_c>();
    QCoro::Task<std::optional<QList<LyricEntity_c>>> records = load_lyric_bylrcids(ids, doErrTip);
    co_return co_await std::move(records);
}

// Builds the form and hands over to idsThenRecords without being a coroutine itself. A song info
// that reads as an id leads the result, and failures are not shown to the user, as doErrTip is
// false.
QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricService::load_recommend_lyric(QString info, SongAudioSrc_c audioSrc,
                                                                                   std::optional<QString> hash1,
                                                                                   std::optional<QString> hash2)
{
    ordered_json form = ordered_json::object();
    form["info"] = toStd(info);
    form["audioSrc"] = toStd(audioSrc.toString());
    // A hash that is not known is left out of the form instead of being sent as an empty text.
    if (hash1)
        form["hash1"] = toStd(*hash1);
    if (hash2)
        form["hash2"] = toStd(*hash2);
    // info is moved away only here; the form took its own copy above.
    return idsThenRecords(QStringLiteral("/api/lyric/get/recommend"), {}, std::move(form),
                          {{4010, QStringLiteral("缺少自动匹配歌词")}, {4011, QStringLiteral("自动匹配歌词失败")}}, false,
                          std::move(info));
}

QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricService::load_search(QString text)
{
    // The text is both the query and the leading id, so typing a lyric's id finds that lyric even
    // if the search does not.
    return idsThenRecords(QStringLiteral("/api/search/lyric"), {{QStringLiteral("str"), text}}, {},
                          {{4010, QStringLiteral("未输入搜索内容")}, {4011, QStringLiteral("搜索失败")}}, true, text);
}

// --- changes --------------------------------------------------------------------------------

QCoro::Task<std::optional<qint64>> LyricService::post_add_create_lyric(LyricEntity_c record)
{
    QHash<qint64, QString> texts{{4010, QStringLiteral("所需的输入信息不足")},
                                 {4011, QStringLiteral("输入信息格式错误")},
                                 {5000, QStringLiteral("歌词创建失败")}};
    // The describing fields travel in the query, while the lyric text itself is the JSON body.
    MyQuery query{{QStringLiteral("name"), record.name},
                  {QStringLiteral("artist"), record.artist},
                  {QStringLiteral("copyright"), QString::number(record.copyright)},
                  {QStringLiteral("access"), QString::number(record.access)},
                  {QStringLiteral("depict"), record.depict}};
    QCoro::Task<MyResponse_c> asking =
        postJson(QStringLiteral("/api/lyric/add/create"), std::move(texts), std::move(query), record.src.toJson());
    const MyResponse_c env = co_await std::move(asking);
    // The answer must be the new lyric's id. A success without an integer counts as a failure, so
    // the caller does not go on with an id that does not exist.
    if (!env.isSuccess({.checkDataNotEmpty = true}) || !env.data.is_number_integer())
        co_return std::nullopt;
    co_return env.data.get<qint64>();
}

QCoro::Task<bool> LyricService::post_addUseLyric(SongAudioSrc_c audioSrc, SongLyricSrc_c lyricSrc, SongInfoEntity_c info,
                                                 std::optional<QString> hash1, std::optional<QString> hash2)
{
    // The hashes go into the query and the other values into the form; a hash that is not given is
    // not sent at all.
    MyQuery query;
    if (hash1)
        query.append({QStringLiteral("audio_src_hash1"), *hash1});
    if (hash2)
        query.append({QStringLiteral("audio_src_hash2"), *hash2});
    ordered_json form = ordered_json::object();
    form["info"] = toStd(info.toString());
    form["audio_src"] = toStd(audioSrc.toString());
    form["lyric_src"] = toStd(lyricSrc.toString());
    QHash<qint64, QString> texts;
    QCoro::Task<MyResponse_c> asking =
        postForm(QStringLiteral("/api/lyric/add/use"), std::move(texts), std::move(query), std::move(form), false);
    const MyResponse_c env = co_await std::move(asking);
    co_return env.isSuccess();
}

QCoro::Task<bool> LyricService::post_set_create_info(LyricEntity_c record)
{
    QPointer<LyricService> self(this);
    ordered_json form = ordered_json::object();
    form["lrcid"] = record.lrcid;
    form["name"] = toStd(record.name);
    form["artist"] = toStd(record.artist);
    form["copyright"] = record.copyright;
    form["access"] = record.access;
    form["depict"] = toStd(record.depict);
    QHash<qint64, QString> texts{{4010, QStringLiteral("缺少希望修改的歌词ID")}, {4001, QStringLiteral("没有权限修改该歌词信息")}};
    MyQuery query;
    QCoro::Task<MyResponse_c> asking =
        postForm(QStringLiteral("/api/lyric/set/create/info"), std::move(texts), std::move(query), std::move(form));
    const MyResponse_c env = co_await std::move(asking);
    // The list is reloaded whether or not the change succeeded, and the caller's answer does not
    // wait for it. When the answer arrives, lrcs_my may therefore still hold the old record.
    if (self)
        detach(load_created(), QStringLiteral("load_created"));
    co_return env.isSuccess();
}

QCoro::Task<bool> LyricService::post_set_create_src(LyricEntity_c record)
{
    QHash<qint64, QString> texts{{4010, QStringLiteral("缺少希望修改的歌词ID")},
                                 {4011, QStringLiteral("歌词内容修改失败")},
                                 {4001, QStringLiteral("没有权限修改该歌词内容")}};
    // Only the id and the text are sent; other changed fields of the record need
    // post_set_create_info. The user's list is not reloaded here.
    MyQuery query{{QStringLiteral("lrcid"), QString::number(record.lrcid)}};
    QCoro::Task<MyResponse_c> asking =
        postJson(QStringLiteral("/api/lyric/set/create/src"), std::move(texts), std::move(query), record.src.toJson());
    const MyResponse_c env = co_await std::move(asking);
    co_return env.isSuccess();
}

QCoro::Task<bool> LyricService::post_remove_created_lyric(LyricEntity_c record)
{
    QPointer<LyricService> self(this);
    QHash<qint64, QString> texts{{4010, QStringLiteral("缺少希望删除的歌词ID")},
                                 {4011, QStringLiteral("输入信息格式错误")},
                                 {4001, QStringLiteral("没有权限删除该歌词")}};
    MyQuery query{{QStringLiteral("lrcid"), QString::number(record.lrcid)}};
    QCoro::Task<MyResponse_c> asking = postForm(QStringLiteral("/api/lyric/remove/create"), std::move(texts), std::move(query));
    const MyResponse_c env = co_await std::move(asking);
    // As after post_set_create_info, the reload runs detached and after a failure too, so the
    // removed record can stay in the list for a moment.
    if (self)
        detach(load_created(), QStringLiteral("load_created"));
    co_return env.isSuccess();
}

QCoro::Task<bool> LyricService::post_order_create(QList<qint64> lrcids)
{
    QPointer<LyricService> self(this);
    // The order of the array is the new order: sending 8, 3, 5 asks for 8 to come first.
    ordered_json body = ordered_json::array();
    for (qint64 id : lrcids)
        body.push_back(id);
    QHash<qint64, QString> texts{{4010, QStringLiteral("未输入歌词ID")}, {4011, QStringLiteral("歌词重排序失败")}};
    MyQuery query;
    QCoro::Task<MyResponse_c> asking =
        postJson(QStringLiteral("/api/lyric/order/create"), std::move(texts), std::move(query), std::move(body));
    const MyResponse_c env = co_await std::move(asking);
    const bool ok = env.isSuccess();
    // Unlike the two changes above, a refused order starts no reload, and the list stays as it is.
    if (ok && self)
        detach(load_created(), QStringLiteral("load_created"));
    co_return ok;
}

// --- the user's lyrics ----------------------------------------------------------------------

QCoro::Task<std::optional<QList<qint64>>> LyricService::createdIdsByNet(qint64 uid, MyObj_c<bool> *unreachable)
{
    const QString path = QStringLiteral("/api/lyric/get/create");
    const QString failText = QStringLiteral("加载用户创建的歌词失败");
    QCoro::Task<MyResponse_c> asking = getEnvelope(path, QHash<qint64, QString>{{5000, failText}});
    const MyResponse_c env = co_await std::move(asking);
    if (!env.isSuccess()) {
        // Tells the loader why there is no value: true for an external failure, false when the
        // request failed in another way. Callers that do not care pass null.
        if (unreachable)
            unreachable->value = env.isFaild_external();
        co_return std::nullopt;
    }
    if (!env.data.is_array()) {
        unreadableAnswer(path, failText, QStringLiteral("not a list of ids"), true);
        co_return std::nullopt;
    }
    const QList<qint64> ids = MyParse_c::parseListItemToInt(env.data);
    // Stored together with the uid the request was made for, not the one signed in when the answer
    // arrives.
    detach(writeOwnedRow(LyricStore::kIdMyLrcids, LyricStore::kIdMyLrcidsOwner, idListText(ids), uid),
           QStringLiteral("cache %1").arg(LyricStore::kIdMyLrcids));
    co_return ids;
}

QCoro::Task<std::optional<QList<qint64>>> LyricService::createdIdsByCache(qint64 uid)
{
    // A list written by another account comes back empty here, the same as no list at all.
    const std::optional<QString> value = co_await readOwnedRow(LyricStore::kIdMyLrcids, LyricStore::kIdMyLrcidsOwner, uid);
    if (!value)
        co_return std::nullopt;
    co_return MyParse_c::tryParseStringToListInt(*value);
}

// Works as createdIdsByNet does, but for the full records of the user's lyrics. An external
// failure is reported through the flag; an unreadable answer is reported to the user and leaves
// the flag alone.
QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricService::createdInfosByNet(qint64 uid, MyObj_c<bool> *unreachable)
{
    const QString path = QStringLiteral("/api/lyric/get/create/info");
    const QString failText = QStringLiteral("加载用户创建的歌词失败");
    QCoro::Task<MyResponse_c> asking = getEnvelope(path, QHash<qint64, QString>{{5000, failText}});
    const MyResponse_c env = co_await std::move(asking);
    if (!env.isSuccess()) {
        if (unreachable)
            unreachable->value = env.isFaild_external();
        co_return std::nullopt;
    }
    QString error;
    std::optional<QList<LyricEntity_c>> records = recordsOf(env.data, error);
    if (!records) {
        unreadableAnswer(path, failText, error, true);
        co_return std::nullopt;
    }
    // The answer's own JSON is stored, not the records made from it, so createdInfosByCache can
    // read it with the same recordsOf. It is written only once the answer has proved readable.
    detach(writeOwnedRow(LyricStore::kIdMyLyrics, LyricStore::kIdMyLyricsOwner, dumpJson(env.data), uid),
           QStringLiteral("cache %1").arg(LyricStore::kIdMyLyrics));
    co_return records;
}

QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricService::createdInfosByCache(qint64 uid)
{
    const std::optional<QString> value = co_await readOwnedRow(LyricStore::kIdMyLyrics, LyricStore::kIdMyLyricsOwner, uid);
    if (!value)
        co_return std::nullopt;
    // Set beforehand for a text that does not parse; recordsOf is then not called and could give
    // no reason of its own.
    QString error = QStringLiteral("not JSON");
    const ordered_json j = parseJsonOrDiscard(*value);
    std::optional<QList<LyricEntity_c>> records;
    if (!j.is_discarded())
        records = recordsOf(j, error);
    if (!records)
        mylog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{error}));
    co_return records;
}

QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricService::load_created_listInfo(MyLoadPlain_e loadPlain)
{
    // Read once and captured by both loaders, so that the cache and the network are asked for the
    // same account even if the user changes in between.
    const qint64 uid = signedInUid();
    return MyLoadPlain_c::inline_loadValue<QList<LyricEntity_c>>(
        [this, uid] { return createdInfosByCache(uid); },
        [this, uid](MyObj_c<bool> *unreachable) { return createdInfosByNet(uid, unreachable); }, loadPlain);
}

// Loads the ids of the user's lyrics, then their records, and shows the records in the order of
// the ids. The two come from separate requests or cache rows, and both must be there: if either
// fails, the list shown before stays.
QCoro::Task<bool> LyricService::load_created(MyLoadPlain_e loadPlain)
{
    const qint64 uid = signedInUid();
    // A negative uid means nobody is signed in, so there is no list to load.
    if (uid < 0)
        co_return false;
    QPointer<LyricService> self(this);
    QCoro::Task<std::optional<QList<qint64>>> loadIds = MyLoadPlain_c::inline_loadValue<QList<qint64>>(
        [this, uid] { return createdIdsByCache(uid); },
        [this, uid](MyObj_c<bool> *unreachable) { return createdIdsByNet(uid, unreachable); }, loadPlain);
    const std::optional<QList<qint64>> ids = co_await std::move(loadIds);
    // Checked before the second load starts: if uid 5 asked and uid 7 is signed in by now, the ids
    // are dropped and no records are requested for them.
    if (!self || !ids || signedInUid() != uid)
        co_return false;
    std::optional<QList<LyricEntity_c>> records = co_await load_created_listInfo(loadPlain);
    // A list of another account (a sign-out or a sign-in meanwhile) is not shown.
    if (!self || !records || signedInUid() != uid)
        co_return false;
    // A record the ids do not name is kept and ends up behind the ordered ones.
    orderByLrcids(*records, *ids);
    set_lrcs_my(std::move(*records));
    co_return true;
}

// Shows the cached list first, so that the user sees something without waiting for the network,
// and then replaces it with the service's. The two loads run one after the other, so the older
// list cannot overwrite the newer one.
QCoro::Task<> LyricService::signIn_todo(bool isInitApp)
{
    QPointer<LyricService> self(this);
    co_await load_created(MyLoadPlain_e::OnlyCache);
    if (!self)
        co_return;
    // The offline setting holds back the network only at the program's start. A sign-in made later
    // passes isInitApp as false and asks the service in any case.
    if (isInitApp && MyStoreRegistry::has<SettingStore>() && GlobalStore::setting_s()->offlineInitApp())
        co_return;
    // Detached, so the sign-in does not wait for the service. If the request fails, the cached
    // list stays on show.
    detach(load_created(MyLoadPlain_e::OnlyNet), QStringLiteral("load_created"));
}

// Empties the list on show but leaves the cache rows, which carry their owner's uid. A load still
// under way does not bring the list back once signedInUid gives another value, because
// load_created compares it after each wait.
void LyricService::signOut_todo() { set_lrcs_my({}); }
