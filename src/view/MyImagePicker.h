#pragma once

#include "MyQmlTask.h"
#include "MySrcImage.h"

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class EditImagePageArg_c;
class QQmlEngine;
class QJSEngine;

// The named arguments of MyImagePicker_c::localImagePicker.
struct MyImagePickerOpt {
    QString title = QStringLiteral("选择图片");
    QString depict;
    bool enableBili = true;
    std::optional<double> widthHeightRatio;   // the crop frame's ratio; none: free
    bool doUpload = true;
    QString savePath;                         // where the picture goes without an upload
};

// Choosing a picture for a cover or an avatar: a sheet offers "本地图片" (the desktop's file
// dialog) and, with `enableBili` while the Bilibili plugin is on, "从Bili导入" (an AV or BV id
// typed on the text input page; the video's cover), the image crop page cuts the chosen picture, and the result is uploaded to the maker's object storage or written to
// `savePath`. Every step the user leaves gives nothing.
//
// Seen by QML as the singleton "MyImagePicker" (Tesselo.View):
//   MyImagePicker.localImagePicker({title, depict, enableBili, widthHeightRatio, doUpload, savePath})
//       .then(text => ...)   // the picture reference's text form (MySrc_c), or null
//   MyImagePicker.uploadImage(bytes).then(text => ...)
class MyImagePicker_c : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MyImagePicker)
    QML_SINGLETON

public:
    static MyImagePicker_c *instance();
    static MyImagePicker_c *create(QQmlEngine *, QJSEngine *);

    static QCoro::Task<std::optional<MySrcImage_c>> localImagePicker(MyImagePickerOpt opt = {});
    // Uploads the bytes with the loading indicator "正在上传图片..." up; it closes whether the upload
    // succeeds or fails. The uploaded picture's reference, or nothing.
    static QCoro::Task<std::optional<MySrcImage_c>> uploadImage(QByteArray bytes);
    // Writes the bytes to `savePath` (its folders made when missing) beside the old file, which is
    // replaced only once the new one is complete: a failed save keeps the old picture, is logged
    // ("图片截取保存失败") and told ("图片保存失败"), and gives nothing.
    static std::optional<MySrcImage_c> saveImage(const QByteArray &bytes, const QString &savePath);

    Q_INVOKABLE MyQmlTask localImagePicker(const QJSValue &options);
    Q_INVOKABLE MyQmlTask uploadImage(const QVariant &bytes);
    // The crop page's record: the route's arguments when they are one, else a record without a
    // picture (belonging to JavaScript).
    Q_INVOKABLE EditImagePageArg_c *editImageArgOf(const QVariant &arguments);

    static QUrl sheetContentUrl();

private:
    using QObject::QObject;
};
