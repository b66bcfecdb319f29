// Test support for road tests of the date pickers on an X server: the four pickers a user opens
// for a date, each from the window it belongs to (the follow-up window's due date, the history
// entry's date and time, the daily print's to-date, the extended search's date of history
// entries), with a script run in the open picker, and what the picker's caller holds afterwards.
#pragma once

#include "app/contact.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "history/followup/next_action.h"
#include "history/pickers/date_picker_dialog.h"
#include "history/pickers/date_time_picker_dialog.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wdatecontrols.h"
#include "platform/forms/wtextbox.h"
#include "search/extended/search_extended2.h"
#include "search/extended/search_extended2_page.h"
#include "search/search_form.h"
#include "tools/print/print_report_daily.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>

namespace testsupport {

// A picker as a script finds it open: its name ("followup", "history", "daily_print",
// "extended_search"), its calendar and the button that takes the date.
struct OpenPicker {
    std::string name;
    WMonthCalendar* calendar = nullptr;
    WCommandButton* taker = nullptr;
};

class PickerRoadsTest : public XvfbContactTest {
protected:
    // The digits of a box's text, as a date box keeps them.
    static std::string digitsOf(const std::string& text)
    {
        std::string kept;
        std::copy_if(text.begin(), text.end(), std::back_inserter(kept), [](char c) { return c >= '0' && c <= '9'; });
        return kept;
    }

    // With the main window started on Alpha (startOnAlpha), opens each picker in turn and runs
    // `use` in it; `taken` then gets the picker's name and what its caller holds: the digits of
    // its date box, or for the history entry the date taken as "DDMMYYYY", empty when the picker
    // took no change.
    void inEachPicker(const std::function<void(const OpenPicker&)>& use,
                      const std::function<void(const std::string& name, const std::string& taken)>& taken)
    {
        constexpr int kReportPage = 2;  // the extended search's page of history entries
        auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
        ASSERT_NE(search, nullptr);

        onDialog<NextAction>([&](NextAction& window) {
            ProcessPendingEvents();
            ASSERT_NO_FATAL_FAILURE(clickRowShowing(window.grid_nextaction, "Alpha"));
            onDialog<DatePickerDialog>([&](DatePickerDialog& picker) {
                use({"followup", picker.ctrl_datepicker, picker.btn_datepicker_close});
            });
            click(window.btn_nextaction_date);
            taken("followup", digitsOf(window.tb_nextaction_dateaction->GetText()));
        });
        ASSERT_TRUE(choose(MenuCommand::FollowUpList));  // Kontakte > Wiedervorlage
        ProcessPendingEvents();

        clickTab(PAGE_REPORT);
        WControl* created = control(PAGE_REPORT, "btn_report_created");
        ASSERT_NE(created, nullptr);
        onDialog<DateTimePickerDialog>([&](DateTimePickerDialog& picker) {
            use({"history", picker.ctrl_datepicker, picker.btn_datetimepicker_ok});
            char date[16] = "";
            if (picker.GetEndValue() == 1)
                std::snprintf(date, sizeof date, "%02d%02d%04d", picker.Value.day, picker.Value.month,
                              picker.Value.year);
            taken("history", date);
        });
        click(created);

        onDialog<PrintReportDaily>([&](PrintReportDaily& dialog) {
            onDialog<DatePickerDialog>([&](DatePickerDialog& picker) {
                use({"daily_print", picker.ctrl_datepicker, picker.btn_datepicker_ok});
            });
            click(dialog.btn_reportdaily_createbefore);
            taken("daily_print", digitsOf(dialog.tb_reportdaily_createbefore->GetText()));
        });
        ASSERT_TRUE(choose(MenuCommand::DailyReports));
        ProcessPendingEvents();

        clickTab(PAGE_SEARCH);
        onDialog<SearchExtended2>([&](SearchExtended2& dialog) {
            ASSERT_NO_FATAL_FAILURE(clickTab(dialog.tabctrl, kReportPage));
            WControl* button = dialog.GetPage(kReportPage)->FindControl("btn_searchext2rep_createbefore");
            WControl* box = dialog.GetPage(kReportPage)->FindControl("tb_searchext2rep_createbefore");
            ASSERT_NE(button, nullptr);
            ASSERT_NE(box, nullptr);
            onDialog<DatePickerDialog>([&](DatePickerDialog& picker) {
                use({"extended_search", picker.ctrl_datepicker, picker.btn_datepicker_ok});
            });
            click(button);
            taken("extended_search", digitsOf(box->GetText()));
        });
        click(search->btn_search_extended);
    }
};

}  // namespace testsupport
