#include "MyQmlListCtrl.h"

#include "MyJsAwait.h"

#include <QJSEngine>
#include <QPointer>

namespace {

bool present(const QJSValue &v)
{
    return !v.isUndefined() && !v.isNull();
}

// The function and state of a hook given as a function or as {state, fun}.
struct JsHook {
    int state = 0;   // Show / Enable
    QJSValue fun;
};

JsHook split(const QJSValue &v)
{
    if (v.isCallable())
        return {0, v};
    return {v.property(QStringLiteral("state")).toInt(), v.property(QStringLiteral("fun"))};
}

// Runs an asynchronous JS hook to its answer; `noAnswer` is what an absent answer counts as.
QCoro::Task<bool> answerOf(QPointer<QObject> owner, QJSValue fn, QJSValueList args, bool noAnswer)
{
    QJSEngine *engine = owner ? qjsEngine(owner) : nullptr;
    const QJSValue first = myCallJs(fn, args);
    const QJSValue answer = co_await myAwaitJsValue(engine, first);
    if (answer.isUndefined() || answer.isNull())
        co_return noAnswer;
    co_return answer.toBool();
}

} // namespace

MyQmlListCtrl::TestFn MyQmlListCtrl::selectedFun()
{
    if (!m_selected.isCallable())
        return {};
    QJSEngine *engine = qjsEngine(this);
    return [fn = m_selected, engine](const QVariant &item, int index) {
        return fn.call({engine ? engine->toScriptValue(item) : QJSValue(), index}).toBool();
    };
}

MyQmlListCtrl::ItemFn MyQmlListCtrl::onItemTapFun()
{
    if (!m_itemTap.isCallable())
        return {};
    QJSEngine *engine = qjsEngine(this);
    return [fn = m_itemTap, engine](const QVariant &item, int index) { fn.call({engine ? engine->toScriptValue(item) : QJSValue(), index}); };
}

std::optional<MyListEvent_c<MyListCtrlBase::AsyncFn>> MyQmlListCtrl::onReflushFun()
{
    if (!present(m_reflush))
        return std::nullopt;
    const JsHook hook = split(m_reflush);
    QPointer<QObject> self(this);
    return MyListEvent_c<AsyncFn>{MyListEventState_e(hook.state), [self, fn = hook.fun]() { return answerOf(self, fn, {}, false); }};
}

MyListCtrlBtn_c<std::function<void()>> MyQmlListCtrl::onPositionTapFun()
{
    if (!present(m_positionTap))
        return CtrlBtn<std::function<void()>>::hidden();
    const JsHook hook = split(m_positionTap);
    std::function<void()> fun;
    if (hook.fun.isCallable())
        fun = [fn = hook.fun] { fn.call(); };
    return {MyListCtrlBtnState_e(hook.state), fun};
}

namespace {

// A control whose action takes no argument and answers: `absent` when the hook is not given.
MyListCtrlBtn_c<MyListCtrlBase::AsyncFn> answeringBtn(QObject *owner, const QJSValue &value, bool noAnswer,
                                                      MyListCtrlBtn_c<MyListCtrlBase::AsyncFn> absent)
{
    if (!present(value))
        return absent;
    const JsHook hook = split(value);
    QPointer<QObject> self(owner);
    MyListCtrlBase::AsyncFn fun;
    if (hook.fun.isCallable())
        fun = [self, fn = hook.fun, noAnswer]() { return answerOf(self, fn, {}, noAnswer); };
    return {MyListCtrlBtnState_e(hook.state), fun};
}

} // namespace

MyListCtrlBtn_c<MyListCtrlBase::AsyncFn> MyQmlListCtrl::onAddTapFun()
{
    return answeringBtn(this, m_addTap, false, CtrlBtn<AsyncFn>::hidden());
}

MyQmlListCtrl::TipFn MyQmlListCtrl::onRemoveDoItemTipFun()
{
    if (!m_removeDoItemTip.isCallable())
        return {};
    QJSEngine *engine = qjsEngine(this);
    return [fn = m_removeDoItemTip, engine](const QVariant &item, int index) {
        return fn.call({engine ? engine->toScriptValue(item) : QJSValue(), index}).toString();
    };
}

MyListCtrlBtn_c<MyQmlListCtrl::RemoveFn> MyQmlListCtrl::onRemoveDoFun()
{
    if (!present(m_removeDo))
        return CtrlBtn<RemoveFn>::hidden();
    const JsHook hook = split(m_removeDo);
    QPointer<QObject> self(this);
    RemoveFn fun;
    if (hook.fun.isCallable())
        fun = [self, fn = hook.fun](QList<int> indexes) {
            QJSEngine *engine = self ? qjsEngine(self) : nullptr;
            return answerOf(self, fn, {engine ? engine->toScriptValue(indexes) : QJSValue()}, false);
        };
    return {MyListCtrlBtnState_e(hook.state), fun};
}

