#pragma once

// Finding, tapping and picturing the items of a program window in view tests (the application
// frame in a real window under xvfb-run).
#include "ThemeStore.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>

namespace myview {

// Every item of that name below `item` in the scene (views made by a Loader have no QObject parent).
inline void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            out << child;
        collect(child, name, out);
    }
}

// The visible item of that name below `in`, the last made first; null when none is visible.
inline QQuickItem *findVisible(QQuickItem *in, const QString &name)
{
    QList<QQuickItem *> all;
    collect(in, name, all);
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return nullptr;
}

// A press and release on the item, at `fx` of its width and half its height.
inline void tap(QQuickWindow *window, QQuickItem *item, qreal fx = 0.5)
{
    if (!item)
        QFAIL("nothing to tap");
    const QPoint p = item->mapToScene(QPointF(item->width() * fx, item->height() / 2)).toPoint();
    // A point outside the window is still delivered to the item under it: a user could not tap it.
    QVERIFY2(QRect(QPoint(0, 0), window->size()).contains(p),
             qPrintable(QStringLiteral("%1 lies outside the window at %2,%3").arg(item->objectName()).arg(p.x()).arg(p.y())));
    QTest::mouseMove(window, p);
    QTest::mousePress(window, Qt::LeftButton, {}, p);
    QTest::mouseRelease(window, Qt::LeftButton, {}, p, 50);
}

// Whether the middle of `item` lies in its window, where a user can tap it.
inline bool inWindow(QQuickItem *item)
{
    if (!item || !item->window())
        return false;
    const QPoint p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    return QRect(QPoint(0, 0), item->window()->size()).contains(p);
}

// Scrolls the vertical flickable that holds `item` until the item lies in the window (a list that
// does not scroll itself is passed over for the column around it).
inline void scrollInto(QQuickItem *item)
{
    QVERIFY(item);
    QQuickItem *flick = item->parentItem();
    while (flick && !(flick->inherits("QQuickFlickable") && flick->property("interactive").toBool()
                      && flick->property("contentHeight").toReal() > flick->height()))
        flick = flick->parentItem();
    QVERIFY(flick);
    const qreal top = item->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
    flick->setProperty("contentY", qMax(0.0, top - 50));
    QTest::qWait(100);
}

inline void resize(QQuickWindow *window, int w, int h)
{
    window->resize(w, h);
    QTRY_COMPARE(int(window->contentItem()->width()), w);
    QTRY_COMPARE(int(window->contentItem()->height()), h);
}

// Waits (at most 20 s) until the window has drawn nothing for a second.
inline void settle(QQuickWindow *window)
{
    for (int i = 0; i < 20; ++i) {
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        QTest::qWait(1000);
        if (frames.isEmpty())
            return;
    }
}

// How many pixels an image view's "更换" bar paints outside the view's shape (its rounded
// corners, or its circle): the window taken with the bar and without it, compared outside the
// shape, 1.5 px of smoothing along the edge spared.
inline int barPaintsOutside(QQuickWindow *window, QQuickItem *image)
{
    const QImage with = window->grabWindow();
    image->setProperty("enableImagePicker", false);
    QTest::qWait(300);
    const QImage without = window->grabWindow();
    image->setProperty("enableImagePicker", true);
    QTest::qWait(300);
    const QRectF box = image->mapRectToScene(QRectF(0, 0, image->width(), image->height()));
    const qreal r = image->property("circle").toBool()
                        ? qMin(box.width(), box.height()) / 2
                        : image->property("_innerRadius").toReal()
                              + (box.width() - image->property("_innerW").toReal()) / 2;
    const qreal k = with.width() / qreal(window->width());
    int painted = 0;
    for (int y = int(box.top() * k); y < int(box.bottom() * k); ++y)
        for (int x = int(box.left() * k); x < int(box.right() * k); ++x) {
            const QPointF p((x + 0.5) / k, (y + 0.5) / k);
            // The nearest point of the shape's inner rectangle (the corners' centres span it).
            const QPointF c(qBound(box.left() + r, p.x(), box.right() - r), qBound(box.top() + r, p.y(), box.bottom() - r));
            if (std::hypot(p.x() - c.x(), p.y() - c.y()) > r + 1.5 && with.pixel(x, y) != without.pixel(x, y))
                ++painted;
        }
    return painted;
}

// What of a list kit grid cell's leading view lies outside the cell's square (the square holds
// the leading view, given its size), one line a visible part; empty when all of it lies within.
inline QStringList leadingOutsideSquare(QQuickItem *cell)
{
    const int index = cell->property("index").toInt();
    // The leading view's slot: the loader of the cell given the square's size.
    QQuickItem *slot = nullptr;
    std::function<void(QQuickItem *)> findSlot = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (!slot && child->inherits("QQuickLoader") && child->property("fitWidth").toReal() >= 0)
                slot = child;
            findSlot(child);
        }
    };
    findSlot(cell);
    QQuickItem *lead = slot ? slot->property("item").value<QQuickItem *>() : nullptr;
    if (!lead)
        return {QStringLiteral("cell %1: no leading view").arg(index)};
    QQuickItem *squareItem = slot->parentItem();
    const QRectF square = squareItem->mapRectToScene(QRectF(0, 0, squareItem->width(), squareItem->height()));
    QStringList out;
    if (square.width() <= 0 || !qFuzzyCompare(square.width(), square.height()))
        out << QStringLiteral("cell %1: no square").arg(index);
    std::function<void(QQuickItem *)> within = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (item->width() > 0 && item->height() > 0 && !square.adjusted(-1, -1, 1, 1).contains(r))
            out << QStringLiteral("cell %1: %2 %3x%4 at %5,%6 outside the square %7x%8 at %9,%10")
                       .arg(index)
                       .arg(QString::fromLatin1(item->metaObject()->className()))
                       .arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y())
                       .arg(square.width()).arg(square.height()).arg(square.x()).arg(square.y());
        for (QQuickItem *child : item->childItems())
            within(child);
    };
    within(lead);
    return out;
}

// With TESSELO_SHOTS set to a folder: the window as "<name>-light.png" and "<name>-night.png".
inline void shot(QQuickWindow *window, ThemeStore *theme, const QString &name)
{
    const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
    if (folder.isEmpty())
        return;
    for (const auto &[index, side] : {std::pair{MyThemeIndex_e::tesseloLight, "light"}, std::pair{MyThemeIndex_e::tesseloNight, "night"}}) {
        theme->setIndex(index);
        QTest::qWait(600);
        window->grabWindow().save(folder + u'/' + name + u'-' + QLatin1String(side) + QStringLiteral(".png"));
    }
    theme->setIndex(MyThemeIndex_e::tesseloLight);
}

} // namespace myview
