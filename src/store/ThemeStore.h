#pragma once

#include "MyStore.h"

#include <QColor>

// Fractions of the window's height (top, bottom) and width (left, right) kept free around the frame.
struct MyPadding_c {
    Q_GADGET
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(double bottom MEMBER bottom)
    Q_PROPERTY(double left MEMBER left)
    Q_PROPERTY(double right MEMBER right)
public:
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};

// The theme store: colours, the window scale of the design units and the window padding.
class ThemeStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(double windowScale READ windowScale NOTIFY updated)
    Q_PROPERTY(MyPadding_c windowPadding READ windowPadding NOTIFY updated)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY updated)

public:
    using MyStore::MyStore;

    double windowScale() const { return m_windowScale; }
    MyPadding_c windowPadding() const { return m_windowPadding; }
    QColor backgroundColor() const { return m_backgroundColor; }

private:
    double m_windowScale = 1.0;
    MyPadding_c m_windowPadding;
    QColor m_backgroundColor = QColor(0xff, 0xff, 0xff);
};
