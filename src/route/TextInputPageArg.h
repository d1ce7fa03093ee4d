#pragma once

#include "MyHandler.h"
#include "MyQmlTask.h"

#include <QObject>

// What a caller hands the text input page ("/global/textInput"), and the page's behaviour:
//   title, tip       the two lines of the title block; `third` a line below them that the caller
//                    may change while the page is open
//   text             the text being edited (the caller's holder: read it after the page closes)
//   onConfirm        called with this record on "  确定  "; the page stays open (closing it is the
//                    handler's task: close(result))
//   onConfirmAsync   the same, awaited; `busy` is true while it runs (the button's loading state)
//   neither          "  确定  " closes the page with the typed text as the route's result
//   obscure          the text is hidden as it is typed (a password), with an eye to show it
// "  取消  ", a tap on the empty lower half of a tall narrow window and the window's back action
// close it with nothing. close() closes only the page this record was opened with.
//
// From QML: MyPageArgs.textInput({title, tip, text, onConfirm, onConfirmAsync, minLines}).
class TextInputPageArg_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString tip READ tip CONSTANT)
    Q_PROPERTY(QString third READ third WRITE setThird NOTIFY thirdChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int minLines READ minLines CONSTANT)
    Q_PROPERTY(bool obscure READ obscure CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool hasAsyncConfirm READ hasAsyncConfirm CONSTANT)

public:
    struct Opt {
        QString title;
        QString tip;
        QString text;
        MyHandler_c<TextInputPageArg_c *> onConfirm;
        MyHandler_c<TextInputPageArg_c *> onConfirmAsync;
        int minLines = 1;   // accepted, not used
        bool obscure = false;
    };

    explicit TextInputPageArg_c(QObject *parent = nullptr) : QObject(parent) {}
    explicit TextInputPageArg_c(Opt opt, QObject *parent = nullptr);

    static QString route() { return QStringLiteral("/global/textInput"); }
    // The record of the route's arguments, or a new one with every default (owned by the caller
    // of this function) when they are something else.
    Q_INVOKABLE static TextInputPageArg_c *fromArguments(const QVariant &arguments);

    QString title() const { return m_opt.title; }
    QString tip() const { return m_opt.tip; }
    QString third() const { return m_third; }
    void setThird(const QString &text);
    QString text() const { return m_opt.text; }
    void setText(const QString &text);
    int minLines() const { return m_opt.minLines; }
    bool obscure() const { return m_opt.obscure; }
    bool busy() const { return m_busy; }
    bool hasAsyncConfirm() const { return bool(m_opt.onConfirmAsync); }

    // The page this record belongs to (its navigator entry). Set once: a second page for the
    // same record is an error ("pageArg"), logged, and changes nothing.
    Q_INVOKABLE bool attachPage(int entryId);
    int entryId() const { return m_entryId; }

    QCoro::Task<> confirmTask(QString typed);
    // "  确定  " with the text as typed; completes when the handler's work has.
    Q_INVOKABLE MyQmlTask confirm(const QString &typed);
    Q_INVOKABLE bool cancel() { return close(); }
    Q_INVOKABLE bool close(const QVariant &result = {});

    // The page's layout for the height it is given, in design units: {showTitle, halfCard}.
    // Narrow (ratio below 1): the title block from 700 units, the card in the upper half from
    // 1800 units. Wide: the title block from 500 units.
    Q_INVOKABLE static QVariantMap layout(bool wide, double heightUnits);

signals:
    void thirdChanged();
    void textChanged();
    void busyChanged();

private:
    Opt m_opt;
    QString m_third;
    bool m_busy = false;
    int m_entryId = 0;
};

// The QML singleton "MyPageArgs": makes the argument records of the kit's pages from plain objects.
class MyPageArgs : public QObject {
    Q_OBJECT
public:
    static MyPageArgs *instance();
    // {title, tip, text, onConfirm, onConfirmAsync, minLines}; the record belongs to JavaScript.
    Q_INVOKABLE TextInputPageArg_c *textInput(const QJSValue &options);
    // The page's record: the route's arguments when they are one, else a new record with every
    // default (belonging to JavaScript).
    Q_INVOKABLE TextInputPageArg_c *textInputOf(const QVariant &arguments);
    // TextInputPageArg_c::layout for QML.
    Q_INVOKABLE QVariantMap textInputLayout(bool wide, double heightUnits) const
    {
        return TextInputPageArg_c::layout(wide, heightUnits);
    }

private:
    using QObject::QObject;
};
