// The tags of the words in the search terms' display texts and of the boxes about saved
// searches; their texts come from the program's one UI-text lookup (GetUiText).
#pragma once

#include "base/ui/ui_text.h"

namespace search {

// Tags of the words the terms and the collection use.
inline constexpr const char* kTagOr = "searchterm_or";
inline constexpr const char* kTagAnd = "searchterm_and";
inline constexpr const char* kTagNot = "searchterm_not";
inline constexpr const char* kTagStartsWith = "searchterm_startswith";
inline constexpr const char* kTagContains = "searchterm_contains";
inline constexpr const char* kTagIsSet = "searchterm_is_set";
inline constexpr const char* kTagHasValue = "searchterm_has_value";
inline constexpr const char* kTagHas = "searchterm_has";
inline constexpr const char* kTagOperatorPrefix = "searchterm_";  // + "and" or "or"

// Tags of the boxes about saved searches.
inline constexpr const char* kTagSavedSearchCaption = "searchext2_caption";
inline constexpr const char* kTagNoTerms = "searchcol_noterms";
inline constexpr const char* kTagEmptyFile = "searchcol_emptyfile";
inline constexpr const char* kTagFileError = "searchcol_filewriteerror";
inline constexpr const char* kTagTooLarge = "searchcol_toolarge";
inline constexpr const char* kTagBadFile = "searchcol_badfile";

}  // namespace search
