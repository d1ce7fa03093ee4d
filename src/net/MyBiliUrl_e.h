#pragma once

#include <QString>
#include <QUrl>

// The three Bilibili hosts the program reads: the web API host, the main web site and the space
// site (the site of user pages). Each is a base address without a trailing "/"; paths are appended
// to it.
//
// Built in: https://api.bilibili.com, https://www.bilibili.com, https://space.bilibili.com. At
// start (the first use, and each resetDefaults) TESSELO_BILI_API_URL, TESSELO_BILI_WWW_URL and
// TESSELO_BILI_SPACE_URL replace them, e.g. with a test's fake on 127.0.0.1; a value that is not
// an http(s) address with a host is ignored, with a warning, and the built-in one stays.
//
// The main-site and space header sets (MyNetHeaders_c) take their "Referer" and "Origin" from
// these bases.
struct MyBiliUrl_e {
    static inline const QString default_api = QStringLiteral("https://api.bilibili.com");
    static inline const QString default_www = QStringLiteral("https://www.bilibili.com");
    static inline const QString default_space = QStringLiteral("https://space.bilibili.com");

    static const QString &api();
    static const QString &www();
    static const QString &space();

    // Base + path ("/x/web-interface/nav" → "https://api.bilibili.com/x/web-interface/nav").
    static QString apiUrl(const QString &path) { return api() + path; }
    static QString wwwUrl(const QString &path) { return www() + path; }

    // The built-in bases, then the environment's replacements. Runs by itself on first use.
    static void resetDefaults();
    // "host" or "host:port" of a base ("www.bilibili.com").
    static QString hostOf(const QString &base);
};
