// PrintReportDaily: the modal dialog of the daily history print. Two date boxes (from, to)
// filled with today's local date, a calendar button beside each, six buttons that fill both with
// a standard period, and the print button, which closes the dialog only when both boxes hold a
// valid date, the first not after the second. Its result is the condition on the entries'
// creation time, the last day included whole.
#pragma once

#include "platform/forms/wform.h"

#include <chrono>
#include <string>

class ContactServices;
class WCommandButton;
class WLabel;
class WMaskedTextBox;
class WPictureButton;

class __PrintReportDaily_Base : public WDialog {
public:
    __PrintReportDaily_Base();

    WLabel* lbl_reportdaily_info = nullptr;
    WLabel* lbl_reportdaily_createtimeframe = nullptr;
    WLabel* lbl_reportdaily_createafter = nullptr;
    WMaskedTextBox* tb_reportdaily_createafter = nullptr;
    WLabel* lbl_reportdaily_createtimeafter = nullptr;
    WLabel* lbl_reportdaily_createbefore = nullptr;
    WMaskedTextBox* tb_reportdaily_createbefore = nullptr;
    WLabel* lbl_reportdaily_createtimebefore = nullptr;
    WPictureButton* btn_reportdaily_createafter = nullptr;
    WPictureButton* btn_reportdaily_createbefore = nullptr;
    WCommandButton* btn_reportdaily_today = nullptr;
    WCommandButton* btn_reportdaily_yesterday = nullptr;
    WCommandButton* btn_reportdaily_thisweek = nullptr;
    WCommandButton* btn_reportdaily_lastweek = nullptr;
    WCommandButton* btn_reportdaily_thismonth = nullptr;
    WCommandButton* btn_reportdaily_lastmonth = nullptr;
    WCommandButton* btn_reportdaily_close = nullptr;
    WCommandButton* btn_reportdaily_print = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class PrintReportDaily : public __PrintReportDaily_Base {
public:
    explicit PrintReportDaily(ContactServices& services);
    // 1 after the print button with two valid dates, 0 after close.
    int Create(WForm* owner);

    // The chosen days, valid after a result of 1.
    std::chrono::year_month_day GetFrom() const { return from_; }
    std::chrono::year_month_day GetTo() const { return to_; }
    // The condition on report.datecreated of the chosen days.
    std::string GetSQL() const;

private:
    bool PrintReportDaily_Create(WObject* source, WEventData* data);
    bool PrintReportDaily_Destroy(WObject* source, WEventData* data);
    bool Period_Click(WObject* source, WEventData* data);
    bool Calendar_Click(WObject* source, WEventData* data);
    bool MaskedTextBoxLostFocusEvent(WObject* source, WEventData* data);
    // Shows the UI text of the tag in a box; while it is open, a date box losing the focus to it
    // tells nothing more.
    void Tell(const char* tag);
    // The close box (or Alt+F4) while a date box holding no date has the focus: the box says so
    // as at its leave, and the dialog stays open for the correction.
    bool PrintReportDaily_QueryClose(WObject* source, WEventData* data);
    bool btn_reportdaily_print_Click(WObject* source, WEventData* data);
    bool btn_reportdaily_close_Click(WObject* source, WEventData* data);

    ContactServices& services_;
    std::chrono::year_month_day from_{};
    std::chrono::year_month_day to_{};
    bool telling_ = false;
};
