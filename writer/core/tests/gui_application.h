// The application object the writer's tests need for Qt's fonts and PDF output (the offscreen
// platform will do), made once per test program.
#pragma once

#include <QGuiApplication>

namespace writertest {

inline void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "writer_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

}  // namespace writertest
