/*
 * Carries one picture through the crop page. loadTask() reads the encoded bytes, keeps them in
 * m_bytes and publishes them through MyEditImageProvider for the editor to show; confirmTask()
 * crops those same bytes and closes the page's entry with the result. attachPage() must have
 * stored a non-zero entry id before confirm or cancel can close anything. Both tasks hold a
 * QPointer to the record, since it may be destroyed while they are suspended.
 */
#include "EditImagePageArg.h"

#include "MyEditImageProvider.h"
#include "MyImageCrop.h"
#include "MyLogger.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "SrcStore.h"

#include <QCoroFuture>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("EditImagePage"));
    return logger;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

EditImagePageArg_c::EditImagePageArg_c(MySrcImage_c image, std::optional<double> initCropRatio,
                                       std::optional<double> cropRatio, QObject *parent)
    : QObject(parent)
    , m_image(std::move(image))
    , m_initCropRatio(initCropRatio)
    , m_cropRatio(cropRatio)
{
}

// The provider's store would otherwise hold the bytes until the process ends.
EditImagePageArg_c::~EditImagePageArg_c()
{
    if (!m_imageUrl.isEmpty())
        MyEditImageProvider::remove(m_imageUrl);
}

EditImagePageArg_c *EditImagePageArg_c::fromArguments(const QVariant &arguments)
{
    // An argument that holds no such record casts to null, which leads to the new, parentless
    // record below.
    if (auto *arg = qobject_cast<EditImagePageArg_c *>(arguments.value<QObject *>()))
        return arg;
    return new EditImagePageArg_c(MySrcImage_c(QString(), MySrcInfo_c{MySrcType_e::Undefined}));
}

bool EditImagePageArg_c::attachPage(int entryId)
{
    // An id of 0 means no page yet. Attaching the same id again succeeds; a different one is
    // refused and the first stays.
    if (m_entryId != 0 && m_entryId != entryId) {
        mylog().severe(MyLogItem(QStringLiteral("EditImagePage"), QStringList{QStringLiteral("imageArg is already set")}));
        return false;
    }
    m_entryId = entryId;
    return true;
}

// The image is taken by value so that the coroutine owns its copy across the suspensions.
QCoro::Task<QByteArray> EditImagePageArg_c::readImageBytes(MySrcImage_c image)
{
    if (image.src.isEmpty())
        co_return QByteArray();
    QString path;
    switch (image.info.type) {
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
        path = image.src;
        break;
    case MySrcType_e::LocalCacheId: {
        const auto &folder = MySrcImage_c::hooks().imageCacheFolder;
        // A missing folder hook or a refused id becomes an empty path, which ends below as empty
        // bytes.
        path = folder ? MySrcImage_c::confinedCachePath(folder(), image.src).value_or(QString()) : QString();
        break;
    }
    case MySrcType_e::Asset:
        path = QStringLiteral(":/") + image.src;
        break;
    default: {
        // Network and WebDAV pictures: fetched into a temporary folder first.
        QTemporaryDir temp;
        if (!temp.isValid())
            co_return QByteArray();
        MySrc_c<MySrcInfo_c> source = image.toMySrc();
        if (source.info.type == MySrcType_e::Undefined)
            source.info.type = MySrcType_e::UrlLink;
        const QString target = temp.filePath(QStringLiteral("picture"));
        const std::optional<QString> got = co_await MySrcTransfer_c::downAudioSrcToFile(source, target);
        // The file is read before the return because temp deletes its folder when it goes out of
        // scope.
        co_return got ? readFile(*got) : QByteArray();
    }
    }
    if (path.isEmpty())
        co_return QByteArray();
    // The read runs on a thread pool, so a large file does not block the calling thread.
    QFuture<QByteArray> reading = QtConcurrent::run(&readFile, path);
    co_return co_await reading;
}

QCoro::Task<bool> EditImagePageArg_c::loadTask()
{
    // m_loaded is also set after a read that gave nothing, so a failed picture is not fetched
    // again.
    if (m_loaded || m_loading)
        co_return hasImage();
    QPointer<EditImagePageArg_c> self(this);
    m_loading = true;
    emit loadedChanged();
    QByteArray bytes = co_await readImageBytes(m_image);
    // The record may be gone after the await, and its members must not be touched then.
    if (!self)
        co_return false;
    m_bytes = std::move(bytes);
    m_loading = false;
    // The flags, bytes and address are all settled before the signal, because the three properties
    // share it and are read again together.
    m_loaded = true;
    if (!m_bytes.isEmpty())
        m_imageUrl = MyEditImageProvider::put(m_bytes);
    else if (!m_image.src.isEmpty())
        mylog().warning(MyLogItem(QStringLiteral("picture not read"), QStringList{m_image.toString()}));
    emit loadedChanged();
    co_return hasImage();
}

MyQmlTask EditImagePageArg_c::load() { return loadTask(); }

QCoro::Task<bool> EditImagePageArg_c::confirmTask(QRectF rect, QSizeF shownSize, bool needsCrop, double rotationDeg)
{
    QPointer<EditImagePageArg_c> self(this);
    if (!m_loaded)
        co_await loadTask();
    if (!self)
        co_return false;
    std::optional<MyCropResult_c> result;
    if (!m_bytes.isEmpty()) {
        // Built before the co_await: GCC 12 destroys a braced temporary inside one twice.
        const MyCropEdit_c edit{rect, shownSize, needsCrop, rotationDeg};
        QCoro::Task<std::optional<MyCropResult_c>> cropping = MyImageCrop_c::crop(m_bytes, edit);
        result = co_await std::move(cropping);
    }
    // No result means either that there were no bytes or that the crop failed; the entry is not
    // closed, so the user can try again or cancel.
    if (!result) {
        MyPopup::showSWinToast(QStringLiteral("图片截取失败"));
        co_return false;
    }
    if (!self || m_entryId == 0)
        co_return false;
    co_return MyNavigator_c::instance()->closeEntry(m_entryId, result->bytes);
}

MyQmlTask EditImagePageArg_c::confirm(const QRectF &rect, const QSizeF &shownSize, bool needsCrop, double rotationDeg)
{
    return confirmTask(rect, shownSize, needsCrop, rotationDeg);
}

bool EditImagePageArg_c::cancel() { return m_entryId != 0 && MyNavigator_c::instance()->closeEntry(m_entryId, QVariant()); }
