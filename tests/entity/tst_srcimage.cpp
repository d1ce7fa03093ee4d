// Picture references: service-relative addresses and resolution to one URI.
#include "EntityTestUtil.h"
#include "MySrcImage.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Takes the kind before the value, the reverse of the constructor.
MySrcImage_c picture(MySrcType_e type, const QString &value) { return MySrcImage_c(value, MySrcInfo_c{type}); }

// The connection is the value and the path lies in the info; the text of both is what a WebDAV
// picture carries as its own value.
QString webdavValue(const QString &path, const QString &conn)
{
    return WebdavSrc_c(conn, WebdavSrcInfo_c{.type = MySrcType_e::MyId, .path = path}).toString();
}

} // namespace

// Checks pictures against hooks that are set for the whole process, not per picture. Each test
// function and data row therefore starts from the same hooks, installed in init.
class TestSrcImage : public QObject {
    Q_OBJECT

    QTemporaryDir m_cache;

private slots:
    // Qt Test calls this before each test function and each data row, so the hooks cleared by
    // unsetHooks are back for whatever runs next.
    void init()
    {
        MySrcImage_c::setHooks({
            .servicePrefix = [] { return u"https://svc.example/"_s; },
            .imageCacheFolder = [this] { return m_cache.path() + u"/lorimel//image"_s; },
            .webdavBaseUrl = [](const WebdavSrc_c &s) -> std::optional<QString> {
                // Only connection "1" is known. Its base address ends in a slash and the paths
                // begin with one, so joining them must leave a single slash.
                if (s.src == u"1")
                    return u"https://dav.example/root/"_s;
                return std::nullopt;
            },
        });
    }
    // The cache folder hook captures this object, so the hooks are cleared before it and its
    // temporary folder go away.
    void cleanupTestCase() { MySrcImage_c::setHooks({}); }

