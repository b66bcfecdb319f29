#include "d.h"
#include <QPlainTextEdit>
