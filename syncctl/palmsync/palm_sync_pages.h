// The four pages of the handheld installation wizard: install or remove; the user and his
// password; his extract rights with the number of addresses they cover; the note before the
// removal. Plain forms: the wizard fills and reads them.
#pragma once

#include "base/ui/wizard_page.h"

#include <string>
#include <utility>
#include <vector>

class WCheckBox;
class WComboBox;
class WLabel;
class WOptionButton;
class WTextBox;

// Every page: 276 by 140 dialog units, texts from the UI texts.
class SyncPalmPageBase : public WizardPage {
public:
    explicit SyncPalmPageBase(const char* name) : WizardPage(name, 276, 140) {}
};

class __SyncPalmP1_Base : public SyncPalmPageBase {
public:
    __SyncPalmP1_Base();
    WLabel* lbl_syncpalm_p1_intro = nullptr;
    WOptionButton* rb_syncpalm_p1_install = nullptr;
    WOptionButton* rb_syncpalm_p1_remove = nullptr;
};
class SyncPalmP1 : public __SyncPalmP1_Base {
public:
    SyncPalmP1();
};

class __SyncPalmP2_Base : public SyncPalmPageBase {
public:
    __SyncPalmP2_Base();
    WLabel* lbl_syncpalm_p2_login = nullptr;
    WLabel* lbl_syncpalm_p2_user = nullptr;
    WLabel* lbl_syncpalm_p2_pwd = nullptr;
    WComboBox* cb_syncpalm_p2_user = nullptr;
    WTextBox* tb_syncpalm_p2_pwd = nullptr;
};
class SyncPalmP2 : public __SyncPalmP2_Base {
public:
    SyncPalmP2();
};

class __SyncPalmP3_Base : public SyncPalmPageBase {
public:
    __SyncPalmP3_Base();
    WLabel* lbl_syncpalm_p3_result = nullptr;
    WLabel* lbl_syncpalm_p3_number = nullptr;
    WCheckBox* ch_syncpalm_p3_own = nullptr;
    WCheckBox* ch_syncpalm_p3_group = nullptr;
    WCheckBox* ch_syncpalm_p3_all = nullptr;
};
class SyncPalmP3 : public __SyncPalmP3_Base {
public:
    SyncPalmP3();
};

class __SyncPalmP4_Base : public SyncPalmPageBase {
public:
    __SyncPalmP4_Base();
    WLabel* lbl_syncpalm_p4_intro = nullptr;
};
class SyncPalmP4 : public __SyncPalmP4_Base {
public:
    SyncPalmP4();
};
