/*
 * Keeps the state of the message overlay and opens snack bars, dialogs and sheets. Overlay
 * messages go through show(), which replaces the state, sets the one shared timer and emits
 * changed; the timeout then either brings up a toast that had to wait or clears the overlay.
 * Dialogs and sheets follow another path: the popup object is made, fully configured, then opened,
 * and a coroutine holds it until its result arrives. The overloads taking QJSValue translate
 * script arguments into C++ types, fill in defaults and lead into the same steps.
 */
#include "MyPopup.h"

#include "MyLastingToast.h"
#include "MyLogger.h"

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyPopup"));
    return logger;
}

// The lasting toast (MyLastingToast.h): whether the toast shown is one, and the last toast that
// came while it shows. MyPopup is one for the process, and so is this.
struct LastingToast {
    bool shown = false;
    // Empty when nothing waits. There is room for one text, so a later toast overwrites an earlier
    // one.
    QString waiting;
};

LastingToast &lasting()
{
    static LastingToast state;
    return state;
}

} // namespace

void myShowLastingToast(const QString &text)
{
    if (text.isEmpty())
        return;
    MyPopup::showSWinToast(text);
    // The mark can only be set after the toast is up, because show() resets the lasting state
    // whenever it replaces the overlay.
    MyPopup *popup = MyPopup::instance();
    // Shown, unless a lasting toast shows already: this one then waits as any toast does.
    if (popup->kind() == MyPopup::Kind::Toast && popup->text() == text && lasting().waiting != text)
        lasting().shown = true;
}

MyPopup::MyPopup(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Has to be cleared before show() below: with the mark still set and the kind still Toast,
        // show() would put the text back in waiting and return without starting the timer, leaving
        // the old toast up for good.
        lasting().shown = false;
        // The text is moved out first, since show() takes it by reference and empties the lasting
        // state before copying it.
        if (const QString next = std::exchange(lasting().waiting, QString()); !next.isEmpty()) {
            show(Kind::Toast, next, false, toastMs);
            return;
        }
        m_kind = Kind::None;
        m_dismissOnTap = false;
        emit changed();
    });
}

MyPopup *MyPopup::instance()
{
    // Never deleted: stores show toasts until the process ends.
    static MyPopup *const s = new MyPopup();
    return s;
}

// Puts a message in the overlay, replacing the current one unless a lasting toast makes it wait. A
// duration of 0 means no time limit. All fields are set before changed is emitted, so listeners
// read a consistent state.
void MyPopup::show(Kind kind, const QString &text, bool dismissOnTap, int durationMs)
{
    // A toast arriving during a lasting one touches neither timer nor serial. Example: lasting A
    // at 0 s, B at 1 s, C at 2 s; C overwrites B in waiting, and at 3 s C appears for its own 3 s.
    // A repeat of A is dropped and leaves waiting as it was.
    if (kind == Kind::Toast && lasting().shown && m_kind == Kind::Toast) {
        if (text != m_text)
            lasting().waiting = text;
        return;
    }
    // Must run while m_text still holds the old toast. The timer is inactive when the timeout
    // handler calls show(), so a toast that had its full time is not logged here, nor is one
    // repeated with the same text, which just starts its time again.
    if (m_kind == Kind::Toast && m_timer.isActive() && (kind != Kind::Toast || text != m_text))
        mylog().info(MyLogItem(QStringLiteral("toast cut short"), QStringList{m_text, text}));
    if (kind == Kind::Toast)
        mylog().info(MyLogItem(QStringLiteral("toast"), QStringList{text}));
    // Whatever gets this far ends a lasting toast and discards the text waiting behind it, so a
    // loading indicator is not followed by an old toast.
    lasting() = {};
    m_kind = kind;
    m_text = text;
    m_dismissOnTap = dismissOnTap;
    ++m_serial;
    // A running timer is restarted with the full duration. Without the stop in the other branch, a
    // toast at 0 s followed by a loading indicator at 1 s would have the indicator closed at 3 s
    // by the toast's timer.
    if (durationMs > 0)
        m_timer.start(durationMs);
    else
        m_timer.stop();
    emit changed();
}

