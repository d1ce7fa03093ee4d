/*
 * Walks the user from a choice sheet, through an optional video lookup, to the crop page and then
 * to storage, each stage a coroutine that awaits the result of the one before. The static
 * functions do the work and return an empty optional as soon as a stage yields nothing. The
 * overloads for QML only turn script values into C++ ones and the result back into text. Page
 * arguments are objects in the awaiting coroutine's frame, handed to the page by pointer, so they
 * stay alive for as long as the page is awaited.
 */
#include "MyImagePicker.h"

#include "EditImagePageArg.h"
#include "GlobalStore.h"
#include "MyBiliPlugin.h"
#include "MyGlobalUtil_c.h"
#include "MyLogger.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "PluginsStore.h"
#include "SrcStore.h"
#include "TextInputPageArg.h"

#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QSaveFile>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyImage"));
    return logger;
}

// An empty optional becomes an invalid QVariant, which is the one sign QML gets that nothing was
// chosen or stored.
QVariant textOrNull(const std::optional<MySrcImage_c> &image)
{
    return image ? QVariant(image->toString()) : QVariant();
}

// "从Bili导入": a text with an AV or BV id typed on the text input page, then the video's cover.
QCoro::Task<std::optional<MySrcImage_c>> biliCoverPicker()
{
    TextInputPageArg_c::Opt input;
    input.title = QStringLiteral("从Bili导入图片");
    input.tip = QStringLiteral("请输入包含AV号或BV号的文本，我们将自动提取并解析。");
    // Empty text keeps the page open for another try. Only this handler closes the page with true,
    // the value checked once the page has gone.
    input.onConfirm = MyHandler_c<TextInputPageArg_c *>::sync([](TextInputPageArg_c *page) {
        if (page->text().isEmpty())
            MyPopup::showSWinToast(QStringLiteral("请输入AV号或BV号"));
        else
            page->close(true);
    });
    // Lives in the coroutine frame across the suspension, because the page works on it through a
    // plain pointer and its text is read after the page has closed.
    TextInputPageArg_c arg(std::move(input));
    QCoro::Task<QVariant> typing = MyRoute_c::toNamed(TextInputPageArg_c::route(), QVariant::fromValue<QObject *>(&arg));
    const QVariant confirmed = co_await std::move(typing);
    const QString text = arg.text();
    if (confirmed != QVariant(true) || text.isEmpty())
        co_return std::nullopt;
    // The input page is already closed here, so text without a usable id ends the whole pick
    // instead of returning to the input.
    const std::optional<QString> bvid = MyGlobalUtil_c::getBvidFromStr(text);
    if (!bvid) {
        MyPopup::showSWinToast(QStringLiteral("请输入正确的AV号或BV号"));
        co_return std::nullopt;
    }
    MyPopup::showEasyLoading(QStringLiteral("正在解析..."));
    const std::optional<BiliVideoInfoEntity_c> video = co_await MyBiliPlugin_c::_instance().getBiliVideoInfo(*bvid);
    // Another popup may have replaced the loading indicator during the await; closing without this
    // check would dismiss that one.
    if (MyPopup::instance()->kind() == MyPopup::Kind::Loading)
        MyPopup::closeEasy();
    if (!video) {
        mylog().severe(MyLogItem(QStringLiteral("从Bili导入图片失败"), QStringList{text, QStringLiteral("the video could not be read")}));
        co_return std::nullopt;
    }
    co_return video->cover;
}

} // namespace

MyImagePicker_c *MyImagePicker_c::instance()
{
    // Allocated once and never deleted, so the pointer stays valid until the process ends.
    static MyImagePicker_c *const s = new MyImagePicker_c();
    return s;
}

MyImagePicker_c *MyImagePicker_c::create(QQmlEngine *, QJSEngine *)
{
    // An engine takes over the object a singleton factory returns unless told otherwise. It would
    // then delete the shared instance on its own teardown and leave instance() dangling.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

QUrl MyImagePicker_c::sheetContentUrl()
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/global/image/MyImagePickerSheet.qml"));
}

QCoro::Task<std::optional<MySrcImage_c>> MyImagePicker_c::localImagePicker(MyImagePickerOpt opt)
{
    // The sheet closes with the chosen file's path, {"bili": true} for "从Bili导入" (offered while
    // the Bilibili plugin is on), or nothing.
    const bool showBili = opt.enableBili && MyStoreRegistry::has<PluginsStore>() && GlobalStore::plugin_s()->enableBili();
    MySheetOpt sheet{.depict = opt.depict, .contentProperties = {{QStringLiteral("showBili"), showBili}}};
    QCoro::Task<QVariant> choosing = MyPopup::showBottomSheet(sheetContentUrl(), opt.title, std::move(sheet));
    const QVariant chosen = co_await std::move(choosing);
    std::optional<MySrcImage_c> image;
    // The "bili" answer counts only if that choice was offered. A URL or string result converts to
    // an empty map and so takes the file branch.
    if (showBili && chosen.toMap().value(QStringLiteral("bili")).toBool()) {
        image = co_await biliCoverPicker();
    } else {
        // The file dialog gives an address ("file:///…"); a plain path is taken as it is.
        QString path = chosen.typeId() == QMetaType::QUrl ? chosen.toUrl().toLocalFile() : chosen.toString();
        if (path.startsWith(QStringLiteral("file:")))
            path = QUrl(path).toLocalFile();
        if (!path.isEmpty())
            image = MySrcImage_c(path, MySrcInfo_c{MySrcType_e::Local});
    }
    if (!image)
        co_return std::nullopt;

    // As with the text input page, the record must outlive the await, since the crop page holds
    // only a pointer to it.
    EditImagePageArg_c arg(*image, opt.widthHeightRatio, opt.widthHeightRatio);
    QCoro::Task<QVariant> cropping = MyRoute_c::toNamed(EditImagePageArg_c::route(), QVariant::fromValue<QObject *>(&arg));
    const QVariant cropped = co_await std::move(cropping);
    const QByteArray bytes = cropped.toByteArray();
    // Leaving the crop page and a result that does not convert to bytes look the same here: both
    // give an empty array, and nothing is stored.
    if (bytes.isEmpty())
        co_return std::nullopt;
    // With an upload savePath is ignored; without one it must be set, as saveImage treats an empty
    // path as a failure.
    if (opt.doUpload)
        co_return co_await uploadImage(bytes);
    co_return saveImage(bytes, opt.savePath);
}

