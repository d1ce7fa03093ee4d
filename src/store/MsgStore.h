#pragma once

// Shared by every area: the in-window message list, with its items and rows (MsgItem,
// MsgListModel, beside it).

#include "MsgItem.h"
#include "MsgListModel.h"
#include "MyStore.h"

#include <QUrl>

#include <map>
#include <memory>

// The in-window message list: long-running activities (a sleep timer, an upload queue) keep a
// message here. Closed, it is a tab on the left or right window edge with the number of messages
// and the first one's picture; open ("spread"), a blurred panel lists every message as a button.
//
// State (not stored; it lives for the run): the tab's top (300 logical pixels from the top of the
// safe area at start) and side (Left at start), whether the list is drawn at all (listVisible,
// true at start), whether the panel is open (spread, false at start), the messages by id in
// insertion order, and the next id (0 at start, raised on every insertion, never reused).
//
// Every change rebuilds the view (`changed` and the rows of `messages`). A rebuild while the list
// is hidden or empty closes the panel, so the last message going closes it and the next one
// inserted shows the closed tab.
//
// initDo puts the list's view into the frame's overlay (OverlayStore::insert), after the first
// frame; before any overlay exists nothing is inserted and the list never appears in that run.
class MsgStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool listVisible READ listVisible NOTIFY listVisibleChanged)
    Q_PROPERTY(bool spread READ spread NOTIFY changed)
    Q_PROPERTY(double tabTop READ tabTop NOTIFY changed)
    Q_PROPERTY(bool tabOnRight READ tabOnRight NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString firstSvg READ firstSvg NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *messages READ messages CONSTANT)

public:
    explicit MsgStore(QObject *parent = nullptr);

    static MsgStore *to();
    static QUrl viewUrl();

    QCoro::Task<> initDo() override;
    void onClose() override { hide(); }

    // Stores the message under the next id and rebuilds; the producer keeps the id.
    int insert(MsgItem_c item);
    // Removes the message `id`; whether there was one. Rebuilds either way.
    bool remove(int id);
    // The message `id` for its producer to change in place, or null when it is gone.
    MsgItem_c *getItem(int id);
    // Shows the messages as they are now (after a producer changed one in place).
    Q_INVOKABLE void rebuild();

    Q_INVOKABLE void spreadOpen();
    Q_INVOKABLE void spreadClose();
    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();
    // A tap on a message's button: its tap action with its id and the message.
    Q_INVOKABLE void tap(int id);
    // The panel's clear button: removes every message (their producers find them gone).
    Q_INVOKABLE void clear();
    // The dragged tab was released with its top-left corner at (x, y) in a window of the given
    // size whose safe area starts `topInset` below its top: Right past half the width (exactly
    // half stays Left); with a navigator context the top follows y, kept between the inset and
    // 50 units above the bottom of the safe area.
    Q_INVOKABLE void releaseTab(double x, double y, double windowWidth, double windowHeight, double topInset = 0);

    bool listVisible() const { return m_listVisible; }
    bool spread() const { return m_spread; }
    double tabTop() const { return m_tabTop; }
    PositionDirection_e tabSide() const { return m_side; }
    bool tabOnRight() const { return m_side == PositionDirection_e::Right; }
    int count() const { return int(m_items.size()); }
    QString firstSvg() const { return m_items.empty() ? QString() : m_items.begin()->second->svg; }
    QAbstractItemModel *messages() { return &m_model; }

signals:
    void listVisibleChanged();
    void changed();

private:
    bool m_listVisible = true;
    bool m_spread = false;
    double m_tabTop = 300;
    PositionDirection_e m_side = PositionDirection_e::Left;
    int m_nextId = 0;
    std::map<int, std::unique_ptr<MsgItem_c>> m_items;
    MsgListModel m_model;
};
