#pragma once

#include <QObject>

// The scroll controller of one list: the link between the list store, which decides where to
// scroll, and the one view that scrolls.
//
// The view attaches itself while it is on screen, keeps `offset` current (pixels from the top of
// its content) and tells the height of a standard 220-unit row in pixels. The store asks for
// scrolls through the request signals; the view carries them out:
//   scrollRequested(index, animated, ms): bring row `index` to 100 units below the top of the
//     viewport (never past the end of the scroll range); index == count means the end. Animated
//     scrolls use the ease curve over `ms`.
//   offsetRequested(px): jump to a pixel offset (a folder list going back up).
// Requests made while no view is attached go nowhere.
class MyListScrollCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool attached READ attached WRITE setAttached NOTIFY attachedChanged)
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(double rowExtent READ rowExtent WRITE setRowExtent NOTIFY rowExtentChanged)

public:
    using QObject::QObject;

    bool attached() const { return m_attached; }
    double offset() const { return m_offset; }
    // Pixels of one 220-unit row (0 until a view tells it).
    double rowExtent() const { return m_rowExtent; }

    void setAttached(bool on);
    void setOffset(double px);
    void setRowExtent(double px);

    void requestScroll(int index, bool animated, int durationMs) { emit scrollRequested(index, animated, durationMs); }
    Q_INVOKABLE void jumpToOffset(double px) { emit offsetRequested(px); }

signals:
    void attachedChanged();
    void offsetChanged();
    void rowExtentChanged();
    void scrollRequested(int index, bool animated, int durationMs);
    void offsetRequested(double px);

private:
    bool m_attached = false;
    double m_offset = 0;
    double m_rowExtent = 0;
};
