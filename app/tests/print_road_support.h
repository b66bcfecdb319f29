// Test support of the print roads: starting a print as a user does (a page's button, a list
// window's print button, the mail chosen on the e-mail page), the boxes shown on the way and
// the report's text as pdftotext reads it.
#pragma once

#include "app/contact.h"
#include "app/menu_command.h"
#include "base/core/contact_page.h"
#include "email/email_form.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace printroad {

// Boxes, progress windows and reports close and are freed through the event loop.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
}

// The File popup, its print popup and the print popup's line of a template (one of `names`,
// its caption without the key mark), of the menu shown; null members when there is none.
struct PrintLines {
    WMenuItem* file = nullptr;
    WMenuItem* print = nullptr;
    WMenuItem* item = nullptr;
};
inline PrintLines printLines(Contact& contact, const std::vector<const char*>& names)
{
    WMenu* menu = contact.GetMenu();
    for (int i = 0; menu && i < menu->GetItemCount(); ++i)
        for (int j = 0; j < menu->GetItem(i)->GetItemCount(); ++j) {
            WMenuItem* print = menu->GetItem(i)->GetItem(j);
            if (!print->IsPopup() || !print->FindItem(MenuId(MenuCommand::DailyReports)))
                continue;
            for (int k = 0; k < print->GetItemCount(); ++k) {
                std::string caption = print->GetItem(k)->GetText();
                std::erase(caption, '&');
                for (const char* name : names)
                    if (caption == name)
                        return {menu->GetItem(i), print, print->GetItem(k)};
            }
        }
    return {};
}

// Shows the page and clicks its button.
inline void clickOnPage(Contact& contact, int page, const char* button)
{
    contact.GetTabControl()->SetSelected(page);
    ProcessPendingEvents();
    auto* form = dynamic_cast<WForm*>(contact.GetContactPage(page));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(TestDriver::Click(form->FindControl(button)));
    settle();
}

// Opens the list window of the menu command and presses its print button.
template <typename Window>
void printFromWindow(Contact& contact, MenuCommand command, WCommandButton* Window::*button)
{
    bool ran = false;
    TestDriver::QueueDialogScript([&](WDialog*) {
        TestDriver::ContinueDialogScript([&](WDialog* dialog) {
            auto* window = dynamic_cast<Window*>(dialog);
            ASSERT_NE(window, nullptr);
            settle();
            TestDriver::Click(window->*button);
            ran = true;
            window->EndDialog(0);
        });
    });
    TestDriver::ChooseMenuCommand(&contact, MenuId(command));
    settle();
    EXPECT_TRUE(ran);
}

// The texts of the boxes shown since the test driver's last reset.
inline std::vector<std::string> boxTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : TestDriver::GetMessageBoxes())
        texts.push_back(box.text);
    return texts;
}

// Shows the e-mail page with its one mail chosen, once the page has loaded its list (on a thread
// of its own, shown through a posted event); null when it did not come.
inline EmailForm* chooseTheOnlyMail(Contact& contact)
{
    contact.GetTabControl()->SetSelected(PAGE_EMAIL);
    auto* page = dynamic_cast<EmailForm*>(contact.GetContactPage(PAGE_EMAIL));
    auto* grid = page ? dynamic_cast<WGrid*>(page->FindControl("grid_email")) : nullptr;
    if (!grid)
        return nullptr;
    QElapsedTimer waited;
    waited.start();
    while ((page->IsLoading() || grid->GetRowCount() < 1) && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    if (grid->GetRowCount() != 1)
        return nullptr;
    grid->SetCurrentRow(0);
    settle();
    return page;
}

// The report's text.
inline std::string pdfText(const std::string& pdf)
{
    const win::RunResult run = win::runAndCollectOutput("/usr/bin/pdftotext", {pdf, "-"}, 60000);
    EXPECT_TRUE(run.finished && run.exitCode == 0) << run.error;
    return run.output;
}

}  // namespace printroad
