#pragma once

// Shared by every area: the frame's overlay (the floating lyric is in src/store/lyric/).

#include "MyStore.h"

#include <QUrl>
#include <QVariantList>

// Access to the frame's overlay: views put above every page (the message list). The frame's
// overlay layer attaches itself to the navigator (MyNavigator_c::attachOverlay) and draws the
// inserted entries, in insertion order, under the popups.
class OverlayStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)

public:
    using MyStore::MyStore;

    static OverlayStore *to();

    // The overlay layer, or null while the frame has none.
    QObject *getState() const;
    // Inserts the view `entry` (a QML file) at the top of the overlay; false, and nothing happens,
    // while there is no overlay.
    bool insert(const QUrl &entry);
    QVariantList entries() const;

signals:
    void entriesChanged();

private:
    QList<QUrl> m_entries;
};
