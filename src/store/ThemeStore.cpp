#include "ThemeStore.h"

void ThemeStore::setIndex(MyThemeIndex_e index)
{
    m_index = index;
    m_themeData = MyTheme_c::build(index);
    m_mytheme = m_themeData.mytheme();
    emit mythemeChanged();
    update();
}

void ThemeStore::setIndexInt(int position)
{
    if (const auto index = MyThemeIndex_c::fromPosition(position))
        setIndex(*index);
}
