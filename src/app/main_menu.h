#pragma once

#include "command.h"

#include <optional>
#include <vector>

namespace halvorin {

// One item of the main menu that runs a slot of the window: its design name, caption with
// & accelerator, shortcut, and the slot's name.
struct MenuItemEntry {
    const char* name;
    const char* caption;
    const char* shortcut; // "" for none
    const char* handler;
    bool checkable = false;
    bool checked = false;
};

// A menu of the bar. The conversion items are not listed here: every command of the
// command table whose target is `products` comes first, in table order, captioned by the
// table, so that a product added to the table appears in the window with no edit here.
struct MenuEntry {
    const char* name;
    const char* caption;
    std::optional<Target> products;
    std::vector<MenuItemEntry> items;
};

// The menu bar, in display order.
const std::vector<MenuEntry>& MainMenuTable();

// The commands of the table a menu opens with, in table order.
std::vector<const Command*> ProductsOf(const MenuEntry& menu);

} // namespace halvorin
