// What the menu's screens show and where: the main menu's items, the
// Settings labels, and the lines of Info and Credits. The menu draws from
// these tables, and the tests read the screens by them.
#pragma once

#include <array>

constexpr int MAIN_ITEMS = 5;
constexpr int SETTINGS_ITEMS = 6;
constexpr int LINE_SPACING = 21;  // Info and Credits: line n at x 0, y LINE_SPACING * n
constexpr int LINE_COUNT = 11;

// A main menu item: its text, drawn with its top left at (x, y).
struct MenuItem {
    const char* text;
    int x;
    int y;
};

constexpr std::array<MenuItem, MAIN_ITEMS> MAIN_MENU = {{
    {"Play", 140, 30}, {"Settings", 125, 50}, {"Info", 140, 70}, {"Credits", 130, 90}, {"Quit", 140, 110},
}};

constexpr std::array<const char*, SETTINGS_ITEMS> SETTINGS_LABELS = {
    "Wall 1 R", "Wall 1 G", "Wall 1 B", "Wall 2 R", "Wall 2 G", "Wall 2 B",
};
constexpr int SETTINGS_LABEL_X = 110;
constexpr int SETTINGS_VALUE_X = 190;
constexpr int SETTINGS_FIRST_Y = 30;  // item n (from 1) at y SETTINGS_FIRST_Y + SETTINGS_SPACING * (n - 1)
constexpr int SETTINGS_SPACING = 20;

constexpr std::array<const char*, LINE_COUNT> INFO_LINES = {
    "Quorvel! 3D is a 3D maze solving",
    "game, featuring over 25 sepperate ",
    "levels andthe ability to create ",
    "your own! ",
    "-----------Instructions---------",
    "Joystick-Move  X-Run",
    "B-Show/Hide Compass",
    "R-Save Position A-Show/Hide Stats",
    "L-Jump to saved position",
    "Select-Start new maze",
    "Start- Quit to menu",
};

constexpr std::array<const char*, LINE_COUNT> CREDITS_LINES = {
    "Lead Programmer       - Tovek",
    "Other Programmes     - Brunhalt",
    "Graphics                     - Tovek",
    "Level Design               - Tovek",
    "                                  - Ulvo",
    "Base 3D                     - Brunhalt",
    "Idea                           - Tovek",
    "Special Thanks",
    "Brunhalt",
    "Pesket",
    "    Thanks for playing!",
};
