/*
 * Carries a text input page's options, its typed text and its link to a navigator entry.
 * MyPageArgs builds the object from a QML options map, and textInputOf() recovers it from the
 * route arguments or makes an empty one. attachPage() must record the entry before close() can
 * work. Confirming stores the text, then runs the asynchronous handler, the plain handler or, with
 * neither, closes the page with the text as its result.
 */
#include "TextInputPageArg.h"

#include "MyLogger.h"
#include "MyRoute.h"

TextInputPageArg_c::TextInputPageArg_c(Opt opt, QObject *parent)
    : QObject(parent)
    , m_opt(std::move(opt))
{
}

TextInputPageArg_c *TextInputPageArg_c::fromArguments(const QVariant &arguments)
{
    // The caller has to tell the two outcomes apart: an existing object comes back as it is, while
    // the fallback is a new one without a parent.
    if (auto *arg = qobject_cast<TextInputPageArg_c *>(arguments.value<QObject *>()))
        return arg;
    return new TextInputPageArg_c();
}

void TextInputPageArg_c::setThird(const QString &text)
{
    if (text == m_third)
        return;
    m_third = text;
    emit thirdChanged();
}

void TextInputPageArg_c::setText(const QString &text)
{
    if (text == m_opt.text)
        return;
    m_opt.text = text;
    emit textChanged();
}

bool TextInputPageArg_c::attachPage(int entryId)
{
    // Zero means not attached yet. The same entry may attach again, but a second entry is refused,
    // so that one argument never serves two pages.
    if (m_entryId != 0 && m_entryId != entryId) {
        MyLogger::_instance().severe(MyLogItem(QStringLiteral("TextInputPage"),
                                               QStringList{QStringLiteral("pageArg is already set")}));
        return false;
    }
    m_entryId = entryId;
    return true;
}

// The text is taken by value because a coroutine may outlive the caller's string.
QCoro::Task<> TextInputPageArg_c::confirmTask(QString typed)
{
    // Stored before the busy check, so a second tap still updates the text though it starts no
    // work.
    setText(typed);
    if (m_opt.onConfirmAsync) {
        if (m_busy)
            co_return;   // a second tap while the work runs
        // The page may close and this object be deleted while the handler runs, so members are
        // touched afterwards only if it still exists.
        QPointer<TextInputPageArg_c> self(this);
        m_busy = true;
        emit busyChanged();
        // A copy in the coroutine's frame, which doesn't disappear along with m_opt.
        const auto handler = m_opt.onConfirmAsync;
        co_await handler.run(this);
        if (self) {
            m_busy = false;
            emit busyChanged();
        }
    } else if (m_opt.onConfirm) {
        co_await m_opt.onConfirm.run(this);
    } else {
        close(typed);
    }
}

MyQmlTask TextInputPageArg_c::confirm(const QString &typed) { return confirmTask(typed); }

bool TextInputPageArg_c::close(const QVariant &result)
{
    return m_entryId != 0 && MyNavigator_c::instance()->closeEntry(m_entryId, result);
}

QVariantMap TextInputPageArg_c::layout(bool wide, double heightUnits)
{
    // At 600 units a wide layout shows the title and a narrow one doesn't; the half card needs a
    // narrow layout of at least 1800.
    const bool showTitle = heightUnits >= (wide ? 500 : 700);
    const bool halfCard = !wide && heightUnits >= 1800;
    return {{QStringLiteral("showTitle"), showTitle}, {QStringLiteral("halfCard"), halfCard}};
}

MyPageArgs *MyPageArgs::instance()
{
    static MyPageArgs *const s = new MyPageArgs();
    return s;
}

TextInputPageArg_c *MyPageArgs::textInput(const QJSValue &options)
{
    QJSEngine *engine = qjsEngine(this);
    const auto text = [&](const char *name) {
        const QJSValue v = options.property(QString::fromLatin1(name));
        // Without this test, a missing option would turn into the text "undefined".
        return v.isUndefined() || v.isNull() ? QString() : v.toString();
    };
    TextInputPageArg_c::Opt opt{
        .title = text("title"),
        .tip = text("tip"),
        .text = text("text"),
        .onConfirm = MyHandler_c<TextInputPageArg_c *>::js(options.property(QStringLiteral("onConfirm")), engine),
        .onConfirmAsync = MyHandler_c<TextInputPageArg_c *>::js(options.property(QStringLiteral("onConfirmAsync")), engine),
    };
    const QJSValue lines = options.property(QStringLiteral("minLines"));
    // Anything but a number keeps the default from Opt.
    if (lines.isNumber())
        opt.minLines = lines.toInt();
    opt.obscure = options.property(QStringLiteral("obscure")).toBool();
    auto *arg = new TextInputPageArg_c(std::move(opt));
    QJSEngine::setObjectOwnership(arg, QJSEngine::JavaScriptOwnership);
    return arg;
}

TextInputPageArg_c *MyPageArgs::textInputOf(const QVariant &arguments)
{
    TextInputPageArg_c *arg = TextInputPageArg_c::fromArguments(arguments);
    // The pointers differ only when a fallback was made; that one is left to the garbage
    // collector, while a passed argument is moved to C++ ownership so that the collector can't
    // delete it.
    if (arg != arguments.value<QObject *>())
        QJSEngine::setObjectOwnership(arg, QJSEngine::JavaScriptOwnership);
    else
        QJSEngine::setObjectOwnership(arg, QJSEngine::CppOwnership);
    return arg;
}
