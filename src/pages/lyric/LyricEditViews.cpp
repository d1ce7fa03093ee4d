/*
 * Makes the lyric timing editor's two types known to QML, the list only by name and for use
 * through its page; a static flag turns later calls into no-ops.
 */
#include "LyricEditViews.h"

#include "LyricSrcEditList.h"

#include <QQmlEngine>

void myRegisterLyricEditViewTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static const char *uri = "Tesselo.Stores";
    qmlRegisterType<LyricSrcEditListPage>(uri, 1, 0, "LyricSrcEditListCtrl");
    qmlRegisterUncreatableType<LyricSrcEditList>(uri, 1, 0, "LyricSrcEditList", QStringLiteral("made by its page"));
}
