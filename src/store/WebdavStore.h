#pragma once

// The webdav area: this store; the clients and the uploads in src/store/webdav/; the connection
// list, form, folder browser and sheet in src/pages/webdav/; the views in qml/components/webdav/
// and qml/pages/webdav/.

#include "MyInputPattern_c.h"
#include "MyLoadPlain_c.h"
#include "LyricStore.h"
#include "MyLogger.h"
#include "MyStore.h"
#include "MyWebdavClient_c.h"
#include "SongEntity.h"
#include "WebdavEntity.h"

#include <QHash>

#include <optional>

// The WebDAV store: the user's WebDAV connections, one client per connection, and the song-info
// file that the program keeps in the folders it uploads to.
//
// Settings rows and cache rows:
//   1140000  the user's connections (list_my) as the service last listed them, a JSON array of
//            WebdavEntity_c objects; the credentials they carry are sealed (protected storage)
//   1140001  list a connection's folder once before its first song plays ("true"/"false")
//   WebdavEntityDB row <id>  one connection fetched by id, with its plain link and its sealed
//            user name and password; the row's sync time is the record's lasted_time
// Without the protected storage nothing secret is written: the credentials of a cached row are
// left empty, and a connection read back from the cache then fails to sign in.
//
// Connections (list_my) fill after a sign-in (cache first, then the service) and empty at
// sign-out; list changes are announced at once (listMyChanged), whatever hasDo says. Connections
// fetched by id (webdavItemMap) and their clients (clientMap) live until clearCache, a sign-out
// included, so a song playing keeps its connection.
//
// The credentials of a connection fetched by id arrive RSA-enciphered (hex of one PKCS#1 v1.5
// block per field) and are deciphered with the private key named by TESSELO_WEBDAV_KEY_FILE (an
// environment variable, else the build setting of that name). Without a key, or for a field that
// does not decipher, the field stays as received ("RSA解密错误" is logged with its length).
//
// Share files: for a folder P (ending in "/"), P + ".lorimel/info.json" holds a JSON array of
// the songs the program uploaded into P, and P + ".lorimel/icon/" their covers.
struct MyPlayerWebdavClient_c;

class WebdavStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool loadFilelistWhenFirstPlay READ loadFilelistWhenFirstPlay NOTIFY updated)
    Q_PROPERTY(int listMyCount READ listMyCount NOTIFY listMyChanged)

