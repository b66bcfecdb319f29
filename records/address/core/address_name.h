// How a message names an address the user no longer sees: its company name, else the name of
// its main contact, with its customer number in brackets when it has one.
#pragma once

#include <string>

class WTransaction;

namespace addresscore {

// "Beta (K-200)", "Anna Ant", "(K-300)"; the address id as a number when the address
// has neither name nor customer number or cannot be read.
std::string AddressName(WTransaction& transaction, int addressId);

// The text of an edit of that address refused while another record is brought up: the
// template's first insert (%1!s!) is the address's name.
std::string RefusedEditText(const std::string& textTemplate, WTransaction* transaction, int addressId);

}  // namespace addresscore
