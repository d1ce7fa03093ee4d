#pragma once

// The object storage behind the fake music cloud: an HTTP/1.1 server of its own on 127.0.0.1
// (a port the system picks) that keeps objects as files on disk and streams every body, so a
// 512 MiB upload costs it a few blocks of memory, never the whole body (QHttpServer would hold
// it). The service half (FakeCloud) hands out its addresses:
//
//   PUT  /cloud/<name>?size=<n>&t=<s>&sign=<hex>   the body stored as <name> when the address is
//        signed, not past t + 10800, the Content-Length is n, "x-cos-meta-md5" is the name's MD5
//        part and the bytes' MD5 "_" SHA-1 is the name; else 403 (address) or 400 (body)
//   GET  /cloud/<name>?t=<s>&sign=<hex>            the object, 206 for a "Range: bytes=a-[b]"
//
// A name is the lower-case hex MD5, "_", the lower-case hex SHA-1 of the bytes. Misbehaviour for
// tests: a throttled rate, another status for a valid PUT (which then keeps nothing), a PUT or
// GET that is never answered, a connection dropped after some body bytes.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

class FakeCloudStorage : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 lifetimeSeconds = 10800;

    explicit FakeCloudStorage(QObject *parent = nullptr, quint16 port = 0);
    ~FakeCloudStorage() override;

    quint16 port() const { return m_port; }
    QString base() const;   // "http://127.0.0.1:<port>"
    QString folder() const { return m_dir.path(); }

    // Signed addresses, valid until t + 10800 seconds.
    QString uploadUrl(const QString &name, qint64 size, qint64 t) const;
    QString downloadUrl(const QString &name, qint64 t) const;

    bool has(const QString &name) const;
    QString pathOf(const QString &name) const;
    qint64 sizeOf(const QString &name) const;
    bool remove(const QString &name);
    // Stores a copy of a file's bytes, as a valid upload would; its name, or "" when unreadable.
    QString putFile(const QString &path);
    // The name of a file's bytes (MD5 "_" SHA-1), read in blocks; "" when unreadable.
    static QString nameOfFile(const QString &path);

    // ---- behaviour
    qint64 throttleBytesPerSecond = 0;   // both directions; 0: as fast as the socket goes
    int putStatus = 200;                 // answer to a valid PUT; anything but 200 keeps nothing
    bool hangPut = false;                // a PUT's body is read and never answered
    bool hangGet = false;                // a GET is never answered
    qint64 dropPutAfter = -1;            // the connection closes after this many body bytes
    qint64 dropGetAfter = -1;
    std::function<qint64()> now;         // Unix seconds; the clock by default
    // A valid PUT was stored (before the answer goes out).
    std::function<void(const QString &name, qint64 size)> onStored;
    // One line per request: method, path, size / range; the signature masked.
    std::function<void(const QString &line)> onLog;

    // Counts since the start (or reset).
    int putsStored = 0;
    int putsRefused = 0;
    int gets = 0;
    QList<QByteArray> lastRanges;   // the Range header of each GET ("" without one)
    void resetCounts();

private:
    struct Conn;
    void onConnection();
    void process(Conn &c);
    void handleHead(Conn &c);
    void readBody(Conn &c);
    void finishPut(Conn &c);
    void startGet(Conn &c);
    void pump(Conn &c);
    void answer(Conn &c, int status, const QByteArray &text, bool close = false);
    void endExchange(Conn &c);
    void drop(Conn &c);
    qint64 allowance(Conn &c);
    void later(Conn &c, int ms);
    QByteArray sign(const QByteArray &method, const QString &name, qint64 size, qint64 t) const;
    qint64 clock() const;

    QTcpServer *m_server;
    quint16 m_port = 0;
    QTemporaryDir m_dir;
    QByteArray m_key;
    QHash<QTcpSocket *, std::shared_ptr<Conn>> m_conns;
};
