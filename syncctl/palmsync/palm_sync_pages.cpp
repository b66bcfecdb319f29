// The layouts and texts of the four wizard pages.
#include "syncctl/palmsync/palm_sync_pages.h"

#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

namespace {
// For labels whose text may wrap over several lines; the captions beside the fields on page 2 are
// one line high and go without it.
constexpr unsigned kText = WStyle::MultiLineCaption;
}  // namespace

// The base constructor only registers the control list; the pointers stay null until Create runs
// it and fills each slot, so nothing may touch a control before then.
__SyncPalmP1_Base::__SyncPalmP1_Base() : SyncPalmPageBase("SyncPalmP1")
{
    onCreate<__SyncPalmP1_Base>(this, [](__SyncPalmP1_Base* p) {
        // The widest rows span 7 to 269 (7 + 262) of the page's 276 units, which leaves the same
        // margin of 7 on both sides. Install starts out checked, in step with the wizard's
        // install_ = true, so Next without a click takes the install road.
        return std::vector<WControlEntry>{
            {.slot = W_MEMBER(p->lbl_syncpalm_p1_intro), .id = 101, .rect = {7, 7, 262, 70}, .style = kText},
            {.slot = W_MEMBER(p->rb_syncpalm_p1_install), .id = 102, .rect = {14, 84, 255, 12}, .style = WStyle::Checked},
            {.slot = W_MEMBER(p->rb_syncpalm_p1_remove), .id = 103, .rect = {14, 102, 255, 12}},
        };
    });
}

SyncPalmP1::SyncPalmP1()
{
    // The lambda captures this and reads the control pointers when the event arrives; pointers
    // copied here in the constructor would still be null.
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_syncpalm_p1_intro, "syncpalm_p1_intro"},
                  {rb_syncpalm_p1_install, "syncpalm_p1_install"},
                  {rb_syncpalm_p1_remove, "syncpalm_p1_remove"}});
        return false;
    });
}

__SyncPalmP2_Base::__SyncPalmP2_Base() : SyncPalmPageBase("SyncPalmP2")
{
    onCreate<__SyncPalmP2_Base>(this, [](__SyncPalmP2_Base* p) {
        // The combo box's 100 units would reach down to 170, past the page's 140 and across the
        // password row at 90, so they can't be the height of the closed box, which the layout test
        // wants inside the page and clear of that row.
        return std::vector<WControlEntry>{
            {.slot = W_MEMBER(p->lbl_syncpalm_p2_login), .id = 101, .rect = {7, 7, 262, 56}, .style = kText},
            {.slot = W_MEMBER(p->lbl_syncpalm_p2_user), .id = 102, .rect = {7, 72, 78, 10}},
            {.slot = W_MEMBER(p->lbl_syncpalm_p2_pwd), .id = 103, .rect = {7, 92, 78, 10}},
            {.slot = W_MEMBER(p->cb_syncpalm_p2_user), .id = 104, .rect = {88, 70, 181, 100}},
            {.slot = W_MEMBER(p->tb_syncpalm_p2_pwd), .id = 105, .rect = {88, 90, 181, 12},
             .style = WStyle::Border | WStyle::Password},
        };
    });
}

SyncPalmP2::SyncPalmP2()
{
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        // Only the labels get texts; the user list and the password are filled while the wizard
        // runs.
        setTexts({{lbl_syncpalm_p2_login, "syncpalm_p2_login"},
                  {lbl_syncpalm_p2_user, "syncpalm_p2_user"},
                  {lbl_syncpalm_p2_pwd, "syncpalm_p2_pwd"}});
        return false;
    });
}

__SyncPalmP3_Base::__SyncPalmP3_Base() : SyncPalmPageBase("SyncPalmP3")
{
    onCreate<__SyncPalmP3_Base>(this, [](__SyncPalmP3_Base* p) {
        // The three boxes are disabled because they show the user's rights and are not a choice;
        // the wizard sets their ticks.
        return std::vector<WControlEntry>{
            {.slot = W_MEMBER(p->lbl_syncpalm_p3_result), .id = 101, .rect = {7, 7, 262, 48}, .style = kText},
            {.slot = W_MEMBER(p->lbl_syncpalm_p3_number), .id = 105, .rect = {7, 58, 262, 20}, .style = kText},
            {.slot = W_MEMBER(p->ch_syncpalm_p3_own), .id = 106, .rect = {14, 84, 255, 12}, .style = WStyle::Disabled},
            {.slot = W_MEMBER(p->ch_syncpalm_p3_group), .id = 107, .rect = {14, 100, 255, 12}, .style = WStyle::Disabled},
            {.slot = W_MEMBER(p->ch_syncpalm_p3_all), .id = 108, .rect = {14, 116, 255, 12}, .style = WStyle::Disabled},
        };
    });
}

SyncPalmP3::SyncPalmP3()
{
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        // lbl_syncpalm_p3_number is left out on purpose: its text carries the count, as in "Number
        // of addresses: 2", and is known only once a user is.
        setTexts({{lbl_syncpalm_p3_result, "syncpalm_p3_result"},
                  {ch_syncpalm_p3_own, "syncpalm_p3_own"},
                  {ch_syncpalm_p3_group, "syncpalm_p3_group"},
                  {ch_syncpalm_p3_all, "syncpalm_p3_all"}});
        return false;
    });
}

__SyncPalmP4_Base::__SyncPalmP4_Base() : SyncPalmPageBase("SyncPalmP4")
{
    onCreate<__SyncPalmP4_Base>(this, [](__SyncPalmP4_Base* p) {
        // One label fills the page down to 133 of 140 units; the page takes no input, so the
        // removal hangs on Finish alone.
        return std::vector<WControlEntry>{
            {.slot = W_MEMBER(p->lbl_syncpalm_p4_intro), .id = 101, .rect = {7, 7, 262, 126}, .style = kText},
        };
    });
}

SyncPalmP4::SyncPalmP4()
{
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        setTexts({{lbl_syncpalm_p4_intro, "syncpalm_p4_intro"}});
        return false;
    });
}
