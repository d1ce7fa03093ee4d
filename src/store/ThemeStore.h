#pragma once

#include "MyStore.h"
#include "MyTheme.h"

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
    bool operator==(const MyPadding_c &) const = default;
};

// The theme store: the active built-in theme and its record, the window scale of the design
// units and the window padding.
//
// QML: ThemeStore.mytheme is the active theme record (MyTheme_c: colours, style records and
// builders; see MyTheme.h); it changes (mythemeChanged) whenever a theme is applied, and bindings
// on it follow. `index` is the active theme's position (MyThemeIndex_e), `isNight` whether it is a
// night theme.
class ThemeStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(MyTheme_c mytheme READ mytheme NOTIFY mythemeChanged)
    Q_PROPERTY(int index READ indexInt NOTIFY mythemeChanged)
    Q_PROPERTY(bool isNight READ isNight NOTIFY mythemeChanged)
    Q_PROPERTY(double windowScan READ windowScan NOTIFY updated)
    Q_PROPERTY(MyPadding_c windowPadding READ windowPadding NOTIFY updated)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY mythemeChanged)

public:
    using MyStore::MyStore;

    const MyThemeData_c &themeData() const { return m_themeData; }
    MyTheme_c mytheme() const { return m_mytheme; }
    MyThemeIndex_e index() const { return m_index; }
    int indexInt() const { return int(m_index); }
    bool isNight() const { return MyThemeIndex_c::isNight(m_index); }
    double windowScan() const { return m_windowScan; }
    MyPadding_c windowPadding() const { return m_windowPadding; }
    QColor backgroundColor() const { return m_mytheme.backgroundColor(); }

    // Builds the theme of `index` afresh and makes it the active one.
    void setIndex(MyThemeIndex_e index);
    Q_INVOKABLE void setIndexInt(int position);

signals:
    void mythemeChanged();

protected:
    MyThemeIndex_e m_index = MyThemeIndex_e::tesseloLight;
    MyThemeData_c m_themeData = MyThemeData_c::lightTheme();
    MyTheme_c m_mytheme = MyThemeData_c::lightTheme().mytheme();
    double m_windowScan = 1.0;
    MyPadding_c m_windowPadding;
};
