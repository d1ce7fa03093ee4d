#include "EditImagePageArg.h"
#include "FakeCos.h"
#include "FakeService.h"
#include "FakeSockets.h"
#include "ImageFixtures.h"
#include "MyImagePicker.h"
#include "MyLogger.h"
#include "MyPopup.h"
#include "MyUrl_e.h"
#include "PopupTestUtil.h"
#include "TestWait.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

// Choosing, cropping, uploading and saving a picture without a window: the sheet and the crop
// page are driven through their C++ sides, the upload goes to the fake object storage.
class TestImagePicker : public QObject {
    Q_OBJECT

    FakeService svc;
    // Stands in for the window's overlay. As a member it outlives the single cases, which attach
    // it again in init().
    QObject m_overlay;
    MyNavigator_c *nav() { return MyNavigator_c::instance(); }

    static QSize sizeOf(const QByteArray &bytes)
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        // Asks for the size without decoding the pixels; data that cannot be read gives an invalid
        // QSize.
        return QImageReader(&buffer).size();
    }
    // Returns the full path, or an empty string when the file cannot be opened or takes fewer
    // bytes than given. An existing file of that name is overwritten.
    static QString writePicture(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir::homePath() + u'/' + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        // A missing file and an empty one look the same here, so the callers compare with content
        // that is not empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The crop page's record of the top page, attached as the page does.
    EditImagePageArg_c *cropPage()
    {
        // The route carries its record as a plain QObject pointer. The cast gives null when the
        // top page was opened with something else, and the caller then gets null.
        auto *arg = qobject_cast<EditImagePageArg_c *>(nav()->arguments().value<QObject *>());
        if (arg)
            arg->attachPage(nav()->topId());
        return arg;
    }

private slots:
    void initTestCase()
    {
        // Points the application's base address at the fake service, so that URLs built from it
        // stay on this machine.
        MyUrl_e::myUrl_prefix = svc.base() + u'/';
        MyUrl_e::myUrl_host = QStringLiteral("127.0.0.1:%1").arg(svc.port());
        svc.on("GET", QStringLiteral("/pictures/cover.png"),
               FakeReply::bytes(fixtures::encode(fixtures::marked(80, 40, 8, 8), "png")));
    }
    void init()
    {
        // Forgets the recorded requests but must leave the replies in place: cropPageResults()
        // still needs the cover registered in initTestCase().
        svc.clearRequests();
        nav()->attachOverlay(&m_overlay);
        nav()->setWindowSize(1080, 1920);
        nav()->setViewSize(1080, 1920);
    }
    void cleanup()
    {
        // Also runs after a failed check, so a page or popup left open by one case does not reach
        // the next.
        nav()->reset();
        MyPopup::closeEasy();
    }

    void uploadImage_data()
    {
        QTest::addColumn<int>("putStatus");
        QTest::addColumn<bool>("ok");
        QTest::addRow("stored") << 200 << true;
        QTest::addRow("storage refuses") << 500 << false;
    }
    void uploadImage()
    {
        QFETCH(int, putStatus);
        QFETCH(bool, ok);
        FakeCos cos(svc);
        cos.putStatus = putStatus;
        const QByteArray jpeg = fixtures::encode(fixtures::marked(16, 16, 4, 4), "jpg");
        bool loadingSeen = false;
        // The indicator comes and goes while uploadImage() is being awaited, so looking at the
        // popup afterwards would miss it. The flag is set from the change signal instead.
        QMetaObject::Connection watch = connect(MyPopup::instance(), &MyPopup::changed, this, [&] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Loading)
                loadingSeen = MyPopup::instance()->text() == QStringLiteral("正在上传图片...");
        });
        const std::optional<MySrcImage_c> image = waitOrThrow(MyImagePicker_c::uploadImage(jpeg));
        // The lambda refers to a local variable, so it must not stay connected once this function
        // returns.
        disconnect(watch);
        QVERIFY(loadingSeen);
        // Closed either way: a failed upload leaves no indicator up.
        QVERIFY(MyPopup::instance()->kind() != MyPopup::Kind::Loading);
        QCOMPARE(bool(image), ok);
        if (ok) {
            QCOMPARE(image->info.type, MySrcType_e::MyCos);
            QVERIFY(image->src.startsWith(svc.url(QStringLiteral("/cos/object?name=obj-"))));
            QCOMPARE(cos.objects.size(), 1);
            // The stored object must equal the input byte for byte: the upload does not encode the
            // picture again.
            QCOMPARE(cos.objects.begin().value(), jpeg);
        }
    }

    void saveKeepsTheOldPictureOnFailure()
    {
        const QString path = QDir::homePath() + QStringLiteral("/covers/new/cover.jpg");
        // Not a picture at all: saveImage() stores the bytes as they are given.
        const QByteArray first(2000, 'a');
        const auto saved = MyImagePicker_c::saveImage(first, path);   // folders made
        QVERIFY(saved);
        QCOMPARE(saved->info.type, MySrcType_e::Local);
        QCOMPARE(saved->src, path);
        QCOMPARE(readAll(path), first);

        QList<QString> severe;
        // The message arrives as JSON, so the prefix is parsed out of it; an entry without one
        // adds an empty string.
        const int listener = MyLogger::addListener([&](MyLogLevel level, const QString &, const QString &message, qint64, qint64) {
            if (level >= MyLogLevel::Severe)
                severe << MyLogItem::fromJsonStr(message).prefix.value_or(QString());
        });
        std::optional<MySrcImage_c> failed;
        {
            // 4000 bytes against a limit of 1000 make the write fail. The inner scope lifts the
            // limit before the checks below use the disk.
            FullDisk limit(1000);   // the new picture does not fit
            failed = MyImagePicker_c::saveImage(QByteArray(4000, 'b'), path);
        }
        MyLogger::removeListener(listener);
        QVERIFY(!failed);
        QCOMPARE(readAll(path), first);   // the old picture is still whole
        QTRY_VERIFY(severe.contains(QStringLiteral("图片截取保存失败")));
        QCOMPARE(MyPopup::instance()->text(), QStringLiteral("图片保存失败"));
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"cover.jpg"});   // no leftovers
    }

    void cropPageResults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        // The picture is 80 × 40 and the editor shows it at 40 × 20, a factor of 2, so the 15 × 10
        // frame cuts out 30 × 20.
        QTest::addRow("local file") << "local" << QSize(30, 20);
        QTest::addRow("network picture") << "link" << QSize(30, 20);
        // The invalid size also serves as the sign that loading and confirming must fail.
        QTest::addRow("no picture") << "none" << QSize();
    }
    void cropPageResults()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        MySrcImage_c image(QString(), MySrcInfo_c{MySrcType_e::Undefined});
        if (kind == "local")
            image = MySrcImage_c(writePicture(QStringLiteral("cover.png"),
                                              fixtures::encode(fixtures::marked(80, 40, 8, 8), "png")),
                                 MySrcInfo_c{MySrcType_e::Local});
        else if (kind == "link")
            image = MySrcImage_c(svc.url(QStringLiteral("/pictures/cover.png")), MySrcInfo_c{MySrcType_e::UrlLink});
        // Lives on the stack while the open page holds a pointer to it, so both branches below
        // wait for the page to finish before returning.
        EditImagePageArg_c arg(image, 1.5, 1.5);
        auto page = startTask(MyRoute_c::toNamed(EditImagePageArg_c::route(), QVariant::fromValue<QObject *>(&arg)));
        // Besides comparing the pointer, this call attaches the record to the page, which has to
        // come before the load and confirm steps.
        QCOMPARE(cropPage(), &arg);
        QCOMPARE(arg.cropRatio(), 1.5);
        QCOMPARE(waitOrThrow(arg.loadTask()), size.isValid());
        QCOMPARE(arg.imageUrl().scheme(), size.isValid() ? QStringLiteral("image") : QString());
        // The editor showed the picture at half size (40 × 20) and framed (0,0)–(15,10).
        const bool closed = waitOrThrow(arg.confirmTask(QRectF(QPointF(0, 0), QPointF(15, 10)), QSizeF(40, 20), true, 0));
        QCOMPARE(closed, size.isValid());
        // A failed crop reports itself and keeps the page open, so the user can still leave;
        // cancelling then ends the route with an invalid result.
        if (!size.isValid()) {
            QCOMPARE(MyPopup::instance()->text(), QStringLiteral("图片截取失败"));
            QVERIFY(!page->done);   // the page stays
            QVERIFY(arg.cancel());
            QTRY_VERIFY(page->done);
            QVERIFY(!page->result.isValid());
            return;
        }
        QTRY_VERIFY(page->done);
        QCOMPARE(sizeOf(page->result.toByteArray()), size);
    }

    void otherArgumentsShowNoPicture()
    {
        // An argument that is no crop record still gives an object, one without a picture. The
        // caller owns it, hence the unique_ptr.
        std::unique_ptr<EditImagePageArg_c> arg(EditImagePageArg_c::fromArguments(QVariant(7)));
        QCOMPARE(arg->image().info.type, MySrcType_e::Undefined);
        QVERIFY(!waitOrThrow(arg->loadTask()));
        QVERIFY(!arg->hasImage());
    }

    // The whole picker: the sheet gives a file, the crop page cuts it, and the picture is saved
    // (or nothing when the user leaves a step).
    void localImagePicker_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::addRow("chosen, cropped and saved") << "";
        QTest::addRow("sheet dismissed") << "sheet";
        QTest::addRow("crop page cancelled") << "crop";
    }
    void localImagePicker()
    {
        QFETCH(QString, leave);
        const QString source = writePicture(QStringLiteral("photo.jpg"), fixtures::encode(fixtures::marked(60, 60, 6, 6), "jpg"));
        const QString target = QDir::homePath() + QStringLiteral("/avatar/me.jpg");
        // A file left from an earlier row would defeat the check that a cancelled crop writes
        // nothing.
        QFile::remove(target);
        std::optional<MySrcImage_c> result;
        bool done = false;
        // The pointers and the path are parameters, not captures: the coroutine keeps copies of
        // its parameters, while the lambda object is gone at the end of this statement. The body
        // runs at once up to its first suspension, so the sheet can be looked up right below.
        [](std::optional<MySrcImage_c> *out, bool *finished, QString savePath) -> QCoro::Task<> {
            // Built before the co_await: GCC 12 destroys a braced temporary inside one twice.
            MyImagePickerOpt opt{.title = QStringLiteral("更换头像"), .widthHeightRatio = 1.0, .doUpload = false,
                                 .savePath = savePath};
            QCoro::Task<std::optional<MySrcImage_c>> picking = MyImagePicker_c::localImagePicker(std::move(opt));
            *out = co_await std::move(picking);
            *finished = true;
        }(&result, &done, target);

        MySheet_c *sheet = topCall<MySheet_c>();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("更换头像"));
        QCOMPARE(sheet->content().toUrl(), MyImagePicker_c::sheetContentUrl());
        QCOMPARE(sheet->contentProperties().value("showBili").toBool(), false);
        if (leave == "sheet") {
            QVERIFY(sheet->dismiss());
            QTRY_VERIFY(done);
            QVERIFY(!result);
            return;
        }
        sheet->close(source);   // "本地图片": the file dialog's choice
        // The crop page opens once the picker's coroutine resumes with the chosen path, so the
        // route is polled before cropPage() looks at the top page.
        QTRY_COMPARE(MyRoute_c::currentRoute(), EditImagePageArg_c::route());
        EditImagePageArg_c *arg = cropPage();
        QVERIFY(arg);
        // The one widthHeightRatio in the options must arrive as both the fixed and the initial
        // ratio.
        QCOMPARE(arg->cropRatio(), 1.0);
        QCOMPARE(arg->initCropRatio(), 1.0);
        if (leave == "crop") {
            QVERIFY(nav()->backAction());
            QTRY_VERIFY(done);
            QVERIFY(!result);
            QVERIFY(!QFile::exists(target));
            return;
        }
        // With an empty shown size the frame counts in the picture's own pixels, so 20 × 20 of the
        // 60 × 60 photo are saved.
        QVERIFY(waitOrThrow(arg->confirmTask(QRectF(10, 10, 20, 20), QSizeF(), true, 0)));
        QTRY_VERIFY(done);
        QVERIFY(result);
        QCOMPARE(result->src, target);
        QCOMPARE(sizeOf(readAll(target)), QSize(20, 20));
    }
};

QTEST_GUILESS_MAIN(TestImagePicker)
#include "tst_imagepicker.moc"
