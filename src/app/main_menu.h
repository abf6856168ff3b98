#pragma once

#include <vector>

namespace halvorin {

// One item of the main menu: its design name, caption with & accelerator, shortcut, and the
// handler that runs it. Conversion items name the handler of their command in the command
// table; the window wires them by that name.
struct MenuItemEntry {
    const char* name;
    const char* caption;
    const char* shortcut; // "" for none
    const char* handler;
    bool checkable = false;
    bool checked = false;
};

struct MenuEntry {
    const char* name;
    const char* caption;
    std::vector<MenuItemEntry> items;
};

// The menu bar, in display order.
const std::vector<MenuEntry>& MainMenuTable();

} // namespace halvorin
