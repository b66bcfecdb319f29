// The words of the search terms' display texts and the boxes of saved searches, looked up by
// tag in the program's table of UI texts. The program installs its lookup once the texts are
// loaded; until then (and in programs without texts) a tag reads as a missing one: "???: " + tag.
#pragma once

#include <functional>
#include <string>

namespace search {

using TextLookup = std::function<std::string(const std::string& tag)>;

// Replaces the lookup; an empty function restores the missing-tag answer.
void SetTextLookup(TextLookup lookup);
std::string Text(const std::string& tag);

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
