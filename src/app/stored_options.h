#pragma once

#include "run.h"

#include <QString>

namespace halvorin {

class IniFile;

// The options of the settings menu and the last start folder, as the settings file keeps
// them in the section "Einstellungen": "PNG", "JPG", "GIF", "Rohdaten", "Helligkeit",
// "PNG16" (16-bit PNGs), "Perzentil" (the stretch mode, 1 for percentiles), "Lastdir",
// "Ausgabeordner" (where the pictures go; empty: beside the raw files).
struct StoredOptions {
    RunOptions run; // defaults: PNG on, everything else off
    QString lastdir;
    QString outputFolder{};
};

// Each missing or unreadable key keeps the value of defaults. Flags are integers (decimal, or
// hexadecimal with 0x or $), any non-zero value meaning on.
StoredOptions ReadStoredOptions(const IniFile& ini, const StoredOptions& defaults);
// Flags are written as "1" and "0".
void WriteStoredOptions(IniFile& ini, const StoredOptions& options);

} // namespace halvorin
