// The commands of the main window's menu bars. Each value is the id of its menu item in both the
// German and the English menu bar; the menu table, the enabling rule, the handlers and the tests
// name a command only through this enumeration.
#pragma once

enum class MenuCommand : int {
    None = 0,  // a popup or a separator

    // File
    LogOff = 1001,
    LogOn = 1002,
    ExportOutlookText = 1005,
    ExportSerialLetterText = 1006,
    Import = 1007,
    DailyReports = 1011,
    ReadEmails = 1015,
    ImportEmlFiles = 1016,
    ImportMsgFiles = 1017,
    Synchronize = 1018,
    Exit = 1019,

    // Contact
    BirthdayList = 1021,
    FollowUpList = 1022,
    HandOverAddresses = 1024,
    StatusNewAddress = 1027,
    StatusGeneralMailing = 1028,
    StatusCurrentlyProcessing = 1029,
    StatusMailingOnce = 1030,

    // View
    UsePersonalSettings = 1033,
    UseGlobalSettings = 1034,
    LargeFont = 1035,
    NormalFont = 1036,
    ShowFollowUpAtStart = 1037,
    SearchColumns = 1039,
    SearchSorting = 1040,
    PersonColumns = 1042,
    PersonSorting = 1043,
    BirthdayReminder = 1044,
    ReportColumns = 1046,
    ReportSorting = 1047,
    English = 1049,
    German = 1050,

    // Settings
    ChangePassword = 1053,
    Users = 1054,
    Groups = 1055,
    AddressTypes = 1057,
    ContactTypes = 1058,
    CompanySizes = 1059,
    AbcGrouping = 1060,
    BusinessTypes = 1061,
    Interests = 1062,
    CreditCardInstitutes = 1063,
    AddressFreeField1 = 1065,
    AddressFreeField2 = 1066,
    AddressFreeField3 = 1067,
    CountryCodes = 1069,
    Areas = 1070,
    AcademicTitles = 1072,
    Salutations = 1073,
    Ranks = 1074,
    Functions = 1075,
    PersonFreeField1 = 1076,
    ReportTypes = 1078,
    FileAttachSettings = 1079,
    EmailArchiveSettings = 1082,
    EmailAttachmentStorage = 1083,
    SelectDatabase = 1086,
    CheckDatabase = 1087,
    RenameFieldNames = 1089,
    RestoreFieldNames = 1090,
    SyncPalm = 1092,
    SyncRorov = 1093,
    SyncAddressBook = 1094,
    Telephony = 1096,

    // ?
    Help = 1100,
    Manual = 1101,
    About = 1102,
};

// The menu item id of a command.
constexpr int MenuId(MenuCommand command)
{
    return static_cast<int>(command);
}
