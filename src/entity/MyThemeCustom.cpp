/*
 * Converts a set of optional theme colours to and from JSON, and into the forms an editor and QML
 * read. Both JSON directions walk the same key order and take their keys from fieldName, so a
 * colour is read back under the key it was written with. The object reader throws on a value it
 * does not take; the text reader catches that, logs it and returns nothing, so its caller never
 * receives a half-read set.
 */
#include "MyThemeCustom.h"

#include "MyLogger.h"

#include <stdexcept>

namespace {

const MyLogger &themeLog()
{
    static const MyLogger logger(QStringLiteral("ThemeStore"));
    return logger;
}

// The JSON keys in their stored order (the two switch pairs stand in the opposite order to the fields).
constexpr std::array<MyThemeCustom_c::Field, MyThemeCustom_c::fieldCount> jsonOrder{
    MyThemeCustom_c::btnContentColor, MyThemeCustom_c::btnSimpleContentColor, MyThemeCustom_c::btnSelectContentColor,
    MyThemeCustom_c::btnDisableContentColor, MyThemeCustom_c::tagBackgroundColor, MyThemeCustom_c::textMainColor,
    MyThemeCustom_c::textCrossColor, MyThemeCustom_c::switchBoolSelectItemColor, MyThemeCustom_c::switchBoolBackgroundColor,
    MyThemeCustom_c::switchTextSelectItemColor, MyThemeCustom_c::switchTextBackgroundColor, MyThemeCustom_c::progressColor,
    MyThemeCustom_c::progressAudioCurrentColor};

} // namespace

QString MyThemeCustom_c::fieldName(Field f)
{
    // Indexed by Field, so the names follow the enum's order and not that of jsonOrder; fieldCount
    // itself is not a valid index.
    static const char *const names[fieldCount] = {
        "btnContentColor", "btnSimpleContentColor", "btnSelectContentColor", "btnDisableContentColor",
        "tagBackgroundColor", "textMainColor", "textCrossColor", "switchBoolBackgroundColor",
        "switchBoolSelectItemColor", "switchTextBackgroundColor", "switchTextSelectItemColor",
        "progressColor", "progressAudioCurrentColor"};
    return QString::fromLatin1(names[f]);
}

ordered_json MyThemeCustom_c::toJson() const
{
    ordered_json j = ordered_json::object();
    for (Field f : jsonOrder) {
        const std::optional<QString> text = MyParse_c::parseColor2String(color(f));
        // A colour without a text is written as null and its key is kept, so the object has all
        // thirteen keys.
        j[toStd(fieldName(f))] = text ? ordered_json(toStd(*text)) : ordered_json(nullptr);
    }
    return j;
}

MyThemeCustom_c MyThemeCustom_c::fromJson(const ordered_json &json)
{
    if (!json.is_object())
        throw std::runtime_error("not a JSON object");
    MyThemeCustom_c set;
    for (Field f : jsonOrder) {
        const auto it = json.find(toStd(fieldName(f)));
        // A missing key and a null both leave the colour none; keys outside jsonOrder are never
        // looked at.
        if (it == json.end() || it->is_null())
            continue;
        if (!it->is_string())
            throw std::runtime_error("not a colour text: " + toStd(fieldName(f)));
        set.set(f, MyParse_c::parseString2Color(fromStd(it->get<std::string>())));
    }
    return set;
}

std::optional<MyThemeCustom_c> MyThemeCustom_c::fromJsonStr(const QString &text, MyObj_c<QString> *error)
{
    try {
        return fromJson(ordered_json::parse(text.toStdString()));
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what());
        themeLog().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{why, text}));
        if (error)
            error->value = why;
        return std::nullopt;
    }
}

QString MyThemeCustom_c::toViewString() const
{
    QString s = toString();
    // Plain text replacement works because neither the keys nor the "#aarrggbb" values contain
    // these characters: "textMainColor":null, becomes "textMainColor" : null, with a line break
    // after the comma.
    s.replace(QStringLiteral("{"), QStringLiteral("{\n"));
    s.replace(QStringLiteral(":"), QStringLiteral(" : "));
    s.replace(QStringLiteral("["), QStringLiteral("[\n"));
    s.replace(QStringLiteral(","), QStringLiteral(",\n"));
    s.replace(QStringLiteral("}"), QStringLiteral("\n}"));
    s.replace(QStringLiteral("]"), QStringLiteral("\n]"));
    return s;
}

QVariantMap MyThemeCustom_c::toVariant() const
{
    QVariantMap map;
    for (int i = 0; i < fieldCount; ++i)
        if (const auto text = MyParse_c::parseColor2String(colors[size_t(i)]))
            map.insert(fieldName(Field(i)), *text);
    return map;
}
