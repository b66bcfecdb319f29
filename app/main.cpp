// The program entry of rur.rorov: the one application object, built before main runs, and
// the hand-over of the command line to its driver. The driver's exit code is the process's
// (8 bits: -1, for a main window that cannot be created, arrives as 255).
#include "app/application.h"
#include "app/close_signals.h"

ApplicationClass theApplication;

int main(int argc, char** argv)
{
    InstallCloseSignalHandlers();
    return theApplication.Execute(argc, argv);
}
