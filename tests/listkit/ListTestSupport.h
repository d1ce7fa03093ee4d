#pragma once

#include "MyListModel.h"
#include "MyListUi.h"
#include "MyViewStr.h"

#include <QAbstractItemModel>
#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <functional>

// A gate a test hook waits at until the test opens it.
class TestGate : public QObject {
    Q_OBJECT
public:
    bool isOpen = false;
    int waiting = 0;
    QCoro::Task<> wait()
    {
        if (isOpen)
            co_return;
        ++waiting;
        co_await qCoro(this, &TestGate::opened);
        --waiting;
    }
    void open()
    {
        isOpen = true;
        emit opened();
    }
signals:
    void opened();
};

// The frame's popups as a test scripts them: every toast, question and menu is recorded, and a
// question is confirmed (running its action while it stays open) or dismissed.
class FakeListUi : public MyListUi {
public:
    struct Question {
        QString title;
        QString text;
    };
    QStringList toasts;
    QList<Question> questions;
    int menusShown = 0;
    int menusClosed = 0;
    bool confirm = true;
    TestGate *answerGate = nullptr;   // the user takes their time: the answer waits for this gate

    FakeListUi() { MyListUi::setInstance(this); }
    ~FakeListUi() override { MyListUi::setInstance(nullptr); }

    void toast(const QString &text) override { toasts.append(text); }
    QCoro::Task<bool> askAlert(QString title, QString text, std::function<QCoro::Task<>()> onConfirm) override
    {
        questions.append({title, text});
        if (answerGate)
            co_await answerGate->wait();
        if (!confirm)
            co_return false;
        co_await onConfirm();
        co_return true;
    }
    void showMenu(const QString &, MyListCtrlBase *) override { ++menusShown; }
    void closeMenu() override { ++menusClosed; }
};


// What a view holds of a model, kept only from the model's signals: after any sequence of
// changes it equals the model's rows exactly when every change was announced as it happened.
class ModelMirror : public QObject {
public:
    ModelMirror(QAbstractItemModel *model, int role) : m_model(model), m_role(role)
    {
        reload();
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            for (int r = first; r <= last; ++r)
                rows.insert(r, fetch(r));
            ++inserts;
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            rows.remove(first, last - first + 1);
            ++removes;
        });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int first, int last, const QModelIndex &, int dest) {
                    const QVariantList moving = rows.mid(first, last - first + 1);
                    rows.remove(first, last - first + 1);
                    const int at = dest > first ? dest - int(moving.size()) : dest;
                    for (int i = 0; i < moving.size(); ++i)
                        rows.insert(at + i, moving.at(i));
                    ++moves;
                });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles) {
                    if (!roles.isEmpty() && !roles.contains(m_role))
                        return;
                    for (int r = tl.row(); r <= br.row(); ++r)
                        rows[r] = fetch(r);
                    ++changes;
                });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            reload();
            ++resets;
        });
    }

    QVariantList rows;
    int inserts = 0, removes = 0, moves = 0, changes = 0, resets = 0;
    int signalCount() const { return inserts + removes + moves + changes + resets; }
    void clearCounts() { inserts = removes = moves = changes = resets = 0; }

    // The model's rows for the role, read now.
    QVariantList truth() const
    {
        QVariantList out;
        for (int r = 0; r < m_model->rowCount(); ++r)
            out.append(fetch(r));
        return out;
    }

private:
    QVariant fetch(int row) const { return m_model->data(m_model->index(row, 0), m_role); }
    void reload()
    {
        rows = truth();
    }
    QAbstractItemModel *m_model;
    int m_role;
};

inline void useChineseTexts()
{
    MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
}

// Runs a task to its end (the event loop turns meanwhile) and gives its value.
template <typename T>
T runTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
inline void runTask(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}
