/*
 * Turns layout values into display texts and integer codes, and codes back into values. toCode()
 * takes the enum's own numbers, so toEnum() has to list the same ones.
 */
#include "MyListTypes.h"

QString MyListLayoutType_c::toName(MyListLayoutType_e type)
{
    switch (type) {
    case MyListLayoutType_e::Auto:
        return QStringLiteral("自动");
    case MyListLayoutType_e::ListBox:
        return QStringLiteral("列表布局");
    case MyListLayoutType_e::GridBox:
        return QStringLiteral("网格布局");
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return {};
}

QString MyListLayoutType_c::toDepict(MyListLayoutType_e type)
{
    if (type == MyListLayoutType_e::Auto)
        return QStringLiteral("当屏幕宽高比例接近手机时使用列表布局，接近平板或横屏时使用网格布局");
    return {};
}

int MyListLayoutType_c::toCode(MyListLayoutType_e type)
{
    return int(type);
}

std::optional<MyListLayoutType_e> MyListLayoutType_c::toEnum(qint64 code)
{
    // Switches on the full 64 bits, so 4294967297 gives nothing instead of being cut down to 1.
    switch (code) {
    case 1:
        return MyListLayoutType_e::Auto;
    case 10:
        return MyListLayoutType_e::ListBox;
    case 20:
        return MyListLayoutType_e::GridBox;
    default:
        return std::nullopt;
    }
}
