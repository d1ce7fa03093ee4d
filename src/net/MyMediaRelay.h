#pragma once

#include "MyWebdavAuth_c.h"

#include <QString>
#include <QUrl>

#include <mutex>
#include <optional>

class QThread;
class MyMediaRelayServer;

// A relay on 127.0.0.1 for media whose requests carry a secret (a WebDAV share's
// credentials) or need a certificate rule of their own. The engine opens a loopback address with
// nothing secret in it; the relay fetches the media for each of its requests (ranges for seeking
// included) and follows redirects itself. Every request, and every hop of it, asks the entry's
// authoriser for its own "authorization" (a new Digest answer each time), which gives one only
// for the connection's own scheme, host and port, never for a host that a redirect names; a 401
// of that origin whose challenge lets a new attempt succeed (a stale Digest nonce) is answered
// once, and one of another host is handed to the engine as it is. TLS hops
// accept a certificate that fails verification only when its PEM equals the entry's trusted
// text. Nothing secret reaches the engine or its log.
//
// The relay runs on a thread of its own, started on first use; each address is a random token
// that nothing else can guess, kept for the last kKeep media. The token serves the media with the
// connection's credentials while the program runs: it is a secret, masked in every log line
// (maskTokens).
class MyMediaRelay {
public:
    static constexpr int kKeep = 16;

    static MyMediaRelay &instance();

    struct Entry {
        QUrl url;
        MyWebdavAuthPtr auth;     // may be null: no credentials
        QString trustedCertPem;   // "" trusts no failing certificate
    };
    // The loopback address that serves the entry's media; empty when the relay cannot listen.
    QString add(Entry entry);
    // The media of a token (relay thread).
    std::optional<Entry> find(const QString &token) const;
    // The player gave up the media of an address that add gave out (its server did not answer,
    // another song came): the answer asked for ahead of the engine is dropped, unless the engine
    // took it over already.
    void dropEarly(const QString &address);

    // The text with the token of every relay address in it masked:
    // "http://127.0.0.1:<port>/***/<name>".
    static QString maskTokens(const QString &text);

private:
    MyMediaRelay();

    mutable std::mutex m_mutex;
    QList<std::pair<QString, Entry>> m_entries;   // oldest first
    QThread *m_thread = nullptr;
    MyMediaRelayServer *m_server = nullptr;
    quint16 m_port = 0;
};