public:
    using MyStore::MyStore;

    static constexpr qint64 rowListMy = 1140000;
    static constexpr qint64 rowLoadFilelistWhenFirstPlay = 1140001;

    static WebdavStore *to();
    static const MyLogger &mylog();

    // The input bounds of the connection pages, counted in UTF-16 units.
    static const MyInputPattern_c &reg_name();       // 1 to 2000
    static const MyInputPattern_c &reg_depict();     // 0 to 2000
    static const MyInputPattern_c &reg_link();       // 0 to 5000
    static const MyInputPattern_c &reg_username();   // 0 to 1000
    static const MyInputPattern_c &reg_passwd();     // 0 to 1000
    static const MyInputPattern_c &reg_pem();        // 0 to 5000

    // --- connections -----------------------------------------------------------------------
    const QList<WebdavEntity_c> &list_my() const { return m_listMy; }
    int listMyCount() const { return int(m_listMy.size()); }
    // Whether a fetched list is still on its way to the cache row.
    bool isCachingList() const { return m_listRowWrites > 0; }
    void set_list_my(QList<WebdavEntity_c> list);

    // Restores row 1140001: "true" turns the option on; anything else leaves it off.
    QCoro::Task<> initDo() override;
    // Gives the player, the download queue and the other readers of WebDAV files their client.
    void onInit() override;
    void onClose() override;

    // After every sign-in: the cached list, waited for; then, unless this is the start-up
    // sign-in with the offline start on, the service's list, not waited for.
    QCoro::Task<> signIn_todo(bool isInitApp);
    // After a sign-out: list_my empties; clients, fetched connections and rows stay.
    void signOut_todo();

    // Loads list_my by the plan; false (nothing changed) when nobody is signed in or the load
    // failed. An empty list from the service empties list_my.
    QCoro::Task<bool> load_createListInfo(MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache);
    // One connection by id with plain credentials: the fetched one, else load_webdavItem.
    QCoro::Task<std::optional<WebdavEntity_c>> get_webdavItem(qint64 id);
    // The service's record (deciphered, cached), or the cached row when the service cannot be
    // reached. A connection the service reports deleted or locked is not taken from the cache.
    QCoro::Task<std::optional<WebdavEntity_c>> load_webdavItem(qint64 id);
    // The connection as its edit page needs it: the service's record with every credential
    // deciphered, never the cache (a cached row may keep no credentials). Nothing when the
    // service gives none (its toast) or a credential does not decipher ("连接信息解密失败，无法
    // 修改"): a page filled with cipher text or empty credentials would post them over the real
    // ones.
    QCoro::Task<std::optional<WebdavEntity_c>> load_webdavItemToEdit(qint64 id);

    // The service calls of the pages; true exactly when the service answered with success.
    QCoro::Task<bool> post_addCreate(WebdavEntity_c w);
    QCoro::Task<bool> post_setWebdav(WebdavEntity_c w);
    QCoro::Task<bool> post_removeCreate(WebdavEntity_c w);
    // Forgets the clients, the fetched connections and the first-play listings at once.
    Q_INVOKABLE void clearCache();

    // --- clients and share files ----------------------------------------------------------------
    // The client of a connection: a built one as it is (no ping), else one built from
    // get_webdavItem (checked by a ping when doCheck) and kept. Nothing for a negative id, an
    // unknown connection or a failed ping.
    QCoro::Task<MyWebdavClientPtr> getClient(qint64 id, bool doCheck = true);
    // A client built from a record: "/" appended to its link, its credentials, its certificate
    // rule; pinged when doCheck ("Ping Client 失败" logged and nothing given when that fails);
    // kept in clientMap when appendToCache.
    QCoro::Task<MyWebdavClientPtr> getClientByInfo(WebdavEntity_c w, bool appendToCache = true, bool doCheck = true);
    // The client of a WebDAV file reference (WebdavSrcInfo_c.getClient): kind MyId and a decimal
    // connection id as its value ask getClient; anything else gives nothing. Never throws.
    static QCoro::Task<MyWebdavClientPtr> getClientBySrc(WebdavSrc_c inner, bool doCheck = true);
    // What the player needs of that client (its address, ping, authoriser and trusted PEM).
    static QCoro::Task<std::optional<MyPlayerWebdavClient_c>> playerClientBySrc(WebdavSrc_c inner);
    // The bytes of a small file on a share (a song's side-car lyric) through its connection's
    // client: nothing when the file is missing (not logged), larger than sideCarLimit, or the
    // read fails (logged).
    static QCoro::Task<std::optional<QByteArray>> readSideCar(WebdavSrc_c inner);
    static constexpr qint64 sideCarLimit = LyricStore::lrcFileLimit;

    // What reading a folder's song-info file found.
    struct SongsInfo {
        enum class State { Read, Missing, Unreadable };
        State state = State::Missing;
        QList<SongEntity_c> songs;   // Read only
    };
    // The songs of a folder's song-info file (Read); Missing only when the server answers that
    // there is none (a 404); Unreadable for every other failure ("读取webdav 歌曲信息失败"
    // logged): a failed connection check (no client), another refusal, a file that cannot be
    // decoded. An upload must then not write over it.
    QCoro::Task<SongsInfo> readSongsInfo(WebdavEntity_c w, QString folder);
    // The songs of the file, or nothing (Missing and Unreadable alike).
    QCoro::Task<std::optional<QList<SongEntity_c>>> tryReadSongsInfo(WebdavEntity_c w, QString folder);
    // Writes the songs as the folder's song-info file (the ".lorimel" folder made as needed).
    QCoro::Task<bool> setWebdavSongsInfo(WebdavEntity_c w, QString folder, QList<SongEntity_c> songs);
    // Uploads bytes or a file (streamed) to a path of the share; gives the song source that
    // points at it (kind Webdav, its value the inner reference of this connection and path), or
    // nothing ("webdav 上传文件失败" logged; cancelling counts as failing).
    QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> uploadWebdavFile(WebdavEntity_c w, QString path, MyWebdavBody body,
                                                                      MyProgressFn progress,
                                                                      std::shared_ptr<MyCancelToken_c> cancelToken = nullptr,
                                                                      QString contentType = {});

    // The first-play folder listing.
    bool loadFilelistWhenFirstPlay() const { return m_loadFilelistWhenFirstPlay; }
    // Sets the option (nothing flips it), notifies, and writes row 1140001 without waiting.
    void setLoadFilelistWhenFirstPlay(std::optional<bool> on = std::nullopt);
    Q_INVOKABLE void toggleLoadFilelistWhenFirstPlay() { setLoadFilelistWhenFirstPlay(); }
    bool shouldLoadFilelistWhenFirstPlay(qint64 id) const;
    // Marks the connection listed, then lists the folder and drops the result; a failure is
    // logged ("读取webdav文件列表失败") and never reaches the caller.
    QCoro::Task<> tryLoadFilelistWhenFirstPlay(qint64 id, MyWebdavClientPtr client, QString folder);

    // The song-info file of a folder.
    static QString songsInfoPath(const QString &folder);
    // The PEM text of the RSA key of the credentials (empty without one).
    static QByteArray rsaKeyPem();

signals:
    void listMyChanged();

private:
    QCoro::Task<bool> listByNet(MyObj_c<bool> *unreachable, QList<WebdavEntity_c> *out);
    QCoro::Task<bool> listByCache(QList<WebdavEntity_c> *out);
    QCoro::Task<> writeListRow(QList<WebdavEntity_c> list);
    // deciphered: set to whether every credential deciphered.
    QCoro::Task<std::optional<WebdavEntity_c>> itemByNet(qint64 id, MyObj_c<bool> *unreachable, bool *deciphered = nullptr);
    QCoro::Task<std::optional<WebdavEntity_c>> itemByCache(qint64 id);

    QList<WebdavEntity_c> m_listMy;
    quint64 m_listRowGeneration = 0;
    int m_listRowWrites = 0;
    bool m_loadFilelistWhenFirstPlay = false;
    QHash<qint64, MyWebdavClientPtr> m_clientMap;
    QHash<qint64, WebdavEntity_c> m_webdavItemMap;
    QHash<qint64, bool> m_firstPlayLoadedMap;
};
