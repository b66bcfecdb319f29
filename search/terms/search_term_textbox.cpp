// Conditions and wordings of the text and date terms.
#include "search/terms/search_term_textbox.h"

#include "platform/win/date_display.h"
#include "platform/win/entry_date.h"
#include "search/terms/search_statement.h"
#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_texts.h"
#include "search/terms/sql_text.h"
#include "platform/data/like_range.h"

#include <algorithm>

SearchTermTextBox::SearchTermTextBox(TextControl* control, std::string name, std::string fieldCaption,
                                     std::string field)
    : SearchTermBase(control, std::move(name), std::string())
{
    AddField(std::move(field), std::move(fieldCaption));
    BuildSQL();
}

bool SearchTermTextBox::AddField(std::string field, std::string caption)
{
    return AppendField(fields_, fieldCaptions_, std::move(field), std::move(caption));
}

bool SearchTermTextBox::SetMatchType(int matchType)
{
    if (matchType < Equals || matchType > Contains)
        return false;
    matchType_ = matchType;
    return true;
}

std::string SearchTermTextBox::FieldAt(std::size_t i) const
{
    return i < fields_.size() ? fields_[i] : std::string();
}

std::string SearchTermTextBox::FieldCaptionAt(std::size_t i) const
{
    return i < fieldCaptions_.size() ? fieldCaptions_[i] : std::string();
}

bool SearchTermTextBox::BuildSQL()
{
    SetSQL({});
    SetDisplayText({});
    value_.clear();
    if (!TextBox())
        return true;
    value_ = search::FirstCharacters(TextBox()->GetText(), kValueCharacters);
    if (value_.empty() || fields_.empty())
        return true;

    std::vector<std::string> conditions;
    std::vector<std::string> wordings;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        conditions.push_back(GetFieldSQL(i));
        wordings.push_back(GetFieldDisplay(i));
    }
    std::string display = "(" + JoinTexts(wordings, " " + GetUiText(search::kTagOr) + " ") + ")";
    std::string sql = "(" + JoinTexts(conditions, " or ") + ")";
    if (IsNegated()) {
        display = GetUiText(search::kTagNot) + " " + display;
        sql = NegatedCondition(sql);
    }
    SetDisplayText(std::move(display));
    SetSQL(std::move(sql));
    return true;
}

std::string SearchTermTextBox::GetFieldSQL(std::size_t i) const
{
    std::string pattern;
    if (matchType_ == Contains)
        pattern += "%";
    // The escaping lets "*" and "?" pass; inside this value alone they become wildcards.
    pattern += search::ReplaceUserWildcards(search::EscapeLikeValue(value_));
    if (matchType_ == StartsWith || matchType_ == Contains)
        pattern += "%";
    const std::string like = FieldAt(i) + " like '" + pattern + "'";
    // A pattern with a literal start of two characters or more also gets the ranges of texts it
    // can match, which let the column's index find the rows; the LIKE still decides. One
    // character would hold a large share of the rows (a tenth of all surnames start with "M"):
    // reading those through the index in random order and sorting them costs as much as reading
    // every row in key order, and more where the reading filter narrows them further.
    const std::vector<data::LikeRange> ranges = data::likePrefixRanges(pattern);
    if (ranges.empty() || ranges.front().low.size() < kRangePrefixCharacters)
        return like;
    // Without samples of the column's values the planner takes any range for a sixteenth of
    // the rows, too many to prefer it to a scan in key order; each character of the start
    // beyond the first narrows the range, which its lower bound's likelihood tells the planner.
    std::string share = "0.1";
    for (std::size_t n = 2; n < ranges.front().low.size() && share.size() < 8; ++n)
        share.insert(2, "0");
    // One "range and LIKE" per range, joined by "or", so the planner can seek each range; the
    // ranges of rare spellings say they are rare, so they never talk the planner out of it.
    std::vector<std::string> pieces;
    for (const data::LikeRange& range : ranges) {
        std::string low = FieldAt(i) + " >= '" + range.low + "' collate nocase";
        std::string high = FieldAt(i) + " < '" + range.high + "' collate nocase";
        if (range.rare) {
            low = "likelihood(" + low + ", 0.001)";
            high = "likelihood(" + high + ", 0.001)";
        } else {
            low = "likelihood(" + low + ", " + share + ")";
        }
        pieces.push_back("(" + low + " and " + high + " and " + like + ")");
    }
    return pieces.size() == 1 ? pieces.front() : "(" + JoinTexts(pieces, " or ") + ")";
}

