#include "MyApp.h"
#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyAudioPlayer.h"
#include "MyCommandLine.h"
#include "MyGraphicsApi.h"
#include "MyHandedFiles.h"
#include "MyQuitSignals.h"
#include "MySingleInstance.h"
#include "MyStartWarmUp.h"
#include "MyTask.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QThread>
#include "MyQmlPlugins.h"

#include <clocale>
#include <vector>

int main(int argc, char *argv[])
{
    // This thread is the toolkit's main thread: it must meet the toolkit before the early
    // workers below do, or the first of them would be taken for it.
    QThread::currentThread();
    // A session's SIGTERM at logout ends the program as its Quit does, whenever it comes.
    MyQuitSignals::install();
    // The command line is read before anything starts: --help, --version and a wrong option end
    // here, without a window or a hand-over to a running instance.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    const MyCommandLine_c line = MyCommandLine_c::parse(raw);
    if (const int code = line.report(); code >= 0)
        return code;
    // Handed files are heard as soon as possible: the sound engine loads beside the toolkit.
    bool mayHandOver = false;
    if (!line.files.isEmpty()) {
        const std::optional<QString> first = MyHandedFiles_c::localPath(line.files.constFirst());
        const QFileInfo file(first.value_or(QString()));
        MyAudioPlayer_c::preloadEngineBeforeApp(file.isFile() ? file.absoluteFilePath() : QString(),
                                                [&line] { AudioStore::prepareHandedFilesEarly(line.files); });
        // Known to be the only instance already, the file starts as soon as it is found.
        if (MySingleInstance::claimEarly(line.files)) {
            AudioStore::startHandedFileWhenFound();
            // The toolkit's start loads its plugins, and the loader's lock is one for the whole
            // process: the file's sound output, which loads the sound server's libraries, opens first.
            AudioStore::awaitHandedFileOutput(std::chrono::milliseconds(400));
        } else
            mayHandOver = true;
    }
    // The toolkit sees only its own options, so a file named like one of them stays a file.
    std::vector<QByteArray> toolkitArgs{QByteArray(argv[0])};
    for (const QString &arg : line.toolkit)
        toolkitArgs.push_back(arg.toLocal8Bit());
    std::vector<char *> toolkitArgv;
    for (QByteArray &arg : toolkitArgs)
        toolkitArgv.push_back(arg.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = int(toolkitArgs.size());

    myChooseGraphicsApi();
    QApplication app(toolkitArgc, toolkitArgv.data());
    MyQuitSignals::listen(&app, [] { GlobalStore::closeApp(); });
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    // Drawing through OpenGL, the graphics driver, the largest of the libraries the first frame
    // needs, starts loading on a worker at once; not where another instance seems to be running
    // (should this start become the only instance after all, the warm-up starts it with the rest).
    if (!mayHandOver)
        MyStartWarmUp::startGraphics();
    if (!line.files.isEmpty())
        MyAudioPlayer_c::preloadEngine();
    QApplication::setApplicationName(QStringLiteral("Tesselo"));
    QApplication::setApplicationVersion(QStringLiteral(TESSELO_VERSION_STR));
    QApplication::setQuitOnLastWindowClosed(false);
    // The installed desktop entry "tesselo.desktop" and its icon belong to this program's windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("tesselo"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/images/app_icon.svg")));

    GlobalStore::appArg = line.files;

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));   // the static QML modules live in the resources
    MyApp myApp(&engine);
    myDetach(myApp.runMain(line.files), QStringLiteral("runMain"));
    const int code = QApplication::exec();
    myApp.closeStores();
    return code;
}
