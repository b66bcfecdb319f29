#include "c/c.h"
#include "a/a.h"
#include <sqlite3.h>
