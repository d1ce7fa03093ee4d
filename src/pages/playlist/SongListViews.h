#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

// The QML types of the song and playlist lists (Tesselo.Stores): SongsPageCtrl (SongsPage),
// HistorySongsPageCtrl (HistorySongsPage), and the list, sheet and picker controllers the C++ side
// makes (PlaylistSongsCtrl, PlayListsDetailCtrl, PlaylistPickCtrl, SongSearchSheet,
// SongSelectCtrl); the singletons SongListKit, MySongIconRecovery and PlaylistManagerState. Once
// per run, before the views load.
void myRegisterSongListViewTypes();

// What the song and playlist views ask of C++ without a controller of their own: the tag texts,
// durations and counts, and the favourites row's taps.
class SongListKit : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString favoryIcon READ favoryIcon NOTIFY favoryChanged)
    Q_PROPERTY(qint64 favoryPid READ favoryPid NOTIFY favoryChanged)
    Q_PROPERTY(qint64 favorySongNum READ favorySongNum NOTIFY favoryChanged)

public:
    static SongListKit *instance();

    // The source-kind tag of a song row ("" for none): kind is a MySrcType_e.
    Q_INVOKABLE QString srcTypeTag(int kind) const;
    Q_INVOKABLE bool srcTypeTagShown(int kind, bool withLinkIcon) const;
    // A duration in ms as "m:ss" (hours when not zero).
    Q_INVOKABLE QString durationText(qint64 ms) const;
    Q_INVOKABLE QString songNumText(qint64 count) const;
    // "" for a negative count (no tag).
    Q_INVOKABLE QString listenNumText(qint64 count) const;
    // "" for an access with no tag.
    Q_INVOKABLE QString accessText(qint64 access) const;
    // The file name a lyric binding's value shows as its second line.
    Q_INVOKABLE QString fileNameOf(const QString &path) const;

    QString favoryIcon() const;
    qint64 favoryPid() const;
    qint64 favorySongNum() const;
    // The favourites row: signed in, their songs page; otherwise "请登录账号".
    Q_INVOKABLE void tapFavory() const;
    // Its edit button: the playlist form, and on a result the favourites read again.
    Q_INVOKABLE void editFavory() const;

signals:
    void favoryChanged();

private:
    explicit SongListKit(QObject *parent = nullptr);
};

// The recovery of lost song covers (MySongIcon's error view): a cover extracted into the image
// cache whose file is gone is extracted again from the song's first audio file, on a worker, one
// job per cover reference at a time. `recovered(cover, newCover)` tells the views; a failed
// recovery tells nothing and may be tried again by a later view.
class MySongIconRecovery : public QObject {
    Q_OBJECT

public:
    static MySongIconRecovery *instance();

    // Starts the recovery of `cover` (a LocalCache or LocalCacheId reference's text form) from the
    // audio source `audio` (text form); nothing for other kinds, empty texts, or a recovery of the
    // same cover still running. True when one started.
    Q_INVOKABLE bool recover(const QString &cover, const QString &audio);
    // The reference that replaced `cover`, or "" when none did.
    Q_INVOKABLE QString replacement(const QString &cover) const { return m_done.value(cover); }
    int running() const { return int(m_running.size()); }

signals:
    void recovered(const QString &cover, const QString &newCover);

private:
    explicit MySongIconRecovery(QObject *parent = nullptr) : QObject(parent) {}
    QSet<QString> m_running;
    QHash<QString, QString> m_done;
};