void MyPopup::showSWinToast(const QString &text)
{
    if (text.isEmpty())
        return;
    instance()->show(Kind::Toast, text, false, toastMs);
}

void MyPopup::showEasyLoading(const QString &text, bool dismissOnTap)
{
    instance()->show(Kind::Loading, text, dismissOnTap, 0);
}

void MyPopup::showEasySuccess(const QString &text)
{
    instance()->show(Kind::Success, text, false, successMs);
}

void MyPopup::closeEasy()
{
    MyPopup *self = instance();
    self->m_timer.stop();
    // Dropped along with the timer, so no waiting toast can surface after an explicit close.
    lasting() = {};
    if (self->m_kind == Kind::None)
        return;
    self->m_kind = Kind::None;
    self->m_dismissOnTap = false;
    emit self->changed();
}

void MyPopup::setStyle(Style style, const QString &textColor)
{
    MyPopup *self = instance();
    // Applying the same style and colour again emits nothing, which spares the bound views an
    // update.
    if (self->m_style == style && self->m_textColor == textColor)
        return;
    self->m_style = style;
    self->m_textColor = textColor;
    emit self->styleChanged();
}

void MyPopup::tapped()
{
    if (m_kind == Kind::Loading && m_dismissOnTap)
        closeEasy();
}

// ---- snack bars, dialogs and sheets

namespace {

// Null when the object has not been exposed to a QML engine; MyHandler_c::js then yields an empty
// handler.
QJSEngine *engineOf(const QObject *o) { return qjsEngine(o); }

// Undefined and null are caught first because QJSValue::toString() would turn them into the words
// "undefined" and "null", which would appear on screen.
QString jsText(const QJSValue &v) { return v.isUndefined() || v.isNull() ? QString() : v.toString(); }

// A QML content: a component object, or a file address.
QVariant jsContent(const QJSValue &v)
{
    // Objects are tested first and passed on as pointers; what remains, apart from undefined and
    // null, is read as an address string.
    if (v.isQObject())
        return QVariant::fromValue(v.toQObject());
    if (v.isUndefined() || v.isNull())
        return QVariant();
    return QVariant(QUrl(v.toString()));
}

} // namespace

MySnackBar_c *MyPopup::showSnackBar(const QString &title, const QString &content, MySnackBarOpt opt)
{
    return instance()->m_snackBars.enqueue(
        new MySnackBar_c(title, content, std::move(opt.button), opt.durationMs, opt.icon, opt.image));
}

MySnackBar_c *MyPopup::showSnackBar(const QJSValue &title, const QJSValue &content, const QJSValue &options)
{
    MySnackBarOpt opt;
    // Reading a property of an undefined value gives undefined again, so options may be left out
    // entirely and each member falls back to its default.
    const QJSValue button = options.property(QStringLiteral("button"));
    if (button.isObject())
        opt.button = MySnackBar_c::Button{jsText(button.property(QStringLiteral("text"))),
                                          jsText(button.property(QStringLiteral("svgName"))),
                                          MyHandler_c<>::js(button.property(QStringLiteral("onTap")), engineOf(this))};
    const QJSValue duration = options.property(QStringLiteral("duration"));
    // Anything but a number keeps the default of MySnackBarOpt, 3000 ms.
    if (duration.isNumber())
        opt.durationMs = duration.toInt();
    opt.icon = jsText(options.property(QStringLiteral("icon")));
    MySnackBar_c *bar = showSnackBar(jsText(title), jsText(content), std::move(opt));
    // A parentless QObject returned from an invokable method would otherwise belong to the script
    // engine, whose collector could delete the bar while it is still queued or shown.
    QJSEngine::setObjectOwnership(bar, QJSEngine::CppOwnership);
    return bar;
}

