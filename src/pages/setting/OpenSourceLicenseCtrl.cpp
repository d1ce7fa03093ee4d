/*
 * Loads the licence text and cuts it into pieces that a list can lay out one at a time. start()
 * launches load(), which runs readLicenseText() and splitForView() on a worker thread and hands
 * both results back in one struct. The members change only after the await, back in the coroutine,
 * and one signal announces both. When there is nothing to show, the placeholder set at
 * construction stays.
 */
#include "OpenSourceLicenseCtrl.h"

#include "MyTask.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QCoroFuture>
#include <QtConcurrent>

QString OpenSourceLicenseCtrl::licenseFilePath()
{
    // Resolved from the executable's folder, so the working directory at launch does not matter.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tesselo/file/openSourceLicense.md");
}

std::optional<QString> OpenSourceLicenseCtrl::readLicenseText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

// Walks the lines once, collecting them in current until a cut is due. Only lines indented by four
// spaces count towards the limit, so plain paragraphs are not cut for length. A block of 95
// indented lines gives fragments of 40, 40 and 15.
QStringList OpenSourceLicenseCtrl::splitForView(const QString &markdown)
{
    QStringList fragments;
    QStringList current;
    int codeLines = 0;
    const auto flush = [&] {
        // Blank lines at the end of a fragment are dropped, and a fragment left with nothing is
        // not added.
        while (!current.isEmpty() && current.constLast().trimmed().isEmpty())
            current.removeLast();
        if (!current.isEmpty())
            fragments << current.join(u'\n');
        current.clear();
        codeLines = 0;
    };
    for (const QString &line : markdown.split(u'\n')) {
        // Only the first character decides, so a # inside an indented licence text stays code.
        const bool heading = line.startsWith(u'#');
        const bool code = line.startsWith(QStringLiteral("    "));
        if (heading || (code && codeLines >= fragmentLines))
            flush();
        // Skips blank lines at the start of a fragment. Blank lines between two filled lines are
        // kept.
        if (current.isEmpty() && line.trimmed().isEmpty())
            continue;
        current << line;
        if (code)
            ++codeLines;
        // Flushing again right after the heading makes it a fragment of its own.
        if (heading)
            flush();
    }
    // The last stretch has no heading after it to trigger a flush.
    flush();
    return fragments;
}

QCoro::Task<> OpenSourceLicenseCtrl::load(QString path)
{
    QPointer<OpenSourceLicenseCtrl> self(this);
    if (path.isEmpty())
        path = licenseFilePath();
    struct Read {
        std::optional<QString> text;
        QStringList fragments;
    };
    // A named future: g++ 12 frees a lambda's captures twice when the lambda is made inside the
    // co_await expression.
    QFuture<Read> reading = QtConcurrent::run([path] {
        Read r;
        r.text = readLicenseText(path);
        if (r.text)
            r.fragments = splitForView(*r.text);
        return r;
    });
    const Read read = co_await reading;
    // A file that holds only blank lines yields no fragments and is treated like an unreadable
    // one.
    if (!self || !read.text || read.fragments.isEmpty())
        co_return;
    // Both members are set before the signal, because the two properties share it and QML may read
    // either at once.
    m_text = *read.text;
    m_fragments = read.fragments;
    emit textChanged();
}

void OpenSourceLicenseCtrl::start() { myDetach(load(), QStringLiteral("openSourceLicense")); }