// The bytes are taken by value so that the coroutine frame owns them while the upload is
// suspended; a reference could outlive the caller's array.
QCoro::Task<std::optional<MySrcImage_c>> MyImagePicker_c::uploadImage(QByteArray bytes)
{
    MyPopup::showEasyLoading(QStringLiteral("正在上传图片..."));
    // Options are built before the co_await: GCC 12 destroys a braced temporary inside one twice.
    MyCosUploadOpt upload{.in_data = bytes};
    const std::optional<MySrc_c<MySrcInfo_c>> uploaded = co_await SrcStore::cos_upload(std::nullopt, std::move(upload));
    // A failure's own message (a toast) may already have replaced the indicator: leave that shown.
    if (MyPopup::instance()->kind() == MyPopup::Kind::Loading)
        MyPopup::closeEasy();
    co_return MySrcImage_c::fromMySrcOrNull(uploaded);
}

std::optional<MySrcImage_c> MyImagePicker_c::saveImage(const QByteArray &bytes, const QString &savePath)
{
    // Doubles as the success flag: each step runs only if the ones before it passed, and the text
    // still being empty at the end means the file was committed.
    QString error;
    if (savePath.isEmpty()) {
        error = QStringLiteral("no save path");
    } else if (!QDir().mkpath(QFileInfo(savePath).absolutePath())) {
        error = QStringLiteral("cannot create the folder of ") + savePath;
    } else {
        // Unbuffered: a short write (a full disk) shows in write()'s count; a buffered QSaveFile
        // would commit the cut file. Without commit() the temporary file is dropped.
        QSaveFile file(savePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            error = file.errorString();
        else if (file.write(bytes) != bytes.size())
            error = QStringLiteral("short write: ") + file.errorString();
        else if (!file.commit())
            error = file.errorString();
    }
    if (!error.isEmpty()) {
        // The path and the technical reason go to the log only; the user sees a general message.
        mylog().severe(MyLogItem(QStringLiteral("图片截取保存失败"), QStringList{savePath, error}));
        MyPopup::showSWinToast(QStringLiteral("图片保存失败"));
        return std::nullopt;
    }
    return MySrcImage_c(savePath, MySrcInfo_c{MySrcType_e::Local});
}

MyQmlTask MyImagePicker_c::localImagePicker(const QJSValue &options)
{
    // Options that are missing keep the defaults of MyImagePickerOpt. Booleans count only as real
    // booleans, so 0 or "false" is ignored, and the ratio must be a number above zero: {title:
    // null, widthHeightRatio: 0} gives the default title and a free crop frame.
    MyImagePickerOpt opt;
    const auto text = [&](const char *name, const QString &fallback) {
        const QJSValue v = options.property(QString::fromLatin1(name));
        return v.isUndefined() || v.isNull() ? fallback : v.toString();
    };
    opt.title = text("title", opt.title);
    opt.depict = text("depict", QString());
    opt.savePath = text("savePath", QString());
    if (const QJSValue v = options.property(QStringLiteral("enableBili")); v.isBool())
        opt.enableBili = v.toBool();
    if (const QJSValue v = options.property(QStringLiteral("doUpload")); v.isBool())
        opt.doUpload = v.toBool();
    if (const QJSValue v = options.property(QStringLiteral("widthHeightRatio")); v.isNumber() && v.toNumber() > 0)
        opt.widthHeightRatio = v.toNumber();
    // The lambda captures nothing and takes the options as a parameter on purpose. Parameters are
    // moved into the coroutine frame, while captures would stay in the lambda object, which is
    // destroyed when this statement ends, possibly with the coroutine still suspended.
    return [](MyImagePickerOpt o) -> QCoro::Task<QVariant> {
        co_return textOrNull(co_await localImagePicker(std::move(o)));
    }(std::move(opt));
}

MyQmlTask MyImagePicker_c::uploadImage(const QVariant &bytes)
{
    return [](QByteArray b) -> QCoro::Task<QVariant> {
        co_return textOrNull(co_await uploadImage(std::move(b)));
    }(bytes.toByteArray());
}

EditImagePageArg_c *MyImagePicker_c::editImageArgOf(const QVariant &arguments)
{
    EditImagePageArg_c *arg = EditImagePageArg_c::fromArguments(arguments);
    // A record that came in with the route still belongs to its C++ creator, and may be a local of
    // localImagePicker, so the garbage collector must not delete it. A record that differs from
    // the one passed in has no other owner and is left to JavaScript.
    QJSEngine::setObjectOwnership(arg, arg == arguments.value<QObject *>() ? QJSEngine::CppOwnership
                                                                          : QJSEngine::JavaScriptOwnership);
    return arg;
}