QUrl MyPopup::alertUrl() { return QUrl(QStringLiteral("qrc:/Tesselo/Components/global/popup/MyAlertDialog.qml")); }

QUrl MyPopup::colorSheetUrl() { return MySheet_c::frameUrl(); }

QCoro::Task<QVariant> MyPopup::showGetAlert(const QString &title, MyAlertOpt opt)
{
    // The local keeps its hold on the alert in the coroutine frame until open() completes. The
    // title is a reference and is therefore read here, before the first suspension, after which
    // the caller's string may be gone.
    const auto alert = myMakeCall<MyAlert_c>(title, std::move(opt));
    co_return co_await alert->open(alertUrl());
}

MyQmlTask MyPopup::showGetAlert(const QJSValue &title, const QJSValue &options)
{
    QJSEngine *engine = engineOf(this);
    // Looks up one callback by its option name; a member that is missing or not callable becomes
    // an empty handler.
    const auto handler = [&](const char *name) {
        return MyHandler_c<MyAlert_c *>::js(options.property(QString::fromLatin1(name)), engine);
    };
    MyAlertOpt opt{.content = jsContent(options.property(QStringLiteral("content"))),
                   .contentStr = jsText(options.property(QStringLiteral("contentStr"))),
                   .onConfirm = handler("onConfirm"),
                   .onConfirmAsync = handler("onConfirmAsync"),
                   .onCancel = handler("onCancel"),
                   .onCancleAsync = handler("onCancleAsync"),
                   .textConfirm = jsText(options.property(QStringLiteral("textConfirm"))),
                   .textCancel = jsText(options.property(QStringLiteral("textCancel")))};
    const QJSValue dismissible = options.property(QStringLiteral("dismissible"));
    // Undefined is tested separately because toBool() would make it false, while a missing option
    // has to mean true. An explicit null still counts as false.
    opt.dismissible = dismissible.isUndefined() || dismissible.toBool();
    const QJSValue showConfirm = options.property(QStringLiteral("showConfirm"));
    opt.showConfirm = showConfirm.isUndefined() || showConfirm.toBool();
    return showGetAlert(jsText(title), std::move(opt));
}

QCoro::Task<QVariant> MyPopup::showBottomSheetBase(QVariant content, bool enableDismissible, MySheetSizeBuilder sizeBuilder,
                                                   QVariantMap contentProperties)
{
    const auto sheet = myMakeCall<MySheet_c>(std::move(content));
    sheet->setDismissible(enableDismissible);
    sheet->setSizeBuilder(std::move(sizeBuilder));
    sheet->setContentProperties(std::move(contentProperties));
    co_return co_await sheet->open(MySheet_c::frameUrl());
}

MyQmlTask MyPopup::showBottomSheetBase(const QJSValue &content, const QJSValue &enableDismissible,
                                            const QJSValue &sizeBuilder)
{
    const auto sheet = myMakeCall<MySheet_c>(jsContent(content));
    sheet->setDismissible(enableDismissible.isUndefined() || enableDismissible.toBool());
    // The size builder is a script function here and needs the engine to be called, so the sheet
    // is built in this overload instead of going through the C++ one.
    sheet->setSizeBuilder(sizeBuilder, engineOf(this));
    // The sheet is passed as an argument and not captured: coroutine parameters are stored in the
    // frame, whereas captures live in the lambda object, which is destroyed at the end of this
    // statement while the coroutine may still be suspended.
    return [](std::shared_ptr<MySheet_c> s) -> QCoro::Task<QVariant> {
        co_return co_await s->open(MySheet_c::frameUrl());
    }(sheet);
}

QCoro::Task<QVariant> MyPopup::showBottomSheet(QVariant content, const QString &title, MySheetOpt opt)
{
    const auto sheet = myMakeCall<MySheet_c>(std::move(content));
    sheet->setTitle(title, opt.depict);
    sheet->setDismissible(opt.enableDismissible);
    sheet->setSizeBuilder(std::move(opt.sizeBuilder));
    sheet->setContentProperties(std::move(opt.contentProperties));
    co_return co_await sheet->open(MySheet_c::frameUrl());
}

