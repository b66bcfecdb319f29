// The floor of a start: a bare Qt main window with the program's two menu bars (every popup and
// item of both languages) and its five tabs, nothing behind them.
#pragma once

#include <QMainWindow>

#include <memory>

// Makes the window and shows it; the caller handles the events of the show.
std::unique_ptr<QMainWindow> ShowBareMainWindow();
