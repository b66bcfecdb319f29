// The layouts of the eight settings pages and the texts of the pages without behaviour of
// their own.
#include "email/settings/archive_settings_pages.h"

#include "base/ui/ui_text.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

namespace {
// The explanation at the top of every page, `height` dialog units high.
WControlEntry explanation(WLabel*& member, int height)
{
    // The slot holds the address of the page's own pointer, which is why the member comes in by
    // reference. Id 100 belongs to this label on each page, and the other controls count on from
    // 101. Left edge 7 plus width 262 gives a right edge of 269, which the widest controls below
    // share. The label ends at 7 + height, so a page that passes 62 has room from 69 down.
    return {.slot = WControlSlot(&member, "lbl_explanation"), .id = 100, .rect = {7, 7, 262, height},
            .style = WStyle::MultiLineCaption};
}
}  // namespace

// The base class of a page holds its control table and the derived class its texts and behaviour.
// The function given to onCreate gets the page as p and returns the table, in which each slot
// names the member that stands for the control.
__EmailArchiveSettingsPage1_Base::__EmailArchiveSettingsPage1_Base() : EmailArchiveSettingsPageBase("EmailArchiveSettingsPage1")
{
    onCreate<__EmailArchiveSettingsPage1_Base>(this, [](__EmailArchiveSettingsPage1_Base* p) {
        // Just the first button of the pair is marked as checked, so the page starts with one
        // clear choice. The rows at 76 and 92 are 12 high, which leaves a gap of 4.
        return std::vector<WControlEntry>{
            explanation(p->lbl_explanation, 62),
            {.slot = W_MEMBER(p->rb_activate), .id = 101, .rect = {14, 76, 255, 12}, .style = WStyle::Checked},
            {.slot = W_MEMBER(p->rb_deactivate), .id = 102, .rect = {14, 92, 255, 12}},
        };
    });
}

EmailArchiveSettingsPage1::EmailArchiveSettingsPage1()
{
    // The texts are set in a Create handler and not in the constructor, because the labels and
    // buttons they go to have to exist first.
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_explanation, "emailarchive_p1_explanation"},
                  {rb_activate, "emailarchive_p1_activate"},
                  {rb_deactivate, "emailarchive_p1_deactivate"}});
        return false;
    });
}

__EmailArchiveSettingsPage2_Base::__EmailArchiveSettingsPage2_Base() : EmailArchiveSettingsPageBase("EmailArchiveSettingsPage2")
{
    onCreate<__EmailArchiveSettingsPage2_Base>(this, [](__EmailArchiveSettingsPage2_Base* p) {
        // The explanation is the only control here, so it may take 126 units and reach down to
        // 133.
        return std::vector<WControlEntry>{explanation(p->lbl_explanation, 126)};
    });
}

EmailArchiveSettingsPage2::EmailArchiveSettingsPage2()
{
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_explanation, "emailarchive_p2_explanation"}});
        return false;
    });
}

__EmailArchiveSettingsPage3_Base::__EmailArchiveSettingsPage3_Base() : EmailArchiveSettingsPageBase("EmailArchiveSettingsPage3")
{
    onCreate<__EmailArchiveSettingsPage3_Base>(this, [](__EmailArchiveSettingsPage3_Base* p) {
        // Labels run from 7 to 85 and the boxes begin at 88. A label is 8 high and a box 12, so
        // each label sits 2 lower than its box to be centred on it: 44 beside 42. The port box is
        // short, ending at 122, to leave room for its note from 127 to 269. That note covers 76 to
        // 100, so the password row cannot start higher than that and its box is at 104.
        return std::vector<WControlEntry>{
            explanation(p->lbl_explanation, 30),
            {.slot = W_MEMBER(p->lbl_emailadr), .id = 101, .rect = {7, 44, 78, 8}},
            {.slot = W_MEMBER(p->tb_emailadr), .id = 102, .rect = {88, 42, 181, 12}},
            {.slot = W_MEMBER(p->lbl_pop3server), .id = 103, .rect = {7, 62, 78, 8}},
            {.slot = W_MEMBER(p->tb_pop3server), .id = 104, .rect = {88, 60, 181, 12}},
            {.slot = W_MEMBER(p->lbl_pop3port), .id = 105, .rect = {7, 80, 78, 8}},
            {.slot = W_MEMBER(p->tb_pop3port), .id = 106, .rect = {88, 78, 34, 12}},
            {.slot = W_MEMBER(p->lbl_pop3port_explanation), .id = 107, .rect = {127, 76, 142, 24},
             .style = WStyle::MultiLineCaption},
            {.slot = W_MEMBER(p->lbl_password), .id = 108, .rect = {7, 106, 78, 8}},
            {.slot = W_MEMBER(p->tb_password), .id = 109, .rect = {88, 104, 181, 12}, .style = WStyle::Password},
        };
    });
}

