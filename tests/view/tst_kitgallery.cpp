// The component kit's gallery in a light and a night theme: every view loads without a QML
// warning, the network, WebDAV and fallback pictures show, and the screenshots go to
// TESSELO_SHOTS_DIR when it is set.
#include "FakeService.h"
#include "KitViewSupport.h"
#include "MyNetHeaders_c.h"
#include "WindowWait.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

// Serves a generated picture from a local fake server, loads KitGallery.qml once per theme row and
// waits for its pictures to settle before counting how many are ready or failed. initTestCase()
// must run first: it registers the stores, the server routes and the WebDAV client that the
// scene's sources depend on. Both rows share these stores and this server, while each row builds
// and drops its own view.
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)

using namespace Qt::StringLiterals;

namespace {

QByteArray coverPng()
{
    QImage image(320, 320, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 320, 320);
    g.setColorAt(0, QColor(0xff, 0x8a, 0x65));
    g.setColorAt(1, QColor(0x5c, 0x6b, 0xc0));
    // The image starts with undefined pixels; this opaque fill covers all of them, so the
    // translucent disc blends over known colours.
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(160, 160), 70, 70);
    // Painting has to end before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestKitGallery : public QObject {
    Q_OBJECT
    KitStores m_stores;
    FakeService m_server;

private slots:
    void cleanupTestCase() { m_stores.release(); }
    void initTestCase()
    {
        m_stores.registerAll();
        const QByteArray png = coverPng();
        m_server.on("GET", u"/cover.png"_s, FakeReply::bytes(png));
        // The handler outlives this method, so it keeps its own copy of the bytes. Without the
        // exact login it answers 401, so a picture from this path becomes ready only if the
        // credentials were sent.
        m_server.on("GET", u"/dav/covers/a.png"_s, [png](const FakeRequest &r) {
            return r.header("Authorization") == MyNetHeaders_c::basicAuthorization(u"ann"_s, u"pw"_s).toUtf8()
                       ? FakeReply::bytes(png)
                       : FakeReply::text("login", "text/plain", 401);
        });
        const QString base = m_server.url(u"/dav/"_s);
        // The base address is captured by value because the loader keeps this function after
        // initTestCase() returns.
        MyImageLoader::instance()->env().webdavClient = [base](WebdavSrc_c ref) -> QCoro::Task<std::optional<MyImageWebdavClient_c>> {
            // Only id 3 gets a client, the id that gallery() puts into its WebDAV source.
            if (ref.src != u"3")
                co_return std::nullopt;
            co_return MyImageWebdavClient_c::basic(base, u"ann"_s, u"pw"_s);
        };
    }

    void gallery_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addRow("light") << int(MyThemeIndex_e::tesseloLight);
        QTest::addRow("night") << int(MyThemeIndex_e::tesseloNight);
    }
    void gallery()
    {
        // A failed picture is expected (the cancel mark's example).
        QTest::failOnWarning(QRegularExpression(u"^(qrc|file):(?!.*HTTP status 404)"_s));
        QFETCH(int, theme);
        // Set before the view exists, so the scene is built in the row's theme.
        m_stores.theme->setIndex(MyThemeIndex_e(theme));
        const QString webdav = WebdavSrc_c(u"3"_s, WebdavSrcInfo_c{.type = MySrcType_e::MyId, .path = u"covers/a.png"_s}).toString();
        QFile file(kitSourceDir() + u"KitGallery.qml"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The source is nested: id and path become one string, which is then wrapped as an image
        // source of the Webdav type.
        const QString webdavSrc = MySrcImage_c(webdav, MySrcInfo_c{MySrcType_e::Webdav}).toString();
        auto view = kitView(m_stores.engine, file.readAll(), QSize(1280, 1620), {{u"testNetBase"_s, m_server.base()}, {u"testWebdavSrc"_s, webdavSrc}});
        QVERIFY(view);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get(), myWindowWaitMs));
        QQuickItem *root = view->rootObject();
        // Every picture but the failing one ends ready; the failing one ends in its error state.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestsTo(u"/dav/covers/a.png"_s).size() >= 1, 10000);
        const QList<QQuickItem *> pictures = root->findChildren<QQuickItem *>(u"picture"_s);
        // std::all_of is true for an empty list, so without this minimum the wait below could pass
        // with no pictures found.
        QVERIFY(pictures.size() >= 7);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(pictures.cbegin(), pictures.cend(), [](QQuickItem *p) {
            const int status = p->property("status").toInt();
            return !p->isVisible() || status == 1 /* Ready */ || status == 3 /* Error */;
        }), 10000);
        int ready = 0, failed = 0;
        for (QQuickItem *p : pictures) {
            // Hidden pictures were let through by the wait whatever their status, so they count
            // neither as ready nor as failed.
            if (!p->isVisible())
                continue;
            const int status = p->property("status").toInt();
            ready += status == 1;
            failed += status == 3;
        }
        QCOMPARE(failed, 1);
        QVERIFY(ready >= 6);
        const QList<QQuickItem *> fallbacks = root->findChildren<QQuickItem *>(u"fallback"_s);
        QVERIFY(std::any_of(fallbacks.cbegin(), fallbacks.cend(), [](QQuickItem *f) { return f->isVisible(); }));
        QTest::qWait(300);
        const QString dir = qEnvironmentVariable("TESSELO_SHOTS_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            // The row's tag names the file, giving kit-light.png and kit-night.png.
            QVERIFY(view->grabWindow().save(QDir(dir).filePath(u"kit-%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag())))));
        }
    }
};

QTEST_MAIN(TestKitGallery)
#include "tst_kitgallery.moc"
