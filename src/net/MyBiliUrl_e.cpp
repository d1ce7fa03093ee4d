/*
 * Keeps three base addresses in one static record, filled on first use from the environment or the
 * built-in values. The accessors go through loaded(), which fills the record once; resetDefaults()
 * reads the environment again and overwrites it, so references handed out earlier then show the
 * new text.
 */
#include "MyBiliUrl_e.h"

#include "MyUrl_e.h"

namespace {

struct Bases {
    QString api, www, space;
};

Bases &bases()
{
    static Bases b;
    return b;
}

bool g_loaded = false;

// The environment's base of one host, or the built-in one when the variable is unset or unusable.
QString fromEnvironment(const char *name, const QString &builtIn)
{
    const std::optional<QUrl> url = MyUrl_e::addressFromEnvironment(name);
    if (!url)
        return builtIn;
    QString base = url->adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash).toString();
    // StripTrailingSlash leaves the lone "/" of a root path; removing it keeps base + "/x" from
    // getting a double slash.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

const Bases &loaded()
{
    if (!g_loaded)
        MyBiliUrl_e::resetDefaults();
    return bases();
}

} // namespace

const QString &MyBiliUrl_e::api() { return loaded().api; }
const QString &MyBiliUrl_e::www() { return loaded().www; }
const QString &MyBiliUrl_e::space() { return loaded().space; }

void MyBiliUrl_e::resetDefaults()
{
    g_loaded = true;
    Bases &b = bases();
    b.api = fromEnvironment("TESSELO_BILI_API_URL", default_api);
    b.www = fromEnvironment("TESSELO_BILI_WWW_URL", default_www);
    b.space = fromEnvironment("TESSELO_BILI_SPACE_URL", default_space);
}

QString MyBiliUrl_e::hostOf(const QString &base)
{
    const QUrl url(base);
    // port() is -1 when the address names none.
    return url.port() >= 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
}
