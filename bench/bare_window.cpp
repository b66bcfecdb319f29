// The bare main window: the menu lines and tab captions are the program's own tables.
#include "bench/bare_window.h"

#include "app/contact_base.h"

#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <algorithm>
#include <vector>

std::unique_ptr<QMainWindow> ShowBareMainWindow()
{
    auto window = std::make_unique<QMainWindow>();
    std::vector<QMenuBar*> bars;
    for (const bool german : {true, false}) {
        auto* bar = new QMenuBar(window.get());
        std::vector<QMenu*> open;  // the open popup of each level, from level 1
        for (const ContactMenuLine& line : ContactMenuLines()) {
            const std::size_t depth = static_cast<std::size_t>(std::max(1, line.level)) - 1;
            // Closes the popups at this line's level and deeper. For levels 1, 2, 1 the depths are
            // 0, 1, 0: the first popup goes on the bar, the second line into it, the third on the
            // bar again. The min keeps a skipped level from adding null entries.
            open.resize(std::min(open.size(), depth));
            QMenu* parent = open.empty() ? nullptr : open.back();
            // A line without German text is a separator; outside a popup it is dropped.
            if (!line.german) {
                if (parent)
                    parent->addSeparator();
                continue;
            }
            const QString text = QString::fromUtf8(german ? line.german : line.english);
            if (line.command != MenuCommand::None) {
                QAction* action = parent ? parent->addAction(text) : bar->addAction(text);
                action->setStatusTip(QString::fromUtf8(german ? line.germanHint : line.englishHint));
            } else {
                // A line without a command is a popup, and becomes the parent of the deeper lines
                // that follow.
                open.push_back(parent ? parent->addMenu(text) : bar->addMenu(text));
            }
        }
        bars.push_back(bar);
    }
    // The German bar is made first, so front() is that one; the English bar stays a child of the
    // window.
    window->setMenuBar(bars.front());
    auto* tabs = new QTabWidget;
    for (const char* caption : kContactTabCaptions)
        tabs->addTab(new QWidget, caption);
    window->setCentralWidget(tabs);
    window->resize(800, 560);
    window->show();
    return window;
}