MyQmlTask MyPopup::showBottomSheet(const QJSValue &content, const QJSValue &title, const QJSValue &options)
{
    const auto sheet = myMakeCall<MySheet_c>(jsContent(content));
    sheet->setTitle(jsText(title), jsText(options.property(QStringLiteral("depict"))));
    const QJSValue dismissible = options.property(QStringLiteral("enableDismissible"));
    sheet->setDismissible(dismissible.isUndefined() || dismissible.toBool());
    sheet->setSizeBuilder(options.property(QStringLiteral("sizeBuilder")), engineOf(this));
    return [](std::shared_ptr<MySheet_c> s) -> QCoro::Task<QVariant> {
        co_return co_await s->open(MySheet_c::frameUrl());
    }(sheet);
}

QVariantMap MyPopup::bottomSheetAutoSize(double availableHeight) { return MySheet_c::autoSize(availableHeight).toVariant(); }

QVariantMap MyPopup::bottomSheetMaxSize(double availableHeight) { return MySheet_c::maxSize(availableHeight).toVariant(); }

QCoro::Task<QVariant> MyPopup::showSelectColor(QColor initial, MyHandler_c<QColor> onChange, QList<QColor> recent,
                                               const QString &title)
{
    const auto sheet = myMakeCall<MyColorSheet_c>(initial, std::move(onChange), std::move(recent));
    sheet->setTitle(title, QString());
    co_return co_await sheet->open(colorSheetUrl());
}

MyQmlTask MyPopup::showSelectColor(const QJSValue &initial, const QJSValue &onChange, const QJSValue &recent,
                                        const QJSValue &title)
{
    QList<QColor> colours;
    // A missing list has an undefined length, which converts to 0, so the loop is skipped and the
    // sheet starts without recent colours.
    const int n = recent.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < n; ++i)
        colours << recent.property(quint32(i)).toVariant().value<QColor>();
    const QColor start = initial.toVariant().value<QColor>();
    return showSelectColor(start, MyHandler_c<QColor>::js(onChange, engineOf(this)), colours, jsText(title));
}

QCoro::Task<std::optional<int>> MyPopup::showSelectRows(QList<MySelectRow_c> rows, const QString &title, const QString &depict)
{
    const auto sheet = myMakeCall<MySelectSheet_c>(std::move(rows));
    sheet->setTitle(title, depict, false);
    const QVariant index = co_await sheet->open(MySheet_c::frameUrl());
    // Has to precede toInt(), which turns an invalid variant into 0 and would report a dismissed
    // sheet as a choice of the first row.
    if (!index.isValid())
        co_return std::nullopt;
    co_return index.toInt();
}

MyQmlTask MyPopup::showSelect(const QJSValue &title, const QJSValue &options)
{
    // The caller's rows (or controller) go to the settings list as they are.
    const auto sheet = myMakeCall<MySheet_c>(QVariant(MySelectSheet_c::contentUrl()));
    sheet->setTitle(jsText(title), jsText(options.property(QStringLiteral("depict"))), false);
    // The script values are wrapped, not converted with toVariant(), so the list works on the
    // caller's own objects.
    sheet->setContentProperties({{QStringLiteral("controller"), QVariant::fromValue(options.property(QStringLiteral("controller")))},
                                 {QStringLiteral("items"), QVariant::fromValue(options.property(QStringLiteral("data")))}});
    return [](std::shared_ptr<MySheet_c> s) -> QCoro::Task<QVariant> {
        // Awaited just to complete the task when the sheet closes; its result is dropped.
        co_await s->open(MySheet_c::frameUrl());
        co_return QVariant();
    }(sheet);
}

