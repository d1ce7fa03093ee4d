#include "GlobalStore.h"
#include "MyShadowImageProvider.h"
#include "MyViewSetup.h"
#include "ThemeStore.h"
#include "QuickTestSupport.h"
#include "WindowWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)

class TestBoxDecoration : public QObject {
    Q_OBJECT
    ThemeStore *m_theme = nullptr;
    // One engine for every view: the store singletons belong to one engine.
    QQmlEngine *m_engine = nullptr;

    // Shows a scene given as QML text (the stores and components imported).
    static bool showScene(QQuickView &view, const char *qml)
    {
        auto *component = new QQmlComponent(view.engine(), &view);
        component->setData("import QtQuick\nimport Tesselo.Stores\nimport Tesselo.Components\n" + QByteArray(qml),
                           QUrl(QStringLiteral("file:///scene.qml")));
        QObject *root = component->create();
        if (!root) {
            qWarning() << component->errorString();
            return false;
        }
        view.setContent(component->url(), component, root);
        view.resize(int(root->property("width").toReal()), int(root->property("height").toReal()));
        view.show();
        return QTest::qWaitForWindowExposed(&view, myWindowWaitMs);
    }

    // Waits until the window has drawn no frame for `quiet` ms (at most `limit` ms in all).
    static bool settles(QQuickWindow &window, int quiet, int limit)
    {
        QElapsedTimer sinceFrame;
        sinceFrame.start();
        const QMetaObject::Connection c = connect(&window, &QQuickWindow::frameSwapped, &window, [&sinceFrame] { sinceFrame.restart(); });
        QElapsedTimer total;
        total.start();
        while (sinceFrame.elapsed() < quiet && total.elapsed() < limit)
            QTest::qWait(50);
        disconnect(c);
        return sinceFrame.elapsed() >= quiet;
    }

    // The texture item of a decoration (its only BorderImage).
    static QQuickItem *textureOf(QQuickItem *decoration)
    {
        QList<QQuickItem *> todo = decoration->childItems();
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (QByteArray(item->metaObject()->className()).startsWith("QQuickBorderImage"))
                return item;
            todo += item->childItems();
        }
        return nullptr;
    }

    // Every box of the gallery with a gradient shows it: at each stop along the gradient's axis
    // the page is the stop's colour laid over what lies under the gradient (the same page with
    // the gradients made transparent).
    static void checkGradients(QQuickView &view, const QImage &shot, const QString &theme)
    {
        QObject *gallery = view.rootObject();
        gallery->setProperty("gradientsHidden", true);
        QImage under;
        QTRY_VERIFY_WITH_TIMEOUT(!(under = view.grabWindow()).isNull() && under != shot, 10000);
        QTest::qWait(200);
        under = view.grabWindow();
        gallery->setProperty("gradientsHidden", false);
        const qreal k = view.effectiveDevicePixelRatio();
        int checked = 0;
        for (QQuickItem *box : gallery->findChildren<QQuickItem *>()) {
            if (!box->objectName().startsWith(u"deco_"))
                continue;
            const QVariantMap g = box->property("decoration").toMap().value(QStringLiteral("gradient")).toMap();
            if (g.isEmpty())
                continue;
            const QVariantList stops = g.value(QStringLiteral("stops")).toList();
            const QPointF from(g.value(QStringLiteral("x1")).toReal(), g.value(QStringLiteral("y1")).toReal());
            const QPointF to(g.value(QStringLiteral("x2")).toReal(), g.value(QStringLiteral("y2")).toReal());
            for (const QVariant &stop : stops) {
                // A little inside the box: its rounded ends and its edge are not the gradient's.
                const qreal t = std::clamp(stop.toReal(), 0.12, 0.88);
                QPointF at = from + (to - from) * t;
                const QString orientation = g.value(QStringLiteral("orientation")).toString();
                if (orientation == u"horizontal")
                    at.setY(0.5);
                else if (orientation == u"vertical")
                    at.setX(0.5);
                const QPoint pixel = (box->mapToScene(QPointF(at.x() * box->width(), at.y() * box->height())) * k).toPoint();
                const QColor below = under.pixelColor(pixel);
                const QColor expected = quickOver(quickGradientAt(g, t), below);
                const QColor got = shot.pixelColor(pixel);
                QVERIFY2(quickColourOff(got, expected) <= 8, qPrintable(QStringLiteral("%1 %2 at %3: %4, the gradient gives %5 over %6")
                                                  .arg(theme, box->objectName()).arg(t).arg(got.name(), expected.name(), below.name())));
                ++checked;
            }
        }
        // The light themes' favourites card has a gradient, as the night ones' does.
        QVERIFY2(checked > 0, qPrintable(theme));
    }

