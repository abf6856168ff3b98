#include "stored_options.h"

#include "ini_file.h"

namespace halvorin {
namespace {

const QString kSection = QStringLiteral("Einstellungen");

// In the order the file has always been read and written.
struct Flag {
    const char* key;
    bool RunOptions::*member;
};
constexpr Flag kFlags[] = {
    {"PNG", &RunOptions::png},
    {"JPG", &RunOptions::jpg},
    {"GIF", &RunOptions::gif},
    {"Rohdaten", &RunOptions::deleteRaw},
    {"Helligkeit", &RunOptions::stretch},
    // Added later: files written before them lack the keys and keep the defaults.
    {"PNG16", &RunOptions::png16},
};
// The stretch mode as a flag: 1 percentile, 0 min/max.
const QString kPercentile = QStringLiteral("Perzentil");
const QString kLastdir = QStringLiteral("Lastdir");
const QString kOutputFolder = QStringLiteral("Ausgabeordner");

} // namespace

StoredOptions ReadStoredOptions(const IniFile& ini, const StoredOptions& defaults) {
    StoredOptions options = defaults;
    for (const Flag& flag : kFlags) {
        const bool fallback = defaults.run.*flag.member;
        options.run.*flag.member =
            ini.readInteger(kSection, QLatin1String(flag.key), fallback) != 0;
    }
    const bool percentile = defaults.run.stretchMode == StretchMode::Percentile;
    options.run.stretchMode = ini.readInteger(kSection, kPercentile, percentile) != 0
                                  ? StretchMode::Percentile
                                  : StretchMode::MinMax;
    options.lastdir = ini.readString(kSection, kLastdir, defaults.lastdir);
    options.outputFolder = ini.readString(kSection, kOutputFolder, defaults.outputFolder);
    return options;
}

void WriteStoredOptions(IniFile& ini, const StoredOptions& options) {
    for (const Flag& flag : kFlags)
        ini.writeString(kSection, QLatin1String(flag.key),
                        options.run.*flag.member ? QStringLiteral("1") : QStringLiteral("0"));
    ini.writeString(kSection, kPercentile,
                    options.run.stretchMode == StretchMode::Percentile ? QStringLiteral("1")
                                                                       : QStringLiteral("0"));
    ini.writeString(kSection, kLastdir, options.lastdir);
    // Written once set, so that a file of a user who never chose one stays as it was.
    if (!options.outputFolder.isEmpty() || ini.value(kSection, kOutputFolder))
        ini.writeString(kSection, kOutputFolder, options.outputFolder);
}

} // namespace halvorin
