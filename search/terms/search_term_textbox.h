// Terms over text boxes: SearchTermTextBox compares one or more columns with the typed text
// (equals, starts with, contains; always through LIKE, so the user's "*" and "?" can become
// wildcards later), and SearchTermDateTextBox compares date-time columns with a typed date
// (DDMMYYYY) and a fixed time of day.
#pragma once

#include "search/terms/search_term_base.h"

#include <string>
#include <vector>

class SearchTermTextBox : public SearchTermBase {
public:
    enum MatchType { Equals = 0, StartsWith = 1, Contains = 2 };
    // Only this many characters of the typed text count, in the condition and the record.
    static constexpr std::size_t kValueCharacters = 120;
    // A pattern's literal start this long or longer adds the index range of its texts.
    static constexpr std::size_t kRangePrefixCharacters = 2;

    // An empty field adds no field; an empty field caption becomes the field itself.
    SearchTermTextBox(TextControl* control, std::string name, std::string fieldCaption, std::string field);

    bool AddField(std::string field, std::string caption);  // false for an empty field
    // Accepts Equals, StartsWith or Contains; false and no change for anything else.
    virtual bool SetMatchType(int matchType);
    int GetMatchType() const { return matchType_; }
    std::string GetValue() const { return value_; }
    void SetValue(std::string value) { value_ = std::move(value); }

    bool BuildSQL() override;
    bool UpdateControl() override;
    void Clear() override;

    // The condition and the wording of field i (an index outside the list gives an empty column
    // name or caption; the rest of the piece is built all the same).
    virtual std::string GetFieldSQL(std::size_t i) const;
    virtual std::string GetFieldDisplay(std::size_t i) const;

protected:
    bool SaveValues(search::StcWriter& writer) override;
    bool LoadValues(search::StcReader& reader) override;

    std::string FieldAt(std::size_t i) const;
    std::string FieldCaptionAt(std::size_t i) const;
    int matchType_ = StartsWith;

private:
    TextControl* TextBox() const { return static_cast<TextControl*>(GetControl()); }

    std::string value_;
    std::vector<std::string> fields_;
    std::vector<std::string> fieldCaptions_;
};

class SearchTermDateTextBox : public SearchTermTextBox {
public:
    enum DateMatchType { Equal = 3, OnOrAfter = 4, After = 5, OnOrBefore = 6, Before = 7 };

    SearchTermDateTextBox(TextControl* control, std::string name, std::string fieldCaption, std::string field);

    bool SetMatchType(int matchType) override;  // 3 to 7
    // "00:00" for a lower bound, "23:59" for an upper bound.
    void SetTime(std::string time) { time_ = std::move(time); }
    std::string GetTime() const { return time_; }
    // On: a value that is not a calendar date DDMMYYYY gives no condition, and a bound covers the
    // whole day as stored texts sort: an upper bound (OnOrBefore) "<= 'YYYY-MM-DD 23:59:59.999'",
    // so no entry of the last minute is lost and 31.12.9999 finds what it holds, a lower bound
    // (OnOrAfter) ">= 'YYYY-MM-DD'", so a date stored without a time is found on its day. Off (the default): the value is compared as typed with the time set.
    void SetCalendarDay(bool on) { calendarDay_ = on; }
    bool GetCalendarDay() const { return calendarDay_; }

    bool BuildSQL() override;
    std::string GetFieldSQL(std::size_t i) const override;
    std::string GetFieldDisplay(std::size_t i) const override;

    // The date literal YYYY-MM-DD of a DDMMYYYY value; a shorter value gives shorter parts.
    static std::string DateLiteral(const std::string& value);
    // Whether the value is a date a user may enter, exactly 8 digits DDMMYYYY
    // (win::entryDateFromDigits).
    static bool IsCalendarDate(const std::string& value);
    // True when the term's value, typed into a calendar-day box, is no date one may enter: such a
    // term gives no condition, and a search that holds it must not run.
    bool HoldsRefusedDate() const { return calendarDay_ && !GetValue().empty() && !IsCalendarDate(GetValue()); }
    // Whether the term bounds its dates from above (on or before, before).
    bool IsUpperBound() const { return matchType_ == OnOrBefore || matchType_ == Before; }
    // The caption of its (first) column, as the list of conditions names it ("Address created").
    std::string GetFieldCaption() const { return FieldCaptionAt(0); }

private:
    bool WholeDayBound() const { return calendarDay_ && matchType_ == OnOrBefore; }

    std::string time_ = "00:00";
    bool calendarDay_ = false;
};
