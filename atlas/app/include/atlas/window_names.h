// The names of the floating windows the program itself works on, as the layout file names them.
// Window names are matched without regard to case, so each is written once, upper-cased, as the
// frame's window map keeps it.
#pragma once

inline constexpr char kPaletteWindow[] = "PALETTE";         // the globe control page
inline constexpr char kLocatorWindow[] = "LOCATOR";         // the gazetteer locator
inline constexpr char kUserLocatorWindow[] = "USERLOCATOR"; // the user labels' locator
inline constexpr char kMeasureToolWindow[] = "MEASURETOOL"; // the measure tool's page
inline constexpr char kInfoWindow[] = "INFO";               // label information pages
inline constexpr char kMoreInfoWindow[] = "MOREINFO";       // the longer label pages
inline constexpr char kAboutWindow[] = "ABOUT";             // Help > About
