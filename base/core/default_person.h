// The default person of an address: the person a record names with person 0.
#pragma once

class WTransaction;

// The id of the address's default person (DEFAULTPERSON = 1); 0 when the address has none or
// it cannot be read.
int DefaultPersonId(WTransaction& connection, int addressId);
