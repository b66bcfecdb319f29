// The fixed place of every property tag of an entry in a vCard, both ways: an entry read from
// a card, and an entry written into a card in place, so that what the mapping does not cover
// (other properties, parameters, further phones or mail addresses) stays as it was.
#pragma once

#include "wabsync/vcard/entry.h"
#include "wabsync/vcard/vcard.h"

#include <string>
#include <string_view>

namespace wabsync {

// The entry a card holds. Its id is the card's UID, or `fallbackId` when it has none.
Entry entryFromCard(const vcard::Card& card, std::string_view fallbackId);

// Writes the entry's id, kind, texts and members into the card (a new card gets VERSION 4.0).
// An empty text removes the value; read-only tags are not written. False with the reason for a
// birthday that is not a date "YYYY-MM-DD".
bool writeEntryToCard(const Entry& entry, vcard::Card& card, std::string* error = nullptr);

// The text of a new card made from the entry alone: the same bytes as writeCard gives for the
// card writeEntryToCard fills from nothing, written without that card. False with the reason
// for a birthday that is not a date "YYYY-MM-DD".
bool writeNewCardText(const Entry& entry, std::string& out, std::string* error = nullptr);

// True for "YYYY-MM-DD" with a month 1-12 and a day 1-31.
bool isValidBirthday(std::string_view text);

}  // namespace wabsync
