#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One step of a value kept in whole hundredths: the value is read as an integer count of
// hundredths, moved by `delta`, and given back only when it stays within [minLimit, maxLimit]
// (the limits themselves can be reached). Counting in integers keeps forty steps of 0.01 from
// 0 at exactly 0.4, where adding reals would drift past the limit.
struct MyHundredthStep_c {
    static int hundredths(double value);
    static std::optional<double> step(double value, int delta, double minLimit, double maxLimit);
    // The value as a whole percentage: 0.35 → "35 %".
    static QString percentText(double value);
};

// The window scale and margins page ("/setting/ui/windowPadding"): the scale (0.5 to 1.5,
// reset 1.0) and the four margins (0 to 0.4, reset 0) of the theme store, each moved by one
// hundredth per tap. The margins go to the store as a changed copy of its record.
class WindowPaddingCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WindowPaddingCtrl(QObject *parent = nullptr) : QObject(parent) {}

    static constexpr double scaleMin = 0.5, scaleMax = 1.5, paddingMin = 0, paddingMax = 0.4;

    // delta +1 or -1; a step past a limit changes nothing.
    Q_INVOKABLE void scaleStep(int delta);
    Q_INVOKABLE void scaleReset();
    // side: "top", "bottom", "left" or "right".
    Q_INVOKABLE void paddingStep(const QString &side, int delta);
    Q_INVOKABLE void paddingReset(const QString &side);
    Q_INVOKABLE double padding(const QString &side) const;
    Q_INVOKABLE QString percentText(double value) const { return MyHundredthStep_c::percentText(value); }

private:
    void setPadding(const QString &side, double value);
};
