#include "c/tests/helper.h"
#include <sqlite3.h>
#include <QtWidgets/QWidget>
