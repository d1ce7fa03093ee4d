#pragma once

#include "MyJson.h"
#include "MyObj_c.h"
#include "MyParse_c.h"

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

// A user's custom colours for one side (light or night) of the built-in themes: thirteen colours,
// each none (keep the theme's). Stored as JSON at the theme store's rows 1210023 and 1210024:
// every key in the order of `jsonKeys`, each colour as "#aarrggbb" or null.
class MyThemeCustom_c {
public:
    enum Field {
        btnContentColor, btnSimpleContentColor, btnSelectContentColor, btnDisableContentColor,
        tagBackgroundColor, textMainColor, textCrossColor, switchBoolBackgroundColor,
        switchBoolSelectItemColor, switchTextBackgroundColor, switchTextSelectItemColor,
        progressColor, progressAudioCurrentColor, fieldCount
    };
    std::array<std::optional<MyArgb>, fieldCount> colors{};

    std::optional<MyArgb> color(Field f) const { return colors[size_t(f)]; }
    MyThemeCustom_c &set(Field f, std::optional<MyArgb> c)
    {
        colors[size_t(f)] = c;
        return *this;
    }
    static QString fieldName(Field f);

    ordered_json toJson() const;
    QString toString() const { return dumpJson(toJson()); }
    // Throws on a value that is neither text nor null.
    static MyThemeCustom_c fromJson(const ordered_json &json);
    // Nothing for unreadable text (logged as "json 解析错误" through the theme store's logger; the
    // error text goes into `error` when one is given).
    static std::optional<MyThemeCustom_c> fromJsonStr(const QString &text, MyObj_c<QString> *error = nullptr);
    // The JSON text with one key per line, as the editor shows it.
    QString toViewString() const;
    // {fieldName: "#aarrggbb"} for QML, without the colours that are none.
    QVariantMap toVariant() const;

    bool operator==(const MyThemeCustom_c &) const = default;
};
