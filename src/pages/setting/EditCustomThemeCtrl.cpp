/*
 * Edits one side's theme as JSON text. open takes the side and the starting text from the route's
 * argument, and save parses the text and gives the set to the theme store's setter for that side.
 * Until open is called the side is light, so it must run before a save meant for the night side.
 */
#include "EditCustomThemeCtrl.h"

#include "GlobalStore.h"
#include "MyPopup.h"
#include "ThemeStore.h"

#include <QJSValue>

std::optional<EditCustomThemeArg_c> EditCustomThemeArg_c::fromVariant(const QVariant &argument)
{
    // From QML the argument may arrive as the script's own object.
    const QVariant plain = argument.metaType() == QMetaType::fromType<QJSValue>() ? argument.value<QJSValue>().toVariant()
                                                                                 : argument;
    if (plain.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = plain.toMap();
    const QVariant light = map.value(QStringLiteral("isLight"));
    // Tests the exact type because QVariant would also convert values such as 1 or "true" to a
    // bool.
    if (light.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    EditCustomThemeArg_c arg;
    arg.isLight = light.toBool();
    const QVariant set = map.value(QStringLiteral("themeCustom"));
    // A null or missing themeCustom is not a string, so the argument stays valid but carries no
    // set.
    if (set.metaType().id() == QMetaType::QString)
        arg.themeCustom = MyThemeCustom_c::fromJsonStr(set.toString());
    return arg;
}

void EditCustomThemeCtrl::setThemeStr(const QString &text)
{
    // Stops a text written back by a QML binding from raising the signal again.
    if (text == m_themeStr)
        return;
    m_themeStr = text;
    emit themeStrChanged();
}

void EditCustomThemeCtrl::open(const QVariant &argument)
{
    const std::optional<EditCustomThemeArg_c> arg = EditCustomThemeArg_c::fromVariant(argument);
    m_isLight = arg ? arg->isLight : true;
    m_themeStr = (arg && arg->themeCustom ? *arg->themeCustom : MyThemeCustom_c()).toViewString();
    // Sent even when the text is unchanged, because isLight shares this signal and may have
    // changed.
    emit themeStrChanged();
}

QString EditCustomThemeCtrl::save(const QString &text)
{
    MyObj_c<QString> error(QString{});
    const std::optional<MyThemeCustom_c> set = MyThemeCustom_c::fromJsonStr(text, &error);
    // An empty result means success to the caller, so a failure for which the reader left no text
    // needs this fallback.
    if (!set)
        return error.value.value_or(QString()).isEmpty() ? QStringLiteral("JSON 解析错误") : *error.value;
    ThemeStore *theme = GlobalStore::theme_s();
    if (m_isLight)
        theme->setLightCustomTheme(set);
    else
        theme->setNightCustomTheme(set);
    setThemeStr(set->toViewString());
    MyPopup::showSWinToast(QStringLiteral("保存成功"));
    return QString();
}

// Goes through save, so it acts on the side being edited, refreshes the text and shows the same
// toast.
QString EditCustomThemeCtrl::restoreDefault() { return save(MyThemeCustom_c().toString()); }
