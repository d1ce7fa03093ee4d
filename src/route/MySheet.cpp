/*
 * Works out how large a bottom sheet is and how its frame is drawn. The frame passes the available
 * height to layout(), which asks sizeFor() for a size: the builder's answer if there is one,
 * otherwise autoSize(). Column mode and the navigator's units are read afresh on each call, so the
 * result follows the current view.
 */
#include "MySheet.h"

#include "MyAdaptiveVH.h"
#include "MyLogger.h"
#include "MyRoute.h"

#include <limits>

MySheet_c::MySheet_c(QVariant content, QObject *parent)
    : MyPopupCall_c(parent)
    , m_content(std::move(content))
{
}

QUrl MySheet_c::frameUrl() { return QUrl(QStringLiteral("qrc:/Tesselo/Components/global/popup/MyBottomSheetFrame.qml")); }

MySize_c MySheet_c::autoSize(double availableHeight)
{
    const MyNavigator_c *nav = MyNavigator_c::instance();
    MySize_c size;
    // The share drops at the threshold: if unit(1200) is 600 pixels, a height of 600 gives 420,
    // while 599 gives about 539.
    size.height = availableHeight * (availableHeight >= nav->unit(1200) ? 0.7 : 0.9);
    if (!MyAdaptiveVH_c::isColumn())
        size.width = 0.9 * nav->viewWidth();
    return size;
}

MySize_c MySheet_c::maxSize(double availableHeight)
{
    MySize_c size = autoSize(availableHeight);
    size.height = availableHeight * 0.9;
    return size;
}

MySize_c MySheet_c::sizeFor(double availableHeight) const
{
    // A builder's answer is used as it stands, without being limited to the available height.
    if (m_sizeBuilder)
        if (const std::optional<MySize_c> chosen = m_sizeBuilder(availableHeight))
            return *chosen;
    return autoSize(availableHeight);
}

QVariantMap MySheet_c::layout(double availableHeight) const
{
    const MyNavigator_c *nav = MyNavigator_c::instance();
    const MySize_c size = sizeFor(availableHeight);
    const bool column = MyAdaptiveVH_c::isColumn();
    // Infinity is passed on as -1, and column layout ignores a width the builder chose.
    return {{QStringLiteral("height"), size.height},
            {QStringLiteral("width"), column || size.unlimitedWidth() ? -1.0 : size.width},
            {QStringLiteral("column"), column},
            {QStringLiteral("radius"), nav->unit(70)},
            {QStringLiteral("roundBottom"), !column},
            {QStringLiteral("bottomMargin"), column ? 0.0 : nav->unit(30)}};
}

void MySheet_c::setTitle(QString title, QString depict, bool inFrame)
{
    m_hasTitle = inFrame;
    m_title = std::move(title);
    m_depict = std::move(depict);
}

void MySheet_c::setSizeBuilder(const QJSValue &builder, QJSEngine *engine)
{
    // Passing something that can't be called, or no engine, removes the earlier builder and so
    // restores the automatic size.
    if (!builder.isCallable() || !engine) {
        m_sizeBuilder = {};
        return;
    }
    // The engine is watched through a QPointer because the sheet may outlive it; once it is gone,
    // the function is not called.
    m_sizeBuilder = [fn = builder, engine = QPointer<QJSEngine>(engine)](double h) mutable -> std::optional<MySize_c> {
        if (!engine)
            return std::nullopt;
        const QJSValue answer = fn.call({QJSValue(h)});
        if (answer.isError()) {
            MyLogger::_instance().warning(MyLogItem(QStringLiteral("sheet size builder failed"), QStringList{answer.toString()}));
            return std::nullopt;
        }
        return MySize_c::fromVariant(answer.toVariant());
    };
}
