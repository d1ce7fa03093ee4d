#pragma once

#include "MyAlert.h"
#include "MyColorSheet.h"
#include "MyQmlTask.h"
#include "MySelectSheet.h"
#include "MySheet.h"
#include "MySnackBar.h"

#include <QJSValue>
#include <QObject>
#include <QTimer>

#include <optional>

// The named arguments of MyPopup::showSnackBar.
struct MySnackBarOpt {
    std::optional<MySnackBar_c::Button> button;
    int durationMs = 3000;
    QString icon;   // an svg name
    // A user's avatar (the text form of its picture reference; empty: the default avatar) in
    // place of the icon.
    std::optional<QString> image;
};

// The named arguments of MyPopup::showBottomSheet.
struct MySheetOpt {
    QString depict;
    bool enableDismissible = true;
    MySheetSizeBuilder sizeBuilder;
    QVariantMap contentProperties;   // for a content given as a file address
};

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
//
// Also the snack bars (one at a time, queued; `snackBars.current` is drawn by the frame) and the
// dialogs and bottom sheets, each an entry of the navigator (MyRoute_c::openPopup) drawn by the
// frame's popup layer. Every operation with a result completes with it when the popup closes: a
// QCoro::Task<QVariant> in C++, a task with then() in QML. Dismissal gives nothing, and so does an
// operation called before the frame's overlay layer exists (at once, showing nothing).
//
// QML (options are plain objects; every member may be left out):
//   MyPopup.showSnackBar(title, content, {button: {text, svgName, onTap}, duration, icon}) → handle
//   MyPopup.showGetAlert(title, {content, contentStr, onConfirm, onConfirmAsync, onCancel,
//                                onCancleAsync, textConfirm, textCancel, dismissible, showConfirm})
//       .then(result => ...)
//       handlers get the dialog: dlg => work().then(() => dlg.close(true))
//   MyPopup.showBottomSheetBase(component, enableDismissible, sizeBuilder).then(...)
//   MyPopup.showBottomSheet(component, title, {depict, enableDismissible, sizeBuilder}).then(...)
//       sizeBuilder: availableHeight => ({height, width}) or null; the content item may declare
//       `property var sheet` to reach its sheet (sheet.close(result))
//   MyPopup.bottomSheetAutoSize(h), MyPopup.bottomSheetMaxSize(h) → {height, width (-1: unlimited)}
//   MyPopup.showSelect(title, {controller, data, depict}).then(...)   // a settings list (rows as
//       MySettingList takes them); no result
//   MyPopup.showSimpleSelect(items, current, title, {depict}).then(item => ...)
//       items: [{title, infoCross, value}]; gives the chosen item, or null when dismissed
//   MyPopup.showSimpleSelectData(values, def, current, title, v => name, {depict, toInfoCross})
//       .then(value => ...)   // the chosen value, or null when dismissed
//   MyPopup.showSelectColor(colour, c => ..., recentColours, title).then(...)
class MyPopup : public QObject {
    Q_OBJECT
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool dismissOnTap READ dismissOnTap NOTIFY changed)
    Q_PROPERTY(int serial READ serial NOTIFY changed)
    Q_PROPERTY(Style style READ style NOTIFY styleChanged)
    Q_PROPERTY(QString textColor READ textColor NOTIFY styleChanged)
    Q_PROPERTY(MySnackBarQueue *snackBars READ snackBars CONSTANT)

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

    // ---- snack bars
    static constexpr int snackBarMs = 3000;
    // Shows a snack bar at the top of the window, after those already waiting. The handle is valid
    // until its `closed` signal.
    static MySnackBar_c *showSnackBar(const QString &title, const QString &content, MySnackBarOpt opt = {});
    Q_INVOKABLE MySnackBar_c *showSnackBar(const QJSValue &title, const QJSValue &content,
                                           const QJSValue &options = QJSValue());
    MySnackBarQueue *snackBars() { return &m_snackBars; }

    // ---- dialogs and sheets
    static QCoro::Task<QVariant> showGetAlert(const QString &title, MyAlertOpt opt = {});
    Q_INVOKABLE MyQmlTask showGetAlert(const QJSValue &title, const QJSValue &options = QJSValue());

    static QCoro::Task<QVariant> showBottomSheetBase(QVariant content, bool enableDismissible,
                                                     MySheetSizeBuilder sizeBuilder = {},
                                                     QVariantMap contentProperties = {});
    Q_INVOKABLE MyQmlTask showBottomSheetBase(const QJSValue &content, const QJSValue &enableDismissible,
                                                   const QJSValue &sizeBuilder = QJSValue());
    static QCoro::Task<QVariant> showBottomSheet(QVariant content, const QString &title, MySheetOpt opt = {});
    Q_INVOKABLE MyQmlTask showBottomSheet(const QJSValue &content, const QJSValue &title,
                                               const QJSValue &options = QJSValue());
    Q_INVOKABLE static QVariantMap bottomSheetAutoSize(double availableHeight);
    Q_INVOKABLE static QVariantMap bottomSheetMaxSize(double availableHeight);

    // Single choice: the index of the tapped row, or nothing when the sheet was dismissed (or
    // could not show).
    static QCoro::Task<std::optional<int>> showSelectRows(QList<MySelectRow_c> rows, const QString &title,
                                                         const QString &depict = {});
    template <typename T>
    static QCoro::Task<std::optional<T>> showSimpleSelectData(QList<T> values, T def, T current, QString title,
                                                              std::function<QString(const T &)> name,
                                                              QString depict = {},
                                                              std::function<QString(const T &)> toInfoCross = {})
    {
        QList<MySelectRow_c> rows = MySelectSheet_c::dataRows(values, def, current, name, toInfoCross);
        QCoro::Task<std::optional<int>> choosing = showSelectRows(std::move(rows), title, depict);
        const std::optional<int> index = co_await std::move(choosing);
        if (!index)
            co_return std::nullopt;
        co_return values.value(*index);
    }
    Q_INVOKABLE MyQmlTask showSelect(const QJSValue &title, const QJSValue &options = QJSValue());
    Q_INVOKABLE MyQmlTask showSimpleSelect(const QJSValue &items, const QJSValue &current, const QJSValue &title,
                                                const QJSValue &options = QJSValue());
    Q_INVOKABLE MyQmlTask showSimpleSelectData(const QJSValue &values, const QJSValue &def, const QJSValue &current,
                                                    const QJSValue &title, const QJSValue &toName,
                                                    const QJSValue &options = QJSValue());

    static QCoro::Task<QVariant> showSelectColor(QColor initial, MyHandler_c<QColor> onChange, QList<QColor> recent,
                                                 const QString &title);
    Q_INVOKABLE MyQmlTask showSelectColor(const QJSValue &initial, const QJSValue &onChange,
                                               const QJSValue &recent, const QJSValue &title);

    // The QML files of the popups.
    static QUrl alertUrl();
    static QUrl colorSheetUrl();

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
    MySnackBarQueue m_snackBars;
};
