// Pictures the forms show, kept as files below the program directory.
#pragma once

#include "platform/win/paths.h"

#include <string>

// The product logo of the splash window and the About box. A missing file shows no picture.
inline std::string LogoBitmapPath()
{
    return win::programDirectory() + "images/logo.png";
}
