// The floor of a whole program's start: a process that shows the bare main window, handles the
// events of its show and ends.
#include "bench/bare_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    auto window = ShowBareMainWindow();
    QCoreApplication::processEvents();
    return 0;
}
