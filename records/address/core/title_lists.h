// The statements of the title and salutation lists. The address page and the person page each
// show both lists from queries of their own, so either page fills them whichever is shown first.
#pragma once

namespace addresscore {

inline constexpr const char* kTitleListSql =
    "SELECT  TITLE.TITLEID,  TITLE.TITLETEXT\nFROM DBA.TITLE TITLE\nORDER BY TITLE.TITLETEXT COLLATE LOCALE\n";
inline constexpr const char* kSalutationListSql =
    "SELECT  ANREDE.REFID, ANREDE.REFTEXT\nFROM DBA.ANREDE ANREDE\nORDER BY REFTEXT COLLATE LOCALE\n";

}  // namespace addresscore