    void replacePath_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("bili keeps /api/src/") << int(MySrcType_e::Bili) << u"/api/src/a.png"_s << u"/api/src/a.png"_s;
        // The prefix ends in a slash and the value starts with one; the result has just one
        // between them.
        QTest::addRow("link gets prefix") << int(MySrcType_e::UrlLink) << u"/api/src/a.png"_s << u"https://svc.example/api/src/a.png"_s;
        // The "./" is kept after the prefix and not resolved.
        QTest::addRow("./src/image any kind") << int(MySrcType_e::Local) << u"./src/image/a.png"_s << u"https://svc.example/./src/image/a.png"_s;
        QTest::addRow("/src/image any kind") << int(MySrcType_e::MyId) << u"/src/image/a.png"_s << u"https://svc.example/src/image/a.png"_s;
        QTest::addRow("other unchanged") << int(MySrcType_e::UrlLink) << u"https://x/y.png"_s << u"https://x/y.png"_s;
    }
    void replacePath()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // The picture itself is Undefined in every row, so the result must follow the kind passed
        // as argument.
        QCOMPARE(picture(MySrcType_e::Undefined, value).replacePath(MySrcType_e(kind)), expected);
    }

    void toUri_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("resolves");
        QTest::addColumn<QString>("uri");   // with %C for the cache folder
        QTest::addColumn<int>("logs");
        // Resolves to an empty address, which is not the same as no address: the optional has a
        // value and nothing is logged.
        QTest::addRow("undefined empty") << int(MySrcType_e::Undefined) << QString() << true << QString() << 0;
        QTest::addRow("link") << int(MySrcType_e::UrlLink) << u"https://a.example/b.png"_s << true << u"https://a.example/b.png"_s << 0;
        QTest::addRow("service relative") << int(MySrcType_e::UrlLink) << u"/api/src/1.png"_s << true
                                          << u"https://svc.example/api/src/1.png"_s << 0;
        QTest::addRow("local") << int(MySrcType_e::Local) << u"/x/a b.png"_s << true << u"file:///x/a b.png"_s << 0;
        // The file does not exist and the id still resolves, so callers cannot take a result as
        // proof that there is a picture.
        QTest::addRow("cache id, missing file") << int(MySrcType_e::LocalCacheId) << u"0cc175b9"_s << true << u"%C/0cc175b9"_s << 0;
        // An absolute value is placed under the cache folder instead of replacing it.
        QTest::addRow("cache id absolute") << int(MySrcType_e::LocalCacheId) << u"/etc/passwd"_s << true << u"%C/etc/passwd"_s << 0;
        QTest::addRow("cache id ../") << int(MySrcType_e::LocalCacheId) << u"../../secret"_s << false << QString() << 1;
        // "a/.." cancels out and leaves "../x", one step above the cache folder, so the id is
        // refused although it does not start with "..".
        QTest::addRow("cache id a/../..") << int(MySrcType_e::LocalCacheId) << u"a/../../x"_s << false << QString() << 1;
        QTest::addRow("cache id empty") << int(MySrcType_e::LocalCacheId) << QString() << false << QString() << 1;
        QTest::addRow("webdav joined") << int(MySrcType_e::Webdav) << webdavValue(u"/music/c.jpg"_s, u"1"_s) << true
                                       << u"https://dav.example/root/music/c.jpg"_s << 0;
        // A path that is already a full address is used as it stands, without the base address.
        QTest::addRow("webdav full path") << int(MySrcType_e::Webdav) << webdavValue(u"https://cdn.example/c.jpg"_s, u"1"_s) << true
                                          << u"https://cdn.example/c.jpg"_s << 0;
        // Even a full address needs a known connection. This failure is silent, unlike a refused
        // cache id or a missing asset.
        QTest::addRow("webdav unknown connection") << int(MySrcType_e::Webdav) << webdavValue(u"https://cdn.example/c.jpg"_s, u"2"_s)
                                                   << false << QString() << 0;
        // An asset is returned with its content embedded as base64, so there is no file address to
        // open.
        QTest::addRow("asset") << int(MySrcType_e::Asset) << u"assets/asset.bin"_s << true
                               << u"data:application/octet-stream;base64,dGVzc2VsbwA="_s << 0;
        QTest::addRow("missing asset") << int(MySrcType_e::Asset) << u"assets/none.png"_s << false << QString() << 1;
    }
    void toUri()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(bool, resolves);
        QFETCH(QString, uri);
        QFETCH(int, logs);
        LogCapture log;
        const std::optional<QUrl> u = picture(MySrcType_e(kind), value).toUri();
        QCOMPARE(u.has_value(), resolves);
        if (resolves) {
            // Building the expected folder through QUrl gives it the same form as the result on
            // each platform.
            const QString folder = QUrl::fromLocalFile(m_cache.path() + u"/lorimel/image"_s).toString();
            QCOMPARE(u->toString(), QString(uri).replace(u"%C"_s, folder));
        }
        QCOMPARE(log.lines().size(), logs);
        for (const QString &line : log.lines())
            QCOMPARE(line, u"Global/MySrcImage_c.toUri"_s);
    }

    void unsetHooks()
    {
        MySrcImage_c::setHooks({});
        LogCapture log;
        QVERIFY(!picture(MySrcType_e::LocalCacheId, u"a"_s).toUri());
        QVERIFY(!picture(MySrcType_e::Webdav, webdavValue(u"/a"_s, u"1"_s)).toUri());
        QCOMPARE(picture(MySrcType_e::UrlLink, u"/api/src/a"_s).replacePath(MySrcType_e::UrlLink), u"/api/src/a"_s);
        // Two pictures failed to resolve, but only one line is expected, in keeping with
        // toUri_data, where a WebDAV picture without a connection logs nothing.
        QCOMPARE(log.lines(), QStringList{u"Global/MySrcImage_c.toUri"_s});
    }

    void conversions()
    {
        // The text form is the info as JSON followed directly by the value, with nothing between
        // them.
        const MySrc_c<MySrcInfo_c> plain = MySrc_c<MySrcInfo_c>::fromString(u"{\"type\":\"link\"}https://a/b"_s);
        const MySrcImage_c img = MySrcImage_c::fromMySrc(plain);
        QCOMPARE(img.toMySrc(), plain);
        QCOMPARE(img.toString(), plain.toString());
        QVERIFY(!MySrcImage_c::fromMySrcOrNull(std::nullopt));
    }
};

// With only a core application running, resolving a picture must not depend on a GUI.
QTEST_GUILESS_MAIN(TestSrcImage)
#include "tst_srcimage.moc"
