#pragma once

#include <QObject>
#include <QPointer>

class MyAudioPlayer_c;

// The store side of the libmpv console page: the log of libmpv's messages since the page opened
// (already masked by the player: no signed query or password reaches it) and the inputs to set one
// libmpv property by name and value.
//
// open() installs the player's log hook (replacing any earlier console's) and starts an empty log;
// close() removes the hook, so a closed page collects nothing, and keeps only the last 256 KiB of
// its text; while open the log is bounded the same way. A second engine sends no log lines and
// ignores the property.
class MyLibmpvConsole_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString logText READ logText NOTIFY logTextChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY inputsChanged)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY inputsChanged)

public:
    static constexpr qsizetype maxLogBytes = 256 * 1024;
    static inline const QString separator = QStringLiteral("\n\n----------------------\n\n");

    explicit MyLibmpvConsole_c(MyAudioPlayer_c *player, QObject *parent = nullptr);
    // Over the audio store's player (QML: LibmpvConsoleStore, one per opened page).
    explicit MyLibmpvConsole_c(QObject *parent = nullptr);
    ~MyLibmpvConsole_c() override;

    QString logText() const { return m_log; }
    QString key() const { return m_key; }
    void setKey(const QString &key);
    QString value() const { return m_value; }
    void setValue(const QString &value);

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // Both inputs empty: nothing. Otherwise the separator goes into the log, the property is set
    // and the inputs are cleared.
    Q_INVOKABLE void send();
    Q_INVOKABLE void clear();
    // One hook line (public for the hook and tests).
    void append(const QString &line);

signals:
    void logTextChanged();
    void inputsChanged();
    // The property has been handed to the engine: the page scrolls to the end.
    void sent();

private:
    void trim();

    QPointer<MyAudioPlayer_c> m_player;
    QString m_log;
    QString m_key;
    QString m_value;
    bool m_open = false;
};
