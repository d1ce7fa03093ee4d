#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The welcome page's tabs, in this order.
enum class HelloPageShowType_e { Help, Recommend, NewFuture };

// What an entry runs on a tap when it has an action of its own.
enum class HelloAction_e { None, LagSheet, GuideSheet };

// One entry of a tab of the welcome page.
struct _MyTipObj_c {
    QString title;
    QString text;                    // the second line; may be empty
    std::optional<QString> url;      // a help article, opened in the web browser
    std::optional<QString> route;    // a page of the program
    HelloAction_e action = HelloAction_e::None;
    QString sheet;                   // the guide sheet of GuideSheet (its title)

    // The arrow at the row's end: the entry does something on a tap.
    bool hasArrow() const { return action != HelloAction_e::None || route || url; }
    QVariantMap toVariant() const;
};

// The welcome page "/hello": three tabs of entries (help articles, recommended features, what is
// new). The chosen tab (`showType`, Recommend at start, never stored) outlives the page for the
// run; the start-up sets it to NewFuture on the first start of a new version.
//
// A tap runs the entry's action when it has one and nothing else; else opens its route; else opens
// its web address in the browser when it parses as an address; else does nothing.
//
// Help addresses: one article per Help entry below the help site's address (the build setting
// TESSELO_HELP_URL, a placeholder by default); the first entry is the index of all articles.
//
// Seen by QML as the singleton "HelloPageState" (Tesselo.Tabs).
class HelloPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(HelloPageState)
    QML_SINGLETON
    Q_PROPERTY(int showType READ showTypeInt WRITE setShowTypeInt NOTIFY showTypeChanged)

public:
    enum class Tap_e { Nothing, RunAction, OpenRoute, OpenUrl };
    Q_ENUM(Tap_e)

    static HelloPage *instance();
    static HelloPage *create(QQmlEngine *, QJSEngine *);

    static HelloPageShowType_e showType() { return instance()->m_showType; }
    static void setShowType(HelloPageShowType_e type);
    int showTypeInt() const { return int(m_showType); }
    void setShowTypeInt(int type);

    static QString helpBaseUrl();
    static QList<_MyTipObj_c> entries(HelloPageShowType_e tab);
    static Tap_e tapKind(const _MyTipObj_c &entry);
    // Runs the tap of an entry through the openers below; what it did.
    static Tap_e tapEntry(const _MyTipObj_c &entry);

    // The Markdown of a guide sheet, under its level-two headings.
    static QString guideMarkdown(const QString &sheet);
    // The sheet "减少卡顿": its description and its rows {title, text}.
    static QString lagSheetDescription();
    static QVariantList lagSheetRows();

    // The openers a tap uses (the program's by default; tests put theirs in place). openUrl
    // answers whether the browser took the address.
    struct Openers {
        std::function<void(const QString &route)> openRoute;
        std::function<bool(const QUrl &url)> openUrl;
        std::function<void(HelloAction_e action, const QString &sheet)> runAction;
    };
    static Openers &openers();

    // QML: the entries of a tab as {title, text, arrow}; a tap on one; the sheets' texts.
    Q_INVOKABLE QVariantList entriesOf(int tab) const;
    Q_INVOKABLE int tap(int tab, int index) const;
    Q_INVOKABLE QString guideText(const QString &sheet) const { return guideMarkdown(sheet); }
    Q_INVOKABLE QString lagDescription() const { return lagSheetDescription(); }
    Q_INVOKABLE QVariantList lagRows() const { return lagSheetRows(); }

signals:
    void showTypeChanged();
    // The page opens the sheet (the action of an entry).
    void sheetRequested(int action, const QString &sheet);

private:
    explicit HelloPage(QObject *parent = nullptr) : QObject(parent) {}

    HelloPageShowType_e m_showType = HelloPageShowType_e::Recommend;
};