private slots:
    void initTestCase()
    {
        m_theme = new ThemeStore();
        MyStoreRegistry::put(m_theme);
        QQmlEngine::setObjectOwnership(m_theme, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, "ThemeStore", m_theme);
        m_engine = new QQmlEngine(this);
        myInstallViewProviders(*m_engine);
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }
    // An empty decoration adds nothing; a raised tesseloLight button darkens the page down-right of
    // it and lightens it up-left.
    void pixels()
    {
        m_theme->setIndex(MyThemeIndex_e::tesseloLight);
        QQuickView view(m_engine, nullptr);
        view.setColor(m_theme->mytheme()->backgroundColor);
        QVERIFY(showScene(view, R"(Item {
    width: 400; height: 200
    MyBoxDecoration { objectName: "empty"; x: 20; y: 40; width: 150; height: 120
        decoration: ThemeStore.mytheme.listBoxItemDecoration(false, 120, 1) }
    MyBoxDecoration { objectName: "raised"; x: 230; y: 40; width: 120; height: 120
        decoration: ThemeStore.mytheme.btnDecoration(120, 120, false, false, 1) }
})"));
        auto *empty = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("empty"));
        QVERIFY(empty);
        QVERIFY(empty->childItems().isEmpty());
        // Pixels of the grab are device pixels: logical positions times the ratio.
        const qreal k = view.effectiveDevicePixelRatio();
        const auto at = [k](const QImage &shot, qreal x, qreal y) { return shot.pixelColor(int(x * k), int(y * k)); };
        const QColor background = m_theme->mytheme()->backgroundColor;
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(at(shot = view.grabWindow(), 230 + 120 + 6, 40 + 120 + 6).lightness() < background.lightness(), 5000);
        for (int x = 0; x < 175; x += 7)
            for (int y = 0; y < 200; y += 7)
                QCOMPARE(at(shot, x, y).rgb(), background.rgb());
        QVERIFY(at(shot, 230 - 5, 40 - 5).lightness() > background.lightness());
        // The texture has a pixel for every device pixel it covers: made at the ratio, never scaled
        // up from logical pixels.
        auto *raised = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("raised"));
        QQuickItem *texture = textureOf(raised);
        QVERIFY(texture);
        const QSize pixels = texture->property("sourceSize").toSize();
        if (k != 1)
            QCOMPARE(pixels, QSize(qRound(texture->width() * k), qRound(texture->height() * k)));
        else
            QVERIFY(pixels.width() <= texture->width() && pixels.height() <= texture->height());
    }

    // Boxes of one kind share a texture whatever their size where the renderer can stretch it
    // (OpenGL at a ratio of 1); elsewhere each size has its own, at 1:1.
    void sharedTexture()
    {
        m_theme->setIndex(MyThemeIndex_e::tesseloLight);
        QQuickView view(m_engine, nullptr);
        QVERIFY(showScene(view, R"(Item {
    width: 700; height: 400
    MyBoxDecoration { objectName: "a"; x: 40; y: 40; width: 300; height: 140
        decoration: ThemeStore.mytheme.listBoxItemDecoration(true, 140, 1) }
    MyBoxDecoration { objectName: "b"; x: 40; y: 220; width: 600; height: 150
        decoration: ThemeStore.mytheme.listBoxItemDecoration(true, 150, 1) }
})"));
        QQuickItem *a = textureOf(view.rootObject()->findChild<QQuickItem *>(QStringLiteral("a")));
        QQuickItem *b = textureOf(view.rootObject()->findChild<QQuickItem *>(QStringLiteral("b")));
        QVERIFY(a && b);
        const bool stretched = view.rendererInterface()->graphicsApi() != QSGRendererInterface::Software
                               && view.effectiveDevicePixelRatio() == 1;
        QCOMPARE(a->property("source") == b->property("source"), stretched);
        const qreal k = view.effectiveDevicePixelRatio();
        if (!stretched)
            QTRY_COMPARE_WITH_TIMEOUT(b->property("sourceSize").toSize(), QSize(qRound(b->width() * k), qRound(b->height() * k)), 5000);

        // Stretched or widened, the box on screen is the box drawn at its own size over the page.
        QStringList parts = b->property("source").toUrl().toString().section(u'/', 3).split(u'/');
        QVERIFY(parts.size() >= 6);
        const QStringList pads = parts.at(0).split(u',');
        parts[1] = QStringLiteral("%1x%2").arg(qRound(600 * k)).arg(qRound(150 * k));
        const QImage drawn = MyShadowImageProvider::render(parts.mid(0, 6).join(u'/'));
        QVERIFY(!drawn.isNull());
        QImage expected(view.size() * k, QImage::Format_ARGB32_Premultiplied);
        expected.fill(view.color());
        {
            QPainter p(&expected);
            p.drawImage(QPointF(40 * k - pads.at(0).toInt(), 220 * k - pads.at(1).toInt()), drawn);
        }
        const QImage shot = view.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QRect region(QPoint(int(40 * k - pads.at(0).toInt()), int(220 * k - pads.at(1).toInt())), drawn.size());
        int worst = 0;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x) {
                const QRgb e = expected.pixel(x, y), g = shot.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(e) - qRed(g)), std::abs(qGreen(e) - qGreen(g)), std::abs(qBlue(e) - qBlue(g))});
            }
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("a pixel differs by %1").arg(worst)));
    }

    // What the provider draws: an id that does not read gives nothing; a box widened from a smaller
    // one is the same image as the box drawn at its size.
    void providerIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("drawnAtSize");   // empty: the id must not read
        const QString shadows = QStringLiteral("3,3,10,2,19000000_-2,-2,10,2,ffffffff_-1,-1,0,0,ffffffff");
        QTest::addRow("row widened") << QStringLiteral("21,21,25,25/400x60/r,18/fff2f3fa/5,fff4f5fc/%1/80x60@39,0").arg(shadows)
                                     << QStringLiteral("21,21,25,25/400x60/r,18/fff2f3fa/5,fff4f5fc/%1").arg(shadows);
        QTest::addRow("card widened both ways") << QStringLiteral("21,21,25,25/300x240/r,35/-/0,-/%1/110x110@56,56").arg(shadows)
                                                << QStringLiteral("21,21,25,25/300x240/r,35/-/0,-/%1").arg(shadows);
        QTest::addRow("no shadows") << QStringLiteral("0,0,0,0/50x50/r,10/ff66ccff/0,-/-") << QStringLiteral("0,0,0,0/50x50/r,10/ff66ccff/0,-/-");
        QTest::addRow("too few parts") << QStringLiteral("0,0,0,0/50x50/r,10/ff66ccff/0,-") << QString();
        QTest::addRow("unknown shape") << QStringLiteral("0,0,0,0/50x50/q,10/ff66ccff/0,-/-") << QString();
        QTest::addRow("colour not hex") << QStringLiteral("0,0,0,0/50x50/r,10/ff66cczz/0,-/-") << QString();
        QTest::addRow("border without colour") << QStringLiteral("0,0,0,0/50x50/r,10/-/4,-/-") << QString();
        QTest::addRow("image too large") << QStringLiteral("0,0,0,0/9000x50/r,10/ff66ccff/0,-/-") << QString();
        QTest::addRow("negative box") << QStringLiteral("0,0,0,0/-5x50/r,10/ff66ccff/0,-/-") << QString();
        QTest::addRow("widened to a smaller box") << QStringLiteral("0,0,0,0/50x50/r,10/ff66ccff/0,-/-/80x50@10,0") << QString();
        QTest::addRow("repeated column outside the box") << QStringLiteral("0,0,0,0/80x50/r,10/ff66ccff/0,-/-/60x50@60,0") << QString();
        QTest::addRow("circle widened") << QStringLiteral("0,0,0,0/80x80/c,0/ff66ccff/0,-/-/60x80@30,0") << QString();
        QTest::addRow("shadow blur out of range") << QStringLiteral("0,0,0,0/50x50/r,10/-/0,-/0,0,5000,0,ff000000") << QString();
    }
    void providerIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, drawnAtSize);
        const QImage image = MyShadowImageProvider::render(id);
        if (drawnAtSize.isEmpty()) {
            QVERIFY(image.isNull());
            return;
        }
        const QImage direct = MyShadowImageProvider::render(drawnAtSize);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), direct.size());
        QCOMPARE(image, direct);
    }

    // A box drawn with a disk folder is read back by a later provider instead of drawn again. A file
    // that does not hold this box as this drawing draws it is drawn again and replaced.
    void diskFolder_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addRow("kept") << QString();
        QTest::addRow("cut short") << QStringLiteral("cut");
        QTest::addRow("another box under its name") << QStringLiteral("other");
        QTest::addRow("older drawing") << QStringLiteral("version");
        QTest::addRow("not a box file") << QStringLiteral("text");
    }
    void diskFolder()
    {
        QFETCH(QString, damage);
        const QString id = QStringLiteral("20,20,20,20/47x47/r,12/ff66ccff/0,-/2,2,7,3,19000000_-2,-2,7,3,ffffffff");
        const QString other = QStringLiteral("0,0,0,0/50x50/r,10/ff66ccff/0,-/-");
        const QImage expected = MyShadowImageProvider::render(id);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path() + QStringLiteral("/boxes");
        const QString file = MyShadowImageProvider::diskFile(folder, id);
        QSize size;
        {
            MyShadowImageProvider first;
            first.setDiskFolder(folder);
            QCOMPARE(first.requestImage(id, &size, {}), expected);
            QCOMPARE(first.renderCount(), 1);
            QThreadPool::globalInstance()->waitForDone();   // files are written on a worker
        }
        QVERIFY(QFile::exists(file));
        QFile f(file);
        if (damage == QLatin1String("cut")) {
            QVERIFY(f.resize(f.size() - 10));
        } else if (damage == QLatin1String("other")) {
            QVERIFY(MyShadowImageProvider::writeDiskImage(file, other, MyShadowImageProvider::render(other)));
        } else if (damage == QLatin1String("version")) {
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            bytes[7] = char(bytes[7] + 1);   // the drawing version follows the four-byte mark
            QVERIFY(f.seek(0));
            QCOMPARE(f.write(bytes), bytes.size());
            f.close();
        } else if (damage == QLatin1String("text")) {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not a box");
            f.close();
        }
        MyShadowImageProvider later;
        later.setDiskFolder(folder);
        QCOMPARE(later.requestImage(id, &size, {}), expected);
        QCOMPARE(size, expected.size());
        QCOMPARE(later.renderCount(), damage.isEmpty() ? 0 : 1);
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(MyShadowImageProvider::readDiskImage(file, id), expected);
    }

    // Boxes drawn at once on the engine's loading threads, well past the folder's limit: the
    // folder keeps the limit's count of files, the newest among them (the prunings run side by side).
    void diskFolderPrunedUnderLoad()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path() + QStringLiteral("/boxes");
        MyShadowImageProvider provider;
        provider.setDiskFolder(folder);
        const auto boxId = [](int i) { return QStringLiteral("0,0,0,0/%1x8/r,2/ff66ccff/0,-/-").arg(8 + i); };
        const int count = MyShadowImageProvider::diskFiles * 2;
        QThreadPool askers;
        askers.setMaxThreadCount(6);
        for (int i = 0; i < count; ++i)
            askers.start([&provider, &boxId, i] {
                QSize size;
                provider.requestImage(boxId(i), &size, {});
            });
        askers.waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        // A last one, once the others are on disk: it stays.
        QTest::qWait(1100);   // a later modification time than theirs
        QSize size;
        provider.requestImage(boxId(count), &size, {});
        QThreadPool::globalInstance()->waitForDone();
        const QStringList kept = QDir(folder).entryList({QStringLiteral("*.box")}, QDir::Files);
        QCOMPARE(kept.size(), MyShadowImageProvider::diskFiles);
        QVERIFY(QFile::exists(MyShadowImageProvider::diskFile(folder, boxId(count))));
    }

    // Once a list of decorated rows stops scrolling, no frame is drawn.
    void stillAfterScroll()
    {
        m_theme->setIndex(MyThemeIndex_e::tesseloLight);
        QQuickView view(m_engine, nullptr);
        QVERIFY(showScene(view, R"(ListView {
    width: 400; height: 600
    model: 300
    delegate: Item {
        width: ListView.view.width; height: 90
        MyBoxDecoration { anchors.fill: parent; anchors.margins: 12
            decoration: ThemeStore.mytheme.listBoxItemDecoration(index % 2 === 0, 90, 0.5) }
        Text { anchors.centerIn: parent; text: index }
    }
})"));
        QObject *list = view.rootObject();
        list->setProperty("contentY", 4000);
        QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -3000));
        QTRY_VERIFY_WITH_TIMEOUT(list->property("moving").toBool(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!list->property("moving").toBool(), 30000);
        // The list settles after the movement: the last frames, rows made ahead in idle time. A view
        // that kept drawing would never give a second without a frame.
        QVERIFY2(settles(view, 1000, 30000), "frames kept coming after the scroll ended");
        int frames = 0;
        connect(&view, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTest::qWait(2000);
        QCOMPARE(frames, 0);
    }

    void gallery()
    {
        QQuickView view(m_engine, nullptr);
        view.setSource(QUrl::fromLocalFile(qEnvironmentVariable("TESSELO_SOURCE_DIR") + QStringLiteral("/tests/view/DecorationGallery.qml")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, myWindowWaitMs));
        const QString dir = qEnvironmentVariable("TESSELO_SHOTS_DIR");
        QImage before;
        for (int i = 0; i < MyThemeIndex_c::count; ++i) {
            m_theme->setIndex(MyThemeIndex_e(i));
            // Each theme draws the gallery its own way.
            QImage shot;
            QTRY_VERIFY_WITH_TIMEOUT(!(shot = view.grabWindow()).isNull() && shot != before, 10000);
            QTest::qWait(200);
            shot = view.grabWindow();
            before = shot;
            // A box that draws something shows on the page (its fill, border or shadows differ from
            // the background around it); one that draws nothing has no item.
            const QColor background = m_theme->mytheme()->backgroundColor;
            const qreal k = view.effectiveDevicePixelRatio();
            for (QQuickItem *box : view.rootObject()->findChildren<QQuickItem *>()) {
                if (!box->objectName().startsWith(u"deco_"))
                    continue;
                const QString what = MyThemeIndex_c::name(MyThemeIndex_e(i)) + u' ' + box->objectName();
                if (!box->property("drawsSomething").toBool()) {
                    QVERIFY2(box->childItems().isEmpty(), qPrintable(what));
                    continue;
                }
                // (A plain fill of the page's own colour, as NormalLight's chosen button on its
                // white page, rightly shows nothing.)
                const QVariantMap d = box->property("decoration").toMap();
                if (!d.contains(QStringLiteral("gradient")) && !d.contains(QStringLiteral("border")) && d.value(QStringLiteral("shadows")).toList().isEmpty()
                    && d.value(QStringLiteral("color")).value<QColor>().rgba() == background.rgba())
                    continue;
                const QRect area = QRectF(box->mapToScene(QPointF(-12, -12)) * k, QSizeF(box->width() + 24, box->height() + 24) * k)
                                       .toAlignedRect()
                                       .intersected(shot.rect());
                int most = 0;
                for (int y = area.top(); y <= area.bottom(); y += 2)
                    for (int x = area.left(); x <= area.right(); x += 2) {
                        const QColor c = shot.pixelColor(x, y);
                        most = std::max({most, std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
                                         std::abs(c.blue() - background.blue())});
                    }
                QVERIFY2(most > 3, qPrintable(what));
            }
            checkGradients(view, shot, MyThemeIndex_c::name(MyThemeIndex_e(i)));
            if (QTest::currentTestFailed())
                return;
            if (!dir.isEmpty())
                shot.save(QDir(dir).filePath(QStringLiteral("gallery-%1.png").arg(MyThemeIndex_c::name(MyThemeIndex_e(i)))));
        }
    }
};

QTEST_MAIN(TestBoxDecoration)
#include "tst_boxdecoration.moc"
