#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QRectF>
#include <QSize>
#include <QMetaType>
#include <QSizeF>

#include <optional>

// What the crop editor hands over: the crop frame in the coordinates of the picture as the editor
// shows it (upright, possibly a resized copy), and the edit's rotation.
struct MyCropEdit_c {
    QRectF rect;              // left, top, right, bottom of the frame
    QSizeF shownSize;         // the shown picture's size; empty: the full-size picture was shown
    bool needsCrop = true;    // false when the frame covers the whole picture
    double rotationDeg = 0;   // the user's rotation of the picture
};

// The cropped picture, encoded.
struct MyCropResult_c {
    QByteArray bytes;
    QByteArray format;   // "jpg", "png" or "gif"
    QSize size;          // of the (first) frame
    int frames = 1;
};

// Cuts a picture: decode the full-size data (any format Qt reads, recognised from the data), and
// for every frame apply the orientation the picture's metadata gives, cut out the frame's
// rectangle and rotate by the edit's angle; then encode. One frame comes back as JPEG, or as PNG
// when it has transparent pixels (a translucent PNG keeps them); more frames as an animated GIF
// with their delays and loop count. The rectangle is scaled from the shown picture to the
// full-size upright one (a rotated photo shown smaller still crops what the user framed).
// Nothing for data that cannot be decoded, an empty rectangle or a failed encoder.
class MyImageCrop_c {
public:
    static std::optional<MyCropResult_c> cropNow(const QByteArray &data, const MyCropEdit_c &edit);
    // The same on a worker thread.
    static QCoro::Task<std::optional<MyCropResult_c>> crop(QByteArray data, MyCropEdit_c edit);

    // The full-size picture's size once upright (its orientation applied); invalid when the data is
    // not a picture. Read from the header only.
    static QSize uprightSize(const QByteArray &data);
    // The shown rectangle in full-size pixels, each edge cut to a whole number towards zero, and
    // kept inside the picture.
    static QRect fullSizeRect(const MyCropEdit_c &edit, const QSize &upright);
};
Q_DECLARE_METATYPE(MyCropEdit_c)
