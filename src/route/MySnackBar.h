#pragma once

#include "MyHandler.h"

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTimer>

// One snack bar: a title line, an optional content line, an optional action button and icon,
// shown at the top of the window for its duration. The handle a caller gets back from
// MyPopup::showSnackBar; it closes by itself, or earlier by close().
class MySnackBar_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
    Q_PROPERTY(QString buttonText READ buttonText CONSTANT)
    Q_PROPERTY(QString buttonSvg READ buttonSvg CONSTANT)
    Q_PROPERTY(bool hasButton READ hasButton CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    // A user's avatar (a picture reference) in place of the icon; none when empty.
    Q_PROPERTY(QString image READ image CONSTANT)
    Q_PROPERTY(bool hasImage READ hasImage CONSTANT)
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)

public:
    struct Button {
        QString text;
        QString svgName;
        MyHandler_c<> onTap;
    };

    MySnackBar_c(QString title, QString content, std::optional<Button> button, int durationMs, QString icon,
                 std::optional<QString> image = std::nullopt, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString content() const { return m_content; }
    QString buttonText() const { return m_button ? m_button->text : QString(); }
    QString buttonSvg() const { return m_button ? m_button->svgName : QString(); }
    bool hasButton() const { return m_button.has_value(); }
    QString icon() const { return m_icon; }
    QString image() const { return m_image.value_or(QString()); }
    bool hasImage() const { return m_image.has_value(); }
    int durationMs() const { return m_durationMs; }
    bool isClosed() const { return m_closed; }

    // The action button's press: runs its tap function.
    Q_INVOKABLE void press();
    // Ends the snack bar now (a queued one never shows).
    Q_INVOKABLE void close();

signals:
    void closed();

private:
    QString m_title;
    QString m_content;
    std::optional<Button> m_button;
    int m_durationMs;
    QString m_icon;
    std::optional<QString> m_image;
    bool m_closed = false;
};

// Snack bars one at a time: a second one waits until the first has gone. `current` is the one
// shown; its time runs from when it appears.
class MySnackBarQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(MySnackBar_c *current READ current NOTIFY currentChanged)

public:
    explicit MySnackBarQueue(QObject *parent = nullptr);

    // Takes the bar (it becomes the queue's child) and shows it now or after those before it.
    MySnackBar_c *enqueue(MySnackBar_c *bar);
    MySnackBar_c *current() const { return m_current; }
    int waiting() const { return int(m_waiting.size()); }

signals:
    void currentChanged();

private:
    void next();
    void onClosed(MySnackBar_c *bar);

    QPointer<MySnackBar_c> m_current;
    QQueue<QPointer<MySnackBar_c>> m_waiting;
    QTimer m_timer;
};
