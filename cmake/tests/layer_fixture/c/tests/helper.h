#pragma once
#include "b/b.h"
#include "a/a.h"
