#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

#include <mutex>
#include <optional>

class QThread;
class MyMediaRelayServer;

// A relay on 127.0.0.1 for media whose requests carry a secret (a WebDAV share's
// "authorization"). The engine opens a loopback address with nothing secret in it; the relay
// fetches the media for each of its requests (ranges for seeking included) with the secret
// headers and follows redirects itself: the headers go to the media's own scheme, host and port
// only, never to a host that a redirect names, and never into the engine or its log.
//
// The relay runs on a thread of its own, started on first use; each address is a random token
// that nothing else can guess, kept for the last kKeep media.
class MyMediaRelay {
public:
    static constexpr int kKeep = 16;

    static MyMediaRelay &instance();

    // The loopback address that serves url with headers; empty when the relay cannot listen.
    QString add(const QUrl &url, const QHash<QString, QString> &headers);

    struct Entry {
        QUrl url;
        QHash<QString, QString> headers;
    };
    // The media of a token (relay thread).
    std::optional<Entry> find(const QString &token) const;

private:
    MyMediaRelay();

    mutable std::mutex m_mutex;
    QList<std::pair<QString, Entry>> m_entries;   // oldest first
    QThread *m_thread = nullptr;
    MyMediaRelayServer *m_server = nullptr;
    quint16 m_port = 0;
};
