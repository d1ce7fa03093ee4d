#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The four lyric style pages ("/setting/lyric/scrollStyle", "desktopStyle", "statuBarStyle",
// "barrageStyle"): each edits the theme store's record of its kind in place and stores it at once
// after every change (ThemeStore::saveLyricScrollStyle, setLyricDesktopStyle,
// setLyricStatuBarStyle, setLyricBarrageStyle); the body rebuilds on the store's notification of
// that record, so it always shows the stored values. No save, no cancel.
//
// Fields go by their JSON keys. Every change goes through the record's setter where it has one,
// which clamps (a null size or offset gives the field's default):
//   number(field, v)    sizes, counts and offsets (v null: the default)
//   setFraction(f, x)   a position bar's fraction 0..1, scaled as the field's bar says
//                       (paddingSize × 200, barrageDyPx × 70, the others × 1)
//   toggle(field)       a flag
//   setCode(field, c)   an alignment (1 start, 2 centre, 3 end) or the shadow (1, 10, 20)
//   setColor(field, c)  a colour, or null for none (whoever draws uses its default)
// style: the record's fields by key; colours as colours, or null.
class LyricStylePageCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // 0 scroll, 1 desktop, 2 status bar, 3 barrage.
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY styleChanged)
    Q_PROPERTY(QVariantMap style READ style NOTIFY styleChanged)

public:
    enum Kind { Scroll, Desktop, StatuBar, Barrage };
    Q_ENUM(Kind)

    explicit LyricStylePageCtrl(QObject *parent = nullptr);

    int kind() const { return m_kind; }
    void setKind(int kind);
    QVariantMap style() const;

    Q_INVOKABLE void number(const QString &field, const QVariant &value);
    Q_INVOKABLE void setFraction(const QString &field, double fraction);
    // The fraction a position bar shows for the field.
    Q_INVOKABLE double fraction(const QString &field) const;
    Q_INVOKABLE void toggle(const QString &field);
    Q_INVOKABLE void setCode(const QString &field, int code);
    Q_INVOKABLE void setColor(const QString &field, const QVariant &colour);
    // The scale of a position bar's field (1 for fractions).
    static double barScale(const QString &field);

signals:
    void styleChanged();
    // The same moment, under the name the settings rows' switches listen to.
    void updated();

private:
    int m_kind = Scroll;
    QMetaObject::Connection m_notify;
};
