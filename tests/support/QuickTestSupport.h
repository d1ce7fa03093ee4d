#pragma once

// What the tests of QML views share: JavaScript in a view's context and frame counts.
#include <QColor>
#include <QQmlContext>

#include <algorithm>
#include <cstdlib>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

// Evaluates `js` with the imports and ids of the document that made `scope`; an error is logged.
inline QVariant quickEval(QObject *scope, const QString &js)
{
    QQmlExpression expression(qmlContext(scope), scope, js);
    const QVariant value = expression.evaluate();
    if (expression.hasError())
        qWarning() << expression.error().toString();
    return value;
}

// The frames the window swaps over `ms` milliseconds.
inline int quickFramesOver(QQuickWindow *window, int ms)
{
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    QTest::qWait(ms);
    return int(frames.size());
}

// Waits (at most 20 s) until the window has drawn nothing for a second: pictures, icons and
// first frames arrive at their own pace on a busy machine.
inline void quickSettle(QQuickWindow *window)
{
    for (int i = 0; i < 20; ++i)
        if (quickFramesOver(window, 1000) == 0)
            return;
}

// The colour of a theme gradient g ({colors, stops} as the theme gives it) at t along its axis.
inline QColor quickGradientAt(const QVariantMap &g, qreal t)
{
    const QVariantList colors = g.value(QStringLiteral("colors")).toList();
    const QVariantList stops = g.value(QStringLiteral("stops")).toList();
    QColor a = colors.first().value<QColor>();
    qreal at = stops.value(0, 0).toReal();
    if (t <= at)
        return a;
    for (qsizetype i = 1; i < colors.size(); ++i) {
        const QColor b = colors.at(i).value<QColor>();
        const qreal bt = stops.value(i, 1).toReal();
        if (t <= bt) {
            const qreal f = bt > at ? (t - at) / (bt - at) : 1;
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * f, a.greenF() + (b.greenF() - a.greenF()) * f,
                                    a.blueF() + (b.blueF() - a.blueF()) * f, a.alphaF() + (b.alphaF() - a.alphaF()) * f);
        }
        a = b;
        at = bt;
    }
    return a;
}

// Colour c laid over the opaque colour below.
inline QColor quickOver(const QColor &c, const QColor &below)
{
    const qreal a = c.alphaF();
    return QColor::fromRgbF(c.redF() * a + below.redF() * (1 - a), c.greenF() * a + below.greenF() * (1 - a),
                            c.blueF() * a + below.blueF() * (1 - a));
}

// The largest difference of one colour channel between a and b.
inline int quickColourOff(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Whether a StackView under `item` is running a transition: it swallows taps meanwhile.
inline bool quickStackBusy(QQuickItem *item)
{
    if (item->inherits("QQuickStackView") && item->property("busy").toBool())
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), [](QQuickItem *child) { return quickStackBusy(child); });
}

// The top-most visible text item under `from` (itself included) that shows `text`.
inline QQuickItem *quickTextItem(QQuickItem *from, const QString &text)
{
    if (from->isVisible() && from->inherits("QQuickText") && from->property("text").toString() == text)
        return from;
    const QList<QQuickItem *> children = from->childItems();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (QQuickItem *found = quickTextItem(*it, text))
            return found;
    return nullptr;
}

// The first item under `from` (itself included) named `name` that shows: visible, with a width
// and not see-through.
inline QQuickItem *quickShownItem(QQuickItem *from, const QString &name)
{
    if (from->objectName() == name && from->isVisible() && from->width() > 0 && from->opacity() > 0)
        return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = quickShownItem(child, name))
            return found;
    return nullptr;
}

// The count the song-number tag ("listSongNum") shows in the playlist row named `name` under
// `from` (PlayListsDetail.qml: the name and the tags share one column); empty without that row.
inline QString quickPlaylistSongNum(QQuickItem *from, const QString &name)
{
    QQuickItem *title = from ? quickTextItem(from, name) : nullptr;
    QQuickItem *tag = title && title->parentItem() ? quickShownItem(title->parentItem(), QStringLiteral("listSongNum")) : nullptr;
    return tag ? tag->property("text").toString() : QString();
}

// Taps the centre of what `find` gives once it has kept its place for two looks in a row, inside
// the window, with no page transition running (a loaded machine can stall an animation for longer
// than one look). False when that never happens within `attempts` looks 50 ms apart.
template <typename F>
bool quickClickWhenSettled(QQuickWindow *window, F find, int attempts = 400)
{
    QPointF last(-1, -1);
    for (int i = 0; i < attempts; ++i) {
        QTest::qWait(50);
        QQuickItem *target = find();
        if (!target || quickStackBusy(window->contentItem())) {
            last = QPointF(-1, -1);
            continue;
        }
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        if (at == last && at.y() < window->height() && at.x() < window->width()) {
            QTest::mouseClick(window, Qt::LeftButton, {}, at.toPoint());
            return true;
        }
        last = at;
    }
    return false;
}
