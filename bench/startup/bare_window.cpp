// A bare window for bench/startup_time.sh: shown at once, with the line the program
// prints once its first window is shown. Built three times: alone, linked with every
// library the program links, and with those less the web engine.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(420, 720);
    window.show();
    QTimer::singleShot(0, [] {
        std::fputs("first window shown\n", stdout);
        std::fflush(stdout);
    });
    return application.exec();
}
