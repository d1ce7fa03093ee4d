#pragma once

#include <QStringList>

// The program's command line, read before anything else starts (no window, no hand-over):
//
//   tesselo [options] [--] [FILE|URL ...]
//     -h, --help       the usage, exit 0
//     -v, --version    the version, exit 0
//     --               what follows is a file, also when it starts with "-"
//
// Any other option is an error: a line on stderr and exit code 2. The toolkit's own options
// (-platform NAME, -style NAME, -reverse …) are left to it.
struct MyCommandLine_c {
    enum class Action { Run, Help, Version, Error };

    Action action = Action::Run;
    QStringList files;     // the files and addresses to play, in order
    QStringList toolkit;   // the toolkit's own options with their values, in order
    QString error;         // with Error: what was wrong

    // args: the process's arguments without the program name.
    static MyCommandLine_c parse(const QStringList &args);
    static QString usage();
    static QString version();
    // Prints what the action asks for; the exit code when the program ends here, or -1 to run.
    int report() const;
};
