/*
 * Captures the calling thread's stack as readable text and pairs it with error messages. A
 * MyException takes its trace while being constructed, and myErrorInfo later returns that trace,
 * or takes a new one for other exception types.
 */
#include "MyStackTrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace {

// backtrace_symbols gives "binary(mangled+0x12) [0xaddr]"; replace the mangled name when it demangles.
QString demangleFrame(const char *frame)
{
    const QString line = QString::fromLocal8Bit(frame);
    const qsizetype open = line.indexOf(u'(');
    const qsizetype plus = line.indexOf(u'+', open);
    // A frame without a symbol name, such as "(+0x12)", has nothing to demangle and stays as it
    // is.
    if (open < 0 || plus < 0 || plus == open + 1)
        return line;
    const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), std::free);
    if (status != 0 || !name)
        return line;
    return line.left(open + 1) + QString::fromLocal8Bit(name.get()) + line.mid(plus);
}

} // namespace

QString myStackTrace(int skipFrames)
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    // backtrace_symbols returns one allocated block holding the strings too, so only the array is
    // freed.
    std::unique_ptr<char *, void (*)(void *)> symbols(backtrace_symbols(frames, count), std::free);
    if (!symbols)
        return {};
    QString out;
    // Frame 0 is myStackTrace itself; skipping 2 also hides its direct caller. Numbering restarts
    // at 0 after the skipped frames.
    for (int i = skipFrames; i < count; ++i) {
        out += QStringLiteral("#%1 ").arg(i - skipFrames, -3);
        out += demangleFrame(symbols.get()[i]);
        out += u'\n';
    }
    return out;
}

MyException::MyException(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_trace(myStackTrace(2))
{
}

MyErrorInfo myErrorInfo(std::exception_ptr error)
{
    // Rethrowing recovers the type. MyException must be caught before its base std::exception, or
    // its stored trace would be lost.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const MyException &e) {
        return {e.message(), e.trace()};
    } catch (const std::exception &e) {
        return {QString::fromUtf8(e.what()), myStackTrace(2)};
    } catch (...) {
        return {QStringLiteral("unknown error"), myStackTrace(2)};
    }
    return {};
}
