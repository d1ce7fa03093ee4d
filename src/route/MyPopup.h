#pragma once

#include <QObject>
#include <QTimer>

#include <optional>

// The toast and loading overlay: the one way stores and pages show a short message or a busy
// state over whatever page is open. It shows one thing at a time, a new one replacing the one
// shown, and lays no mask over the page:
//
//   None --showSWinToast--> Toast (3 s, top of the window) --time--> None
//   None --showEasySuccess--> Success (2 s, centred, check mark) --time--> None
//   None --showEasyLoading--> Loading (centred, until closeEasy, a tap when dismissOnTap, or the next toast)
//   any --closeEasy--> None
//
// Callable from any library (static functions) and from QML (singleton "MyPopup"); the overlay
// layer of the frame draws what `kind` and `text` say.
class MyPopup : public QObject {
    Q_OBJECT
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool dismissOnTap READ dismissOnTap NOTIFY changed)
    Q_PROPERTY(int serial READ serial NOTIFY changed)
    Q_PROPERTY(Style style READ style NOTIFY styleChanged)
    Q_PROPERTY(QString textColor READ textColor NOTIFY styleChanged)

public:
    enum class Kind { None, Toast, Success, Loading };
    Q_ENUM(Kind)
    // The look of the overlay; `Toolkit` until the theme first sets it.
    enum class Style { Toolkit, Light, Dark };
    Q_ENUM(Style)

    static constexpr int toastMs = 3000;
    static constexpr int successMs = 2000;

    static MyPopup *instance();

    // Shows the text as a toast for 3 s at the top of the window; an empty text changes nothing.
    Q_INVOKABLE static void showSWinToast(const QString &text);
    // Shows the loading indicator with the text until it is closed or replaced; with dismissOnTap
    // a tap closes it.
    Q_INVOKABLE static void showEasyLoading(const QString &text, bool dismissOnTap = false);
    // Shows the success toast (check mark and text) for 2 s, centred.
    Q_INVOKABLE static void showEasySuccess(const QString &text);
    // Closes whatever the overlay shows.
    Q_INVOKABLE static void closeEasy();
    // Styles the overlay; the theme store calls it whenever a theme is applied. `textColor` is the
    // theme's main text colour ("#rrggbb"), empty for the style's own.
    static void setStyle(Style style, const QString &textColor = {});

    // A tap on the overlay (the layer reports it); closes a loading indicator shown with dismissOnTap.
    Q_INVOKABLE void tapped();

    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }
    bool dismissOnTap() const { return m_dismissOnTap; }
    // Grows with every show, so a view can restart its animation when the same text comes again.
    int serial() const { return m_serial; }
    Style style() const { return m_style; }
    QString textColor() const { return m_textColor; }

signals:
    void changed();
    void styleChanged();

private:
    explicit MyPopup(QObject *parent = nullptr);
    void show(Kind kind, const QString &text, bool dismissOnTap, int durationMs);

    Kind m_kind = Kind::None;
    QString m_text;
    bool m_dismissOnTap = false;
    int m_serial = 0;
    Style m_style = Style::Toolkit;
    QString m_textColor;
    QTimer m_timer;
};