std::string SearchTermTextBox::GetFieldDisplay(std::size_t i) const
{
    std::string piece = FieldCaptionAt(i) + " ";
    switch (matchType_) {
    case Equals: piece += "= "; break;
    case StartsWith: piece += GetUiText(search::kTagStartsWith); break;
    case Contains: piece += GetUiText(search::kTagContains); break;
    default: break;
    }
    return piece + " \"" + value_ + "\"";
}

bool SearchTermTextBox::UpdateControl()
{
    if (!TextBox())
        return true;
    TextBox()->SetText(search::FirstCharacters(value_, kValueCharacters));
    return BuildSQL();
}

void SearchTermTextBox::Clear()
{
    value_.clear();
    UpdateControl();
}

bool SearchTermTextBox::SaveValues(search::StcWriter& writer)
{
    writer.WriteValue(search::FirstCharacters(value_, kValueCharacters));
    return true;
}

bool SearchTermTextBox::LoadValues(search::StcReader& reader)
{
    value_ = search::FirstCharacters(reader.Next(), kValueCharacters);
    return UpdateControl();
}

SearchTermDateTextBox::SearchTermDateTextBox(TextControl* control, std::string name, std::string fieldCaption,
                                             std::string field)
    : SearchTermTextBox(control, std::move(name), std::move(fieldCaption), std::move(field))
{
    matchType_ = Equal;
    BuildSQL();
}

bool SearchTermDateTextBox::SetMatchType(int matchType)
{
    if (matchType < Equal || matchType > Before)
        return false;
    matchType_ = matchType;
    return true;
}

std::string SearchTermDateTextBox::DateLiteral(const std::string& value)
{
    // Cut by characters, so a stray multi-byte character is never split.
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < value.size();) {
        const std::size_t n = search::CharacterLength(value, i);
        chars.push_back(value.substr(i, n));
        i += n;
    }
    auto part = [&](std::size_t from, std::size_t count) {
        std::string out;
        for (std::size_t k = from; k < chars.size() && k < from + count; ++k)
            out += chars[k];
        return out;
    };
    return part(4, 4) + "-" + part(2, 2) + "-" + part(0, 2);
}

bool SearchTermDateTextBox::IsCalendarDate(const std::string& value)
{
    return win::entryDateFromDigits(value).has_value();
}

bool SearchTermDateTextBox::BuildSQL()
{
    SearchTermTextBox::BuildSQL();
    if (HoldsRefusedDate()) {
        SetSQL({});
        SetDisplayText({});
    }
    return true;
}

namespace {

const char* comparisonOf(int matchType)
{
    switch (matchType) {
    case SearchTermDateTextBox::Equal: return " = '";
    case SearchTermDateTextBox::OnOrAfter: return " >= '";
    case SearchTermDateTextBox::After: return " > '";
    case SearchTermDateTextBox::OnOrBefore: return " <= '";
    case SearchTermDateTextBox::Before: return " < '";
    default: return nullptr;
    }
}

}  // namespace

std::string SearchTermDateTextBox::GetFieldSQL(std::size_t i) const
{
    const std::optional<win::EntryDate> day = calendarDay_ ? win::entryDateFromDigits(GetValue()) : std::nullopt;
    if (day && matchType_ == OnOrBefore)
        return FieldAt(i) + " <= '" + win::lastInstantText(*day) + "'";
    if (day && matchType_ == OnOrAfter)
        return FieldAt(i) + " >= '" + win::firstInstantText(*day) + "'";
    const char* comparison = comparisonOf(matchType_);
    if (!comparison)
        return {};
    return FieldAt(i) + comparison + search::EscapeSqlValue(DateLiteral(GetValue())) + " " +
           search::EscapeSqlValue(time_) + "'";
}

std::string SearchTermDateTextBox::GetFieldDisplay(std::size_t i) const
{
    // The date as the wording's language writes it ("31.12.2026"); the condition keeps the
    // stored form.
    const SearchTermCollection* collection = GetCollection();
    const std::string date = win::displayDate(DateLiteral(GetValue()), collection ? collection->GetWordingLanguage() : 9);
    if (WholeDayBound())
        return FieldCaptionAt(i) + " <= '" + date + "'";
    const char* comparison = comparisonOf(matchType_);
    if (!comparison)
        return {};
    return FieldCaptionAt(i) + comparison + date + " " + time_ + "'";
}
