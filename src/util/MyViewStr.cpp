/*
 * Turns a text key and a locale into the text to show. MY_VIEW_STR_TABLE is expanded twice here:
 * inside table() to fill the per-locale maps and the key list, and at the end to define an
 * accessor for each key. The accessors and texts() go through lookup(), which only reads those
 * maps. fromName() normalises locale names so that they can match the map names, and setLocale()
 * emits localeChanged, on which QML bindings read the properties again.
 */
#include "MyViewStr.h"

#include <QRegularExpression>

namespace {

// These names are both the keys of Table::maps and what lookup() matches a locale against, so they
// must keep the language_COUNTRY form that MyViewLocale_c::name() builds.
const QString zhCN = QStringLiteral("zh_CN");
const QString enUS = QStringLiteral("en_US");

struct Table {
    QHash<QString, QHash<QString, QString>> maps;
    QStringList keys;
};

const Table &table()
{
    // Built once on first use; initialising a local static is thread-safe, and the table is const
    // afterwards, so references into it stay valid.
    static const Table t = [] {
        Table r;
        QHash<QString, QString> zh;
        QHash<QString, QString> en;
        // A null enText leaves the key out of the English map instead of storing an empty text;
        // that absence sends lookup() on to zh_CN.
        const auto add = [&](const char *key, const char16_t *zhText, const char16_t *enText) {
            const QString k = QString::fromLatin1(key);
            r.keys << k;
            zh.insert(k, QString::fromUtf16(zhText));
            if (enText)
                en.insert(k, QString::fromUtf16(enText));
        };
#define MY_VIEW_STR_ADD(key, zhText, enText) add(#key, zhText, enText);
        MY_VIEW_STR_TABLE(MY_VIEW_STR_ADD)
#undef MY_VIEW_STR_ADD
        r.maps.insert(zhCN, zh);
        r.maps.insert(enUS, en);
        return r;
    }();
    return t;
}

// Deprecated language and region codes and what replaces them.
QString replaceLanguage(const QString &code)
{
    static const QHash<QString, QString> map{
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return map.value(code, code);
}

QString replaceCountry(const QString &code)
{
    static const QHash<QString, QString> map{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return map.value(code, code);
}

} // namespace

// ---- MyViewLocale_c

MyViewLocale_c MyViewLocale_c::fromName(const QString &name)
{
    // "zh_CN.UTF-8@xyz", "zh-Hant-TW": language, an optional 4-letter script, an optional country.
    QString base = name.section(u'.', 0, 0).section(u'@', 0, 0);
    static const QRegularExpression separators(QStringLiteral("[_-]"));
    const QStringList parts = base.split(separators, Qt::SkipEmptyParts);
    MyViewLocale_c locale;
    if (parts.isEmpty())
        return locale;
    // Lower-cased before the replacement because the map's codes are lower case: "IW" becomes
    // "iw", then "he".
    locale.language = replaceLanguage(parts.constFirst().toLower());
    // For "zh-Hant-TW" the loop skips "Hant" and takes "TW"; a bare "zh" leaves the country empty.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts.at(i).size() == 4)
            continue;   // a script subtag
        locale.country = replaceCountry(parts.at(i).toUpper());
        break;
    }
    return locale;
}

MyViewLocale_c MyViewLocale_c::fromQLocale(const QLocale &locale)
{
    return fromName(locale.name());
}

QString MyViewLocale_c::name() const
{
    return country.isEmpty() ? language : language + u'_' + country;
}

// ---- MyViewStr_c

MyViewStr_c *MyViewStr_c::instance()
{
    // Never deleted: views and stores may read texts until the process ends.
    static MyViewStr_c *const s = new MyViewStr_c();
    return s;
}

const QHash<QString, QHash<QString, QString>> &MyViewStr_c::keys() { return table().maps; }

const QStringList &MyViewStr_c::keyList() { return table().keys; }

QString MyViewStr_c::lookup(const QString &key, const std::optional<MyViewLocale_c> &locale)
{
    if (!locale)
        return key;
    const auto &maps = table().maps;
    if (!locale->country.isEmpty()) {
        const auto exact = maps.constFind(locale->name());
        if (exact != maps.cend()) {
            const auto it = exact->constFind(key);
            if (it != exact->cend())
                return *it;
        }
    }
    // The underscore makes the whole language code match. For en_GB no exact map exists, but "en_"
    // finds en_US, so tabs_home gives "Home"; userStar is missing there and falls through to the
    // zh_CN text.
    const QString prefix = locale->language + u'_';
    for (const QString &name : {zhCN, enUS}) {
        if (!name.startsWith(prefix))
            continue;
        // On a const QHash operator[] returns a value, not a reference; binding it to a const
        // reference keeps that copy alive while the iterator is used.
        const auto &map = maps[name];
        const auto it = map.constFind(key);
        if (it != map.cend())
            return *it;
    }
    return maps[zhCN].value(key, key);
}

void MyViewStr_c::setLocale(std::optional<MyViewLocale_c> locale)
{
    if (m_locale == locale)
        return;
    m_locale = std::move(locale);
    emit localeChanged();
}

QVariantMap MyViewStr_c::texts() const
{
    QVariantMap out;
    for (const QString &key : keyList())
        out.insert(key, lookup(key, m_locale));
    return out;
}

QVariantMap MyViewStr_c::controlLabels() const
{
    if (!m_locale || !ChineseCupertinoLocalizations::isSupported(*m_locale))
        return {};
    using L = ChineseCupertinoLocalizations;
    return {
        {QStringLiteral("copy"), L::copyButtonLabel()},
        {QStringLiteral("paste"), L::pasteButtonLabel()},
        {QStringLiteral("selectAll"), L::selectAllButtonLabel()},
        {QStringLiteral("hour"), L::timerPickerHourLabel(0)},
        {QStringLiteral("minute"), L::timerPickerMinuteLabel(0)},
        {QStringLiteral("second"), L::timerPickerSecondLabel(0)},
    };
}

// ---- MyViewStr_e

#define MY_VIEW_STR_DEFINE(key, zhText, enText) \
    QString MyViewStr_e::key() { return MyViewStr_c::lookup(QStringLiteral(#key), MyViewStr_c::instance()->currentLocale()); }
// Each accessor asks for the current locale on every call, so its result follows a later
// setLocale(); before a locale is set it returns its own key.
MY_VIEW_STR_TABLE(MY_VIEW_STR_DEFINE)
#undef MY_VIEW_STR_DEFINE
