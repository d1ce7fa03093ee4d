#pragma once

#include <QString>
#include <stdexcept>

// A symbolised stack trace of the calling thread, one frame per line, demangled.
QString myStackTrace(int skipFrames = 1);

// The program's own error type: it records the stack at the point where it is thrown, so the
// error screen and the log can show where a start-up step failed.
class MyException : public std::runtime_error {
public:
    explicit MyException(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
    const QString &trace() const { return m_trace; }

private:
    QString m_trace;
};

// The text and stack of any caught exception: a MyException keeps the stack of its throw point,
// other exceptions get the stack of the catch site.
struct MyErrorInfo {
    QString text;
    QString trace;
};
MyErrorInfo myErrorInfo(std::exception_ptr error);