namespace {

QJSValue rowToJs(QJSEngine *engine, const MyListMenuRow_c &row, int key)
{
    QJSValue o = engine->newObject();
    o.setProperty(QStringLiteral("k"), key);
    o.setProperty(QStringLiteral("id"), row.id);
    o.setProperty(QStringLiteral("title"), row.title);
    o.setProperty(QStringLiteral("subtitle"), row.subtitle);
    o.setProperty(QStringLiteral("svgName"), row.svgName);
    o.setProperty(QStringLiteral("svgImg"), row.svgImg);
    o.setProperty(QStringLiteral("emphasis"), row.emphasis);
    o.setProperty(QStringLiteral("pointRight"), row.pointRight);
    return o;
}

// A row the hook gave back: an offered one (by its key) with any texts changed, or its own row.
MyListMenuRow_c rowFromJs(const QJSValue &o, const MyListCtrlBase::MenuRows &offered)
{
    MyListMenuRow_c row;
    const QJSValue key = o.property(QStringLiteral("k"));
    if (key.isNumber() && key.toInt() >= 0 && key.toInt() < offered.size())
        row = offered.at(key.toInt());
    auto text = [&o](const char *name, QString &field) {
        const QJSValue v = o.property(QString::fromLatin1(name));
        if (!v.isUndefined())
            field = v.toString();
    };
    text("id", row.id);
    text("title", row.title);
    text("subtitle", row.subtitle);
    text("svgName", row.svgName);
    text("svgImg", row.svgImg);
    if (!o.property(QStringLiteral("emphasis")).isUndefined())
        row.emphasis = o.property(QStringLiteral("emphasis")).toBool();
    if (!o.property(QStringLiteral("pointRight")).isUndefined())
        row.pointRight = o.property(QStringLiteral("pointRight")).toBool();
    const QJSValue tap = o.property(QStringLiteral("onTap"));
    if (tap.isCallable())
        row.onTap = [tap] { tap.call(); };
    return row;
}

QCoro::Task<std::optional<MyListCtrlBase::MenuRows>> menuOf(QPointer<QObject> owner, QJSValue fn, MyListCtrlBase::MenuRows rows, bool editing)
{
    QJSEngine *engine = owner ? qjsEngine(owner) : nullptr;
    if (!engine)
        co_return rows;
    QJSValue array = engine->newArray(uint(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        array.setProperty(quint32(i), rowToJs(engine, rows.at(i), i));
    const QJSValue first = myCallJs(fn, {array, editing});
    const QJSValue answer = co_await myAwaitJsValue(engine, first);
    if (!answer.isArray())
        co_return std::nullopt;
    MyListCtrlBase::MenuRows out;
    const int n = answer.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < n; ++i)
        out.append(rowFromJs(answer.property(quint32(i)), rows));
    co_return out;
}

} // namespace

MyListCtrlBase::MenuFn MyQmlListCtrl::onMenuTapFun()
{
    if (!m_menuTap.isCallable())
        return defOnMenuTap();
    QPointer<QObject> self(this);
    return [self, fn = m_menuTap](MenuRows rows, bool editing) { return menuOf(self, fn, std::move(rows), editing); };
}

MyListCtrlBtn_c<MyListCtrlBase::AsyncFn> MyQmlListCtrl::onEditOpenFun()
{
    return answeringBtn(this, m_editOpen, true, CtrlBtn<AsyncFn>::shown());
}

namespace {

MyListCtrlBtn_c<MyListStore<QVariant>::EditHook> editHookOf(QObject *owner, const QJSValue &value)
{
    using EditFn = MyListStore<QVariant>::EditHook;
    if (!present(value))
        return MyListCtrlBtn_c<EditFn>::shown();
    const JsHook hook = split(value);
    QPointer<QObject> self(owner);
    EditFn fun;
    if (hook.fun.isCallable())
        fun = [self, fn = hook.fun](const QVariantList &list, const std::optional<QVariantList> &backup, bool changed) {
            QJSEngine *engine = self ? qjsEngine(self) : nullptr;
            QJSValueList args{engine ? engine->toScriptValue(list) : QJSValue(),
                              backup && engine ? engine->toScriptValue(*backup) : QJSValue(QJSValue::NullValue), changed};
            return answerOf(self, fn, args, true);
        };
    return {MyListCtrlBtnState_e(hook.state), fun};
}

} // namespace

MyListCtrlBtn_c<MyQmlListCtrl::EditFn> MyQmlListCtrl::onEditSaveFun()
{
    return editHookOf(this, m_editSave);
}

MyListCtrlBtn_c<MyQmlListCtrl::EditFn> MyQmlListCtrl::onEditCancelFun()
{
    return editHookOf(this, m_editCancel);
}
