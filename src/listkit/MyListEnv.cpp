/*
 * Keeps one process-wide set of display values and announces every edit through the single
 * changed() signal, so one edit makes QML bindings on any of the properties read again. A setter
 * given the value already held stays silent, while reset() always emits.
 */
#include "MyListEnv.h"

MyListEnv *MyListEnv::instance()
{
    // Created on the first call and never deleted here, so static teardown does not destroy it.
    static MyListEnv *env = new MyListEnv();
    return env;
}

void MyListEnv::setListLayoutType(MyListLayoutType_e type)
{
    if (m_listLayoutType == type)
        return;
    m_listLayoutType = type;
    emit changed();
}

void MyListEnv::setAnimatedLevel(int weight)
{
    if (m_animatedLevel == weight)
        return;
    m_animatedLevel = weight;
    emit changed();
}

void MyListEnv::setIsShowListMask(bool on)
{
    if (m_isShowListMask == on)
        return;
    m_isShowListMask = on;
    emit changed();
}

void MyListEnv::setIsShowIconInSongs(bool on)
{
    if (m_isShowIconInSongs == on)
        return;
    m_isShowIconInSongs = on;
    emit changed();
}

void MyListEnv::setViewSize(double width, double height)
{
    if (m_viewWidth == width && m_viewHeight == height)
        return;
    m_viewWidth = width;
    m_viewHeight = height;
    emit changed();
}

void MyListEnv::reset()
{
    m_listLayoutType = MyListLayoutType_e::Auto;
    m_animatedLevel = 40;
    m_isShowListMask = false;
    m_isShowIconInSongs = true;
    m_viewWidth = 1080;
    m_viewHeight = 1920;
    emit changed();
}
