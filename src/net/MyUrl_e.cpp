/*
 * Keeps the service address as four static strings that are filled in layers: the built-in
 * constants, then an address from the environment, then the stored JSON row. The store functions
 * have to be set before initDo runs, or it ends after the first two layers. The origin and
 * placeholder checks parse their addresses anew at each call, so a change of myUrl_prefix takes
 * effect at once.
 */
#include "MyUrl_e.h"

#include "MyJson.h"
#include "MyNetLogMask.h"
#include "MyNet_c.h"

namespace {

// Both are empty until setSettingStore runs. Calling an empty std::function throws, so initDo and
// save_myServer test theirs first.
MyUrl_e::SettingReader g_reader;
MyUrl_e::SettingWriter g_writer;

} // namespace

void MyUrl_e::setSettingStore(SettingReader reader, SettingWriter writer)
{
    g_reader = std::move(reader);
    g_writer = std::move(writer);
}

QCoro::Task<> MyUrl_e::initDo()
{
    // The defaults come first so that every early return below leaves a complete set. Stored
    // members are written over them and so win over the environment too.
    resetDefaults();
    if (!g_reader)
        co_return;
    const std::optional<QString> stored = co_await g_reader(settingId);
    if (!stored)
        co_return;
    const ordered_json j = parseJsonOrDiscard(*stored);
    // A stored JSON null counts as nothing stored and logs nothing. The test stands before the
    // next one, which would report null as not an object.
    if (j.is_null())
        co_return;
    if (j.is_discarded() || !j.is_object()) {
        MyNet_c::mylog().severe(MyLogItem(QStringLiteral("Json解析错误"),
                                          QStringList{j.is_discarded() ? QStringLiteral("the stored service address is not JSON")
                                                                       : QStringLiteral("the stored service address is not a JSON object"),
                                                      *stored}));
        co_return;
    }
    // Each member is taken on its own: a row holding just "host" changes the host and keeps the
    // other three. A value that is not a text is kept as its JSON text, so 5 becomes "5".
    const std::pair<const char *, QString *> fields[] = {
        {"prefix", &myUrl_prefix}, {"referer", &myUrl_referer}, {"origin", &myUrl_origin}, {"host", &myUrl_host}};
    for (const auto &[key, field] : fields) {
        const auto it = j.find(key);
        if (it == j.end() || it->is_null())
            continue;
        *field = it->is_string() ? fromStd(it->get<std::string>()) : dumpJson(*it);
    }
}

QCoro::Task<> MyUrl_e::save_myServer()
{
    ordered_json j;
    j["prefix"] = toStd(myUrl_prefix);
    j["referer"] = toStd(myUrl_referer);
    j["origin"] = toStd(myUrl_origin);
    j["host"] = toStd(myUrl_host);
    if (!g_writer) {
        MyNet_c::mylog().warning(MyLogItem(QStringLiteral("save_myServer"), QStringList{QStringLiteral("no settings store")}));
        co_return;
    }
    const QString text = dumpJson(j);
    co_await g_writer(settingId, text);
}

void MyUrl_e::resetDefaults()
{
    myUrl_prefix = default_prefix;
    myUrl_referer = default_referer;
    myUrl_origin = default_origin;
    myUrl_host = default_host;
    if (const std::optional<QUrl> env = addressFromEnvironment("TESSELO_SERVICE_URL")) {
        const QString origin = env->adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
        myUrl_prefix = env->toString().endsWith(u'/') ? env->toString() : env->toString() + u'/';
        myUrl_origin = origin;
        myUrl_referer = origin + u'/';
        // port() is -1 when the address names no port; the host then stands alone.
        myUrl_host = env->port() >= 0 ? env->host() + u':' + QString::number(env->port()) : env->host();
    }
}

std::optional<QUrl> MyUrl_e::addressFromEnvironment(const char *name)
{
    const QString text = qEnvironmentVariable(name).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return url;
    // The tolerant parse serves the log entry alone; the address is refused by now.
    const QUrl tolerant(text);
    MyNet_c::mylog().warning(MyLogItem(QStringLiteral("server address ignored: not an http(s) address with a host"),
                                       QStringList{QString::fromLatin1(name), tolerant.isValid() ? MyNetLogMask::url(tolerant) : text}));
    return std::nullopt;
}

bool MyUrl_e::isServiceOrigin(const QUrl &url)
{
    const QUrl service(myUrl_prefix);
    auto port = [](const QUrl &u) { return u.port(u.scheme() == QLatin1String("https") ? 443 : 80); };
    return url.isValid() && service.isValid() && !url.host().isEmpty()
           && url.scheme().compare(service.scheme(), Qt::CaseInsensitive) == 0
           && url.host().compare(service.host(), Qt::CaseInsensitive) == 0 && port(url) == port(service);
}

bool MyUrl_e::isServiceSet()
{
    // Compares hosts alone: another port or path on the built-in host still counts as not set.
    return QUrl(myUrl_prefix).host().compare(QUrl(default_prefix).host(), Qt::CaseInsensitive) != 0;
}

bool MyUrl_e::isPlaceholderAddress(const QUrl &url)
{
    const QString host = url.host();
    return !host.isEmpty()
           && (host.compare(QUrl(default_prefix).host(), Qt::CaseInsensitive) == 0
               || host.compare(QUrl(default_referer).host(), Qt::CaseInsensitive) == 0);
}
