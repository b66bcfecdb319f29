// Text boxes: WTextBox (single or multi-line, read-only, length limit, password characters)
// and WMaskedTextBox (an input mask; its text is the typed characters only).
#pragma once

#include "platform/forms/wcontrol.h"

#include <string>

class QEvent;
class QLineEdit;
class QPlainTextEdit;

class WTextBox : public WControl {
public:
    // Raises TextChanged (21), as every change of the text does.
    void SetText(const std::string& text) override;
    // Multi-line text comes back with "\r\n" between lines, as typed: the places where the box
    // wraps a long line are not in it, so a saved text never depends on the window's width.
    std::string GetText() const override;
    void SetTextLimit(int characters);  // 0: no limit of its own
    int GetTextLimit() const { return limit_; }
    void SetReadOnly(bool on);
    bool IsReadOnly() const;
    void SetPassword(bool on);
    void SelectAll();
    // Takes the focus with the whole text selected, so that what is typed next replaces a
    // refused entry (a wrong password) instead of adding to it.
    void SelectForNextTry();
    // Puts the caret after the last character and scrolls it into view: the end of a long text,
    // such as a path, shows.
    void ShowEnd();
    bool IsMultiLine() const;
    // A box that only shows a stored date or time ("2026-12-15 18:26:55"), which its page never
    // saves, shows it as the language writes it when the data binding fills it.
    void SetShowsStoredDates(bool on) { showsStoredDates_ = on; }
    bool ShowsStoredDates() const { return showsStoredDates_; }

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
    QWidget* mouseWidget() const override;
    QLineEdit* lineEdit() const;
    QPlainTextEdit* textEdit() const;

private:
    void enforceLimit();
    int limit_ = 0;
    bool showsStoredDates_ = false;
};

// A "/" in the mask shows as the date separator of the toolkit's language ("." in German) and
// follows a change of that language; the typed characters stay as they are. A date written whole
// and pasted into a date mask (by the keys, the middle button or a drop) goes in as the date it
// is, "2012-10-20" as 20.10.2012 (MaskPastedDate).
class WMaskedTextBox : public WTextBox {
public:
    void SetMask(const std::string& mask);
    const std::string& GetMask() const { return mask_; }
    // The mask as the box shows it now, its date separators written out ("##\.##\.####").
    std::string GetShownMask() const;
    // Shows the digits of `text` in the mask's places ("1205" and "12/05" both show 12/05).
    void SetText(const std::string& text) override;
    // The typed characters only, without literals and unfilled places ("1205").
    std::string GetText() const override;
    // The character of each place, an unfilled one as a blank ("1  5" for 1_:_5): what a box
    // whose parts have fixed places (a time, a month and year) is read by.
    std::string GetPlaces() const;
    // The text as shown, literals included, unfilled places as blanks ("12/05", "1 : 5").
    std::string GetShownText() const;

protected:
    bool widgetEvent(QWidget* target, QEvent* event) override;

private:
    void applyMask();
    // Takes a paste of a date written whole ("2012-10-20") as that date; false when the event
    // pastes nothing such, which then goes in as the mask takes it.
    bool pasteWholeDate(QEvent* event);
    std::string mask_;
};
