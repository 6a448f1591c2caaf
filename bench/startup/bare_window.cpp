// A bare window for bench/startup_time.sh: shown at once, with the line the program
// prints once its first frame is on the display. Built three times: alone, linked with
// every library the program links, and with those less the web engine.
#include "ui/services/first_frame_report.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(420, 720);
    window.show();
    FirstFrameReport::watch(&window);
    return application.exec();
}
