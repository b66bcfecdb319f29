// Kinds of database failures that callers tell their users about in words.
#pragma once

#include "platform/data/wdatavalue.h"

// The disk of the database file (or the database's size limit) is full.
bool IsDiskFull(const WDataError& error);

// What a database's native result code says went wrong, in the kinds a user is told about.
enum class DataFailureKind { Other, Full, Busy, ReadOnly, CannotOpen, Damaged, InputOutput, NoMemory };
DataFailureKind FailureKindOf(int nativeCode);
