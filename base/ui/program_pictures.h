// Pictures the forms show, kept as files below the program directory.
#pragma once

#include "platform/win/paths.h"

#include <string>

// The product logo of the splash window and the About box. A missing file shows no picture.
inline std::string LogoBitmapPath()
{
    return win::programDirectory() + "images/logo.png";
}

// The picture of a button, by its name ("search_extended"). A missing file shows no picture;
// the form then gives the button a stand-in of the desktop style.
inline std::string ButtonPicturePath(const std::string& name)
{
    return win::programDirectory() + "images/" + name + ".png";
}
