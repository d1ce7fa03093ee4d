#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>

// What the song pages share (the playlist songs page and the local songs page): whether their wide
// layout shows the page picture beside the list (`showRowIcon`). Setting 1300004: "false" gives
// false; no row or any other text leaves true.
class SongsPageShared : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showRowIcon READ showRowIcon NOTIFY showRowIconChanged)

public:
    static constexpr qint64 kIdShowRowIcon = 1300004;

    explicit SongsPageShared(QObject *parent = nullptr) : QObject(parent) {}

    bool showRowIcon() const { return m_showRowIcon; }
    // Reads setting 1300004 (once the database is open).
    QCoro::Task<> restore();
    // Sets the flag (toggles it when `enable` is not a boolean) and writes "true" or "false".
    Q_INVOKABLE void setShowRowIcon(const QVariant &enable = QVariant());

signals:
    void showRowIconChanged();

private:
    bool m_showRowIcon = true;
};
