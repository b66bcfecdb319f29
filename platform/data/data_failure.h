// Kinds of database failures that callers tell their users about in words.
#pragma once

#include "platform/data/wdatavalue.h"

// The disk of the database file (or the database's size limit) is full.
bool IsDiskFull(const WDataError& error);
