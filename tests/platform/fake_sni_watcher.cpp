// A stand-in for the desktop's tray host: the org.kde.StatusNotifierWatcher service that Qt's
// tray looks for on the session bus. Prints "ready" once it owns the name, then one line
// "item <service>" for each tray icon that registers.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QStringList>

#include <cstdio>

// Plays the watcher side of tray registration for one client process at a time or several. main()
// exports a Watcher on the session bus, claims the service name and then serves calls from the
// event loop. Each registration is stored, printed and announced by signal, so whoever started the
// program can follow it through its standard output.
class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ yes)
    Q_PROPERTY(int ProtocolVersion READ version)

public:
    QStringList items() const { return m_items; }
    bool yes() const { return true; }
    int version() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString &service)
    {
        // An item may register with a bus name or only an object path. For a path the caller's own
        // bus name is taken from the D-Bus message: "/StatusNotifierItem" sent by ":1.7" prints
        // "item :1.7".
        const QString name = service.startsWith(u'/') ? message().service() : service;
        m_items << name;
        std::printf("item %s\n", qPrintable(name));
        std::fflush(stdout);
        emit StatusNotifierItemRegistered(name);
    }
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Watcher watcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is exported before the name is claimed, so a client that sees the name appear
    // finds the object already there.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "fake_sni_watcher: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    // Standard output to a pipe is buffered in blocks; without the flush a waiting reader would
    // not see the line.
    std::fflush(stdout);
    return app.exec();
}

#include "fake_sni_watcher.moc"