EmailArchiveSettingsPage3::EmailArchiveSettingsPage3()
{
    // Only the labels get texts here; the values in the text boxes are left alone.
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_explanation, "emailarchive_p3_explanation"},
                  {lbl_emailadr, "emailarchive_p3_emailadr"},
                  {lbl_pop3server, "emailarchive_p3_pop3server"},
                  {lbl_pop3port, "emailarchive_p3_pop3port"},
                  {lbl_pop3port_explanation, "emailarchive_p3_pop3port_exp"},
                  {lbl_password, "emailarchive_p3_password"}});
        return false;
    });
}

__EmailArchiveSettingsPage4_Base::__EmailArchiveSettingsPage4_Base() : EmailArchiveSettingsPageBase("EmailArchiveSettingsPage4")
{
    onCreate<__EmailArchiveSettingsPage4_Base>(this, [](__EmailArchiveSettingsPage4_Base* p) {
        // The note lbl_nodialup starts hidden and has its place kept free below the second button,
        // which ends at 104. It is indented to 26, 12 further than the buttons, so that it reads
        // as belonging to that choice.
        return std::vector<WControlEntry>{
            explanation(p->lbl_explanation, 62),
            {.slot = W_MEMBER(p->rb_existing), .id = 101, .rect = {14, 76, 255, 12}, .style = WStyle::Checked},
            {.slot = W_MEMBER(p->rb_dfuenetwork), .id = 102, .rect = {14, 92, 255, 12}},
            {.slot = W_MEMBER(p->lbl_nodialup), .id = 103, .rect = {26, 106, 243, 26},
             .style = WStyle::MultiLineCaption | WStyle::Hidden},
        };
    });
}

EmailArchiveSettingsPage4::EmailArchiveSettingsPage4()
{
    // The hidden note gets its text as well, so showing it later takes no further step.
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_explanation, "emailarchive_p4_explanation"},
                  {rb_existing, "emailarchive_p4_existing"},
                  {rb_dfuenetwork, "emailarchive_p4_dfuenetwork"},
                  {lbl_nodialup, "emailarchive_p4_nodialup"}});
        return false;
    });
}

// Page5_Create writes to these labels and fills cb_ras, so this table has to be built before that
// handler runs.
__EmailArchiveSettingsPage5_Base::__EmailArchiveSettingsPage5_Base() : EmailArchiveSettingsPageBase("EmailArchiveSettingsPage5")
{
    onCreate<__EmailArchiveSettingsPage5_Base>(this, [](__EmailArchiveSettingsPage5_Base* p) {
        // The combo box's height of 80 reaches to 130, across the rows at 70 and 88. As usual in
        // Windows dialog layouts, it counts the opened list; the closed box takes one row. The
        // user name is limited to 255 characters and the password to 64.
        return std::vector<WControlEntry>{
            explanation(p->lbl_explanation, 36),
            {.slot = W_MEMBER(p->lbl_dfuenetwork), .id = 101, .rect = {7, 52, 78, 8}},
            {.slot = W_MEMBER(p->cb_ras), .id = 102, .rect = {88, 50, 181, 80}},
            {.slot = W_MEMBER(p->lbl_username), .id = 103, .rect = {7, 72, 78, 8}},
            {.slot = W_MEMBER(p->tb_username), .id = 104, .rect = {88, 70, 181, 12}, .textLimit = 255},
            {.slot = W_MEMBER(p->lbl_password), .id = 105, .rect = {7, 90, 78, 8}},
            {.slot = W_MEMBER(p->tb_password), .id = 106, .rect = {88, 88, 181, 12}, .style = WStyle::Password,
             .textLimit = 64},
        };
    });
}

