#include "MyApp.h"
#include "GlobalStore.h"
#include "MyTask.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include "MyQmlPlugins.h"

#include <clocale>

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QApplication app(argc, argv);
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Tesselo"));
    QApplication::setApplicationVersion(QStringLiteral(TESSELO_VERSION_STR));
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    GlobalStore::appArg = args;

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));   // the static QML modules live in the resources
    MyApp myApp(&engine);
    myDetach(myApp.runMain(args), QStringLiteral("runMain"));
    const int code = QApplication::exec();
    myApp.closeStores();
    return code;
}
