#pragma once

#include "MyQmlTask.h"
#include "MySrcImage.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What a caller hands the image crop page ("/global/editImage"), and the page's work: the picture
// (a MySrcImage_c), the crop frame's ratio when the editor opens and the ratio it keeps (none: a
// free frame). load() fetches the picture's full-size bytes and gives the editor their address;
// confirm() crops on a worker and closes the page with the encoded bytes (JPEG, PNG for a
// translucent picture, GIF for an animation); a picture that cannot be cropped gives the toast
// "图片截取失败" and the page stays. Cancel and the window's back action close it with nothing.
class EditImagePageArg_c : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(EditImagePageArg)
    QML_UNCREATABLE("made by the caller of the image crop page")
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY loadedChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadedChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY loadedChanged)
    Q_PROPERTY(double initCropRatio READ initCropRatioOr CONSTANT)
    Q_PROPERTY(double cropRatio READ cropRatioOr CONSTANT)

public:
    EditImagePageArg_c(MySrcImage_c image, std::optional<double> initCropRatio = std::nullopt,
                       std::optional<double> cropRatio = std::nullopt, QObject *parent = nullptr);
    ~EditImagePageArg_c() override;

    static QString route() { return QStringLiteral("/global/editImage"); }
    // The record of the route's arguments, or a new one (owned by the caller) whose picture is an
    // empty source of kind Undefined.
    Q_INVOKABLE static EditImagePageArg_c *fromArguments(const QVariant &arguments);

    const MySrcImage_c &image() const { return m_image; }
    QUrl imageUrl() const { return m_imageUrl; }
    bool loading() const { return m_loading; }
    bool hasImage() const { return !m_bytes.isEmpty(); }
    // -1 for none.
    double initCropRatioOr() const { return m_initCropRatio.value_or(-1); }
    std::optional<double> initCropRatio() const { return m_initCropRatio; }
    std::optional<double> cropRatio() const { return m_cropRatio; }
    double cropRatioOr() const { return m_cropRatio.value_or(-1); }

    // The page this record belongs to; set once (a second page is an error naming "imageArg").
    Q_INVOKABLE bool attachPage(int entryId);

    QCoro::Task<bool> loadTask();
    Q_INVOKABLE MyQmlTask load();
    // The editor's crop frame (left, top, right, bottom) in the shown picture's coordinates, the
    // shown picture's size, whether the frame leaves anything out, and the rotation in degrees.
    QCoro::Task<bool> confirmTask(QRectF rect, QSizeF shownSize, bool needsCrop, double rotationDeg);
    Q_INVOKABLE MyQmlTask confirm(const QRectF &rect, const QSizeF &shownSize, bool needsCrop, double rotationDeg);
    Q_INVOKABLE bool cancel();

    // The full-size bytes of a picture source: files and assets read on a worker, network and
    // WebDAV sources fetched into a temporary file first. Empty when there is none.
    static QCoro::Task<QByteArray> readImageBytes(MySrcImage_c image);

signals:
    void loadedChanged();

private:
    MySrcImage_c m_image;
    std::optional<double> m_initCropRatio;
    std::optional<double> m_cropRatio;
    QByteArray m_bytes;
    QUrl m_imageUrl;
    bool m_loading = false;
    bool m_loaded = false;
    int m_entryId = 0;
};
