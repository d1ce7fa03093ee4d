#pragma once

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariant>

#include <memory>

// The C++ side of one open popup (dialog, sheet): what its QML view shows and does, handed to the
// view as its `call` property. The view stays thin; the behaviour lives here and is tested without
// a window.
//
// close(result) closes this popup only: a handler that awaited work and then closes its dialog
// leaves the page beneath alone when the user dismissed the dialog meanwhile.
//
// Owned by the operation that opened it through a shared pointer (myMakeCall); a running handler
// holds it too, so it outlives a dismissal for as long as the handler needs it.
class MyPopupCall_c : public QObject, public std::enable_shared_from_this<MyPopupCall_c> {
    Q_OBJECT
    Q_PROPERTY(int entryId READ entryId CONSTANT)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(bool dismissible READ dismissible CONSTANT)

public:
    explicit MyPopupCall_c(QObject *parent = nullptr);

    int entryId() const { return m_entryId; }
    bool isOpen() const;
    // Whether a tap on the barrier, a drag down or the window's back action may close it.
    bool dismissible() const { return m_dismissible; }
    void setDismissible(bool on) { m_dismissible = on; }

    // Closes this popup with `result` when it is still open; false otherwise.
    Q_INVOKABLE bool close(const QVariant &result = {});
    // A tap on the barrier (or a drag down): closes with nothing when the popup is dismissible.
    Q_INVOKABLE bool dismiss();

    // Opens `component` on the navigator with this object as its `call` property (plus `extra`),
    // and completes with the result it was closed with. Without an overlay layer nothing is shown
    // and it completes at once with nothing.
    QCoro::Task<QVariant> open(QUrl component, QVariantMap extra = {});

signals:
    void isOpenChanged();

private:
    int m_entryId = 0;
    bool m_dismissible = true;
    bool m_opened = false;
};

// Deletes a popup's C++ side once the event loop has let its view go.
struct MyDeleteLater {
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};

template <typename T, typename... Args>
std::shared_ptr<T> myMakeCall(Args &&...args)
{
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), MyDeleteLater());
}
