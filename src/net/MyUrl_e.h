#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The address of the maker's service: the API base URL and the "Host", "Referer" and "Origin"
// sent with every service request. Kept together in settings row 1200007 as a JSON object
// {"prefix", "referer", "origin", "host"}; every request reads the values of the moment.
struct MyUrl_e {
    static inline const QString default_prefix = QStringLiteral("https://api.tesselo.example/");
    static inline const QString default_referer = QStringLiteral("https://www.tesselo.example/");
    static inline const QString default_origin = QStringLiteral("https://www.tesselo.example");
    static inline const QString default_host = QStringLiteral("api.tesselo.example");

    static inline QString myUrl_prefix = default_prefix;    // ends with "/"
    static inline QString myUrl_referer = default_referer;  // ends with "/"
    static inline QString myUrl_origin = default_origin;    // without the trailing "/"
    static inline QString myUrl_host = default_host;

    static constexpr qint64 settingId = 1200007;

    // The settings rows, reached through the store layer (this library does not link the
    // database): the value of a row (nothing when there is no row or no value), and a write.
    using SettingReader = std::function<QCoro::Task<std::optional<QString>>(qint64 id)>;
    using SettingWriter = std::function<QCoro::Task<>(qint64 id, QString value)>;
    static void setSettingStore(SettingReader reader, SettingWriter writer);

    // Takes the built-in values (see resetDefaults), then loads the stored values: members present with a non-null value replace the defaults; a
    // value that is not a JSON object leaves them and logs one SEVERE entry. Runs once at start.
    static QCoro::Task<> initDo();
    // Stores the four current values in row 1200007.
    static QCoro::Task<> save_myServer();
    // Back to the built-in values (the service-address page offers it; tests use it). When the
    // environment names a service (TESSELO_SERVICE_URL, e.g. a staging server or a test's fake),
    // its address stands in for the built-in one.
    static void resetDefaults();
    // The server address the environment variable `name` holds: an http(s) address with a host.
    // Nothing when the variable is unset or blank; nothing, and a warning that names the variable
    // (its value with any password masked), when it holds anything else.
    static std::optional<QUrl> addressFromEnvironment(const char *name);

    // "scheme://host:port" of myUrl_prefix: the one origin the sign-in token and cookies of the
    // service go to.
    static bool isServiceOrigin(const QUrl &url);
    // Whether a service address is set: the built-in one is a placeholder of a host that does not
    // exist, so until the user (the settings row) or the environment names a service, nothing is
    // sent to it (see isPlaceholderAddress).
    static bool isServiceSet();
    // Whether url lies on a host of the built-in placeholders (the API or the web site). No
    // request goes there: the one HTTP transfer of the program refuses such an address before
    // anything is looked up or sent, so that a start without a service address set is an offline
    // start for every caller of the service.
    static bool isPlaceholderAddress(const QUrl &url);
};
