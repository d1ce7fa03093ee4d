/*
 * Turns the argument list into one result: an action, the files, the toolkit's options and an
 * error text. The arguments are read once, left to right, and the first help, version or error
 * ends the reading, so the result then holds just what came before it. Reporting maps the action
 * to output and an exit code, with -1 as the sign to go on and run.
 */
#include "MyCommandLine.h"

#include <cstdio>

namespace {

// The toolkit's options (QGuiApplication, QApplication), with a value and without.
const QStringList &toolkitWithValue()
{
    // Listed without dashes, because the parser strips one or two before the lookup; the match is
    // exact and case-sensitive.
    static const QStringList names{
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("display"), QStringLiteral("geometry"),
        QStringLiteral("style"), QStringLiteral("stylesheet"), QStringLiteral("session"),
        QStringLiteral("title"), QStringLiteral("name")};
    return names;
}

const QStringList &toolkitFlags()
{
    static const QStringList names{QStringLiteral("reverse"), QStringLiteral("nograb"), QStringLiteral("dograb"),
                                   QStringLiteral("sync"), QStringLiteral("widgetcount")};
    return names;
}

void print(FILE *to, const QString &text)
{
    // The converted bytes are a temporary that lives until the end of this statement, long enough
    // for fputs.
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

} // namespace

MyCommandLine_c MyCommandLine_c::parse(const QStringList &args)
{
    MyCommandLine_c line;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // A lone "-" and an empty argument count as files too. After "--" even "--help" lands
        // here.
        if (optionsEnded || !arg.startsWith(u'-') || arg == QLatin1String("-")) {
            line.files << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            line.action = Action::Help;
            return line;
        }
        if (arg == QLatin1String("-v") || arg == QLatin1String("--version")) {
            line.action = Action::Version;
            return line;
        }
        // The toolkit's options take one dash or two, their value after a space or an "=".
        const QString bare = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        // Only the first "=" splits: "-style=a=b" gives the name "style" and the value "a=b".
        const QString name = bare.section(u'=', 0, 0);
        if (name == QLatin1String("qmljsdebugger") && bare.contains(u'=')) {
            line.toolkit << arg;
            continue;
        }
        // A flag given a value, such as "-reverse=1", does not match and ends as an unknown
        // option.
        if (toolkitFlags().contains(name) && !bare.contains(u'=')) {
            line.toolkit << arg;
            continue;
        }
        if (toolkitWithValue().contains(name)) {
            if (bare.contains(u'=')) {
                // Splits the joined form in two: "--style=fusion" is stored as "-style" and
                // "fusion".
                line.toolkit << QStringLiteral("-") + name << bare.section(u'=', 1);
                continue;
            }
            if (i + 1 < args.size()) {
                // The next argument is the value whatever it looks like: in "-style --help" no
                // help is shown. The extra step of i keeps it from being read again as an option
                // or a file.
                line.toolkit << arg << args[i + 1];
                ++i;
                continue;
            }
            line.action = Action::Error;
            line.error = QStringLiteral("option %1 needs a value").arg(arg);
            return line;
        }
        line.action = Action::Error;
        line.error = QStringLiteral("unknown option %1").arg(arg);
        return line;
    }
    return line;
}

QString MyCommandLine_c::usage()
{
    return QStringLiteral(
        "Usage: tesselo [OPTION]... [--] [FILE|URL]...\n"
        "Plays the audio files given (local paths or file:// addresses). When Tesselo already\n"
        "runs, the files are handed to it and this start ends.\n"
        "\n"
        "  -h, --help       show this help and exit\n"
        "  -v, --version    show the version and exit\n"
        "  --               end of options: what follows are files, even if they start with '-'\n");
}

QString MyCommandLine_c::version()
{
    // The pieces are joined as adjacent literals at compile time, so the macro must expand to a
    // string literal.
    return QStringLiteral("Tesselo " TESSELO_VERSION_STR "\n");
}

int MyCommandLine_c::report() const
{
    switch (action) {
    case Action::Run:
        return -1;
    case Action::Help:
        print(stdout, usage());
        return 0;
    case Action::Version:
        print(stdout, version());
        return 0;
    case Action::Error:
        print(stderr, QStringLiteral("tesselo: %1\nTry 'tesselo --help' for more information.\n").arg(error));
        return 2;
    }
    return -1;
}