__EmailArchiveSettingsPage6_Base::__EmailArchiveSettingsPage6_Base() : EmailArchiveSettingsPageBase("EmailArchiveSettingsPage6")
{
    onCreate<__EmailArchiveSettingsPage6_Base>(this, [](__EmailArchiveSettingsPage6_Base* p) {
        // Neither button is marked as checked, unlike the pairs on pages 1 and 4, so the table
        // itself makes no choice between automatic and manual.
        return std::vector<WControlEntry>{
            explanation(p->lbl_explanation, 62),
            {.slot = W_MEMBER(p->rb_automatic), .id = 101, .rect = {14, 76, 255, 12}},
            {.slot = W_MEMBER(p->rb_manual), .id = 102, .rect = {14, 92, 255, 12}},
        };
    });
}

EmailArchiveSettingsPage6::EmailArchiveSettingsPage6()
{
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_explanation, "emailarchive_p6_explanation"},
                  {rb_automatic, "emailarchive_p6_automatic"},
                  {rb_manual, "emailarchive_p6_manual"}});
        return false;
    });
}

// The handlers of page 7 use the list, the buttons and the text box without testing for null, so
// each of these slots must stay filled.
__EmailArchiveSettingsPage7_Base::__EmailArchiveSettingsPage7_Base() : EmailArchiveSettingsPageBase("EmailArchiveSettingsPage7")
{
    onCreate<__EmailArchiveSettingsPage7_Base>(this, [](__EmailArchiveSettingsPage7_Base* p) {
        // The list ends at 88 + 112 = 200 and the buttons stand beside it from 205 to 269, in
        // steps of 18 with a height of 14. The list reaches down to 108, which keeps it clear of
        // the new address row at 116. A list with more addresses than fit can be scrolled.
        return std::vector<WControlEntry>{
            explanation(p->lbl_explanation, 24),
            {.slot = W_MEMBER(p->lbl_addresses), .id = 101, .rect = {7, 38, 78, 8}},
            {.slot = W_MEMBER(p->lb_addresses), .id = 102, .rect = {88, 36, 112, 72}, .style = WStyle::VScroll},
            {.slot = W_MEMBER(p->btn_add), .id = 103, .rect = {205, 36, 64, 14}},
            {.slot = W_MEMBER(p->btn_change), .id = 104, .rect = {205, 54, 64, 14}},
            {.slot = W_MEMBER(p->btn_remove), .id = 105, .rect = {205, 72, 64, 14}},
            {.slot = W_MEMBER(p->lbl_newaddress), .id = 106, .rect = {7, 118, 78, 8}},
            {.slot = W_MEMBER(p->tb_newaddress), .id = 107, .rect = {88, 116, 181, 12}, .textLimit = 255},
        };
    });
}

__EmailArchiveSettingsPage8_Base::__EmailArchiveSettingsPage8_Base() : EmailArchiveSettingsPageBase("EmailArchiveSettingsPage8")
{
    onCreate<__EmailArchiveSettingsPage8_Base>(this, [](__EmailArchiveSettingsPage8_Base* p) {
        // The check box starts ticked, so the action it stands for is on unless the user or other
        // code clears it.
        return std::vector<WControlEntry>{
            explanation(p->lbl_explanation, 62),
            {.slot = W_MEMBER(p->ch_doitnow), .id = 101, .rect = {14, 80, 255, 12}, .style = WStyle::Checked},
        };
    });
}

EmailArchiveSettingsPage8::EmailArchiveSettingsPage8()
{
    // The check box carries its own caption, so it needs no separate label and two texts are
    // enough.
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_explanation, "emailarchive_p8_explanation"}, {ch_doitnow, "emailarchive_p8_doitnow"}});
        return false;
    });
}
