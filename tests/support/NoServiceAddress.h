#pragma once

#include "MyUrl_e.h"

#include <QByteArray>
#include <QString>

// While it lives, the program has no service address set: the environment names none and the
// service address is the built-in placeholder (MyUrl_e::isServiceSet() is false). The address and
// the environment of before come back when it goes.
class NoServiceAddress {
public:
    NoServiceAddress()
        : m_env(qgetenv("TESSELO_SERVICE_URL"))
        , m_address{MyUrl_e::myUrl_prefix, MyUrl_e::myUrl_referer, MyUrl_e::myUrl_origin, MyUrl_e::myUrl_host}
    {
        qunsetenv("TESSELO_SERVICE_URL");
        MyUrl_e::resetDefaults();
    }
    ~NoServiceAddress()
    {
        qputenv("TESSELO_SERVICE_URL", m_env);
        MyUrl_e::myUrl_prefix = m_address[0];
        MyUrl_e::myUrl_referer = m_address[1];
        MyUrl_e::myUrl_origin = m_address[2];
        MyUrl_e::myUrl_host = m_address[3];
    }
    NoServiceAddress(const NoServiceAddress &) = delete;
    NoServiceAddress &operator=(const NoServiceAddress &) = delete;

private:
    QByteArray m_env;
    QString m_address[4];
};