MyQmlTask MyPopup::showSimpleSelect(const QJSValue &items, const QJSValue &current, const QJSValue &title,
                                         const QJSValue &options)
{
    QList<MySelectRow_c> rows;
    QVariantList values;
    QList<QJSValue> itemList;
    const int n = items.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < n; ++i) {
        // The three lists are filled in step, so one index means the same item in each of them.
        const QJSValue item = items.property(quint32(i));
        rows << MySelectRow_c{jsText(item.property(QStringLiteral("title"))), jsText(item.property(QStringLiteral("infoCross")))};
        values << item.property(QStringLiteral("value")).toVariant();
        itemList << item;
    }
    rows = MySelectSheet_c::itemRows(rows, values, current.toVariant());
    QCoro::Task<std::optional<int>> choosing =
        showSelectRows(std::move(rows), jsText(title), jsText(options.property(QStringLiteral("depict"))));
    // The pending choice and the items move into the coroutine frame as parameters. Tapping row 1
    // of A, B, C gives back B itself, the very object the caller passed, not a copy made from its
    // row.
    return [](QCoro::Task<std::optional<int>> c, QList<QJSValue> all) -> QCoro::Task<QVariant> {
        const std::optional<int> index = co_await std::move(c);
        if (!index)
            co_return QVariant();
        co_return QVariant::fromValue(all.value(*index));
    }(std::move(choosing), itemList);
}

MyQmlTask MyPopup::showSimpleSelectData(const QJSValue &values, const QJSValue &def, const QJSValue &current,
                                             const QJSValue &title, const QJSValue &toName, const QJSValue &options)
{
    QList<QVariant> list;
    QList<QJSValue> jsValues;
    const int n = values.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < n; ++i) {
        // The script value is kept for the answer, its variant form for finding the default and
        // current values by comparison.
        jsValues << values.property(quint32(i));
        list << jsValues.last().toVariant();
    }
    QJSValue naming = toName;
    QJSValue crossing = options.property(QStringLiteral("toInfoCross"));
    // The caller's functions are called in list order, so the index finds the value again.
    QStringList names;
    QStringList crosses;
    for (const QJSValue &v : std::as_const(jsValues)) {
        // Without a naming function the value's own text serves as the row name.
        names << (naming.isCallable() ? naming.call({v}).toString() : v.toString());
        crosses << (crossing.isCallable() ? crossing.call({v}).toString() : QString());
    }
    // The rule over the positions of the values: the default and the current one found by value.
    QList<int> positions;
    for (int i = 0; i < list.size(); ++i)
        positions << i;
    // This and crossAt borrow local lists by reference, so neither may be kept beyond this
    // function.
    const std::function<QString(const int &)> nameAt = [&names](const int &i) { return names.value(i); };
    std::function<QString(const int &)> crossAt;
    // Without a script function crossAt stays empty, so dataRows can tell that there is no such
    // text.
    if (crossing.isCallable())
        crossAt = [&crosses](const int &i) { return crosses.value(i); };
    // indexOf gives the first match, or -1 for a value not in the list: with values 10, 20, 30, a
    // default of 20 and a current value of 40, the positions passed are 1 and -1.
    QList<MySelectRow_c> rows = MySelectSheet_c::dataRows<int>(positions, int(list.indexOf(def.toVariant())),
                                                               int(list.indexOf(current.toVariant())), nameAt, crossAt);
    QCoro::Task<std::optional<int>> choosing =
        showSelectRows(std::move(rows), jsText(title), jsText(options.property(QStringLiteral("depict"))));
    // Maps the chosen row index back to the untouched script value, which works as long as the
    // rows keep the order of the values.
    return [](QCoro::Task<std::optional<int>> c, QList<QJSValue> all) -> QCoro::Task<QVariant> {
        const std::optional<int> index = co_await std::move(c);
        if (!index)
            co_return QVariant();
        co_return QVariant::fromValue(all.value(*index));
    }(std::move(choosing), jsValues);
}
