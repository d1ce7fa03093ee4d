// The floor of the start-up benchmark: the smallest Qt Quick program that draws a window.
#include <QGuiApplication>
#include <QQuickView>
#include <QQuickWindow>

#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setSource(QUrl(QStringLiteral("qrc:/floor.qml")));
    view.resize(960, 540);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-frame %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    view.show();
    return QGuiApplication::exec();
}
