#include "cli_options.h"

#include <charconv>

namespace halvorin::cli {
namespace {

unsigned ParseJobs(const std::string& text) {
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs == 0 || jobs > 256)
        throw UsageError("--jobs takes a whole number from 1 to 256, not \"" + text + "\"");
    return jobs;
}

// --stretch alone keeps its old meaning, the min/max stretch.
StretchMode ParseStretchMode(const std::string& text) {
    if (text == "minmax") return StretchMode::MinMax;
    if (text == "percentile") return StretchMode::Percentile;
    throw UsageError("--stretch takes minmax or percentile, not \"" + text + "\"");
}

} // namespace

std::string UsageText() {
    return "usage: halvorin-cli COMMAND FOLDER [--png] [--jpg] [--gif] [--png16]\n"
           "                    [--stretch[=minmax|percentile]] [--delete-raw] [--jobs N] "
           "[--quiet]\n"
           "       halvorin-cli --list | --help | --version\n"
           "\n"
           "Converts every matching raw file below FOLDER into a picture beside it.\n"
           "COMMAND auto takes each file for the product its content shows.\n"
           "With no format flag, PNG alone. Existing pictures are never overwritten.\n"
           "  --png, --jpg, --gif  picture formats (one new picture per file and run: JPG, GIF, "
           "PNG)\n"
           "  --png16              16-bit products (Cassini and Voyager HALF, Pathfinder, Giotto,\n"
           "                       MESSENGER, 16-bit DTM) as 16-bit grey PNGs holding their\n"
           "                       samples (signed + 32768, floats over 0..65535); JPG, GIF and\n"
           "                       8-bit products unchanged (implies --png)\n"
           "  --stretch            stretch each picture's brightness to the full range\n"
           "                       (same as --stretch=minmax: darkest sample black, brightest "
           "white)\n"
           "  --stretch=percentile stretch from the 0.5 % to the 99.5 % point of the histogram,\n"
           "                       fill values left out: hot pixels no longer darken the picture;\n"
           "                       also sets the 16-bit products' greys\n"
           "  --delete-raw         delete a raw file once its complete picture is on disk\n"
           "  --jobs N             files converted at once (default: one per core)\n"
           "  --quiet              no progress line and no summary\n"
           "  --list               the commands with their menu captions\n"
           "Exit status: 0 all files converted, 1 some failed, were incomplete or the run was\n"
           "cancelled, 2 bad arguments or folder. Ctrl+C stops after the files in hand; a\n"
           "second Ctrl+C stops at once.\n";
}

CliOptions ParseArguments(const std::vector<std::string>& args) {
    CliOptions options;
    bool anyFormat = false;
    std::vector<std::string> positional;
    options.run.png = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded)
            positional.push_back(arg);
        else if (arg == "--")
            optionsEnded = true;
        else if (arg == "--list")
            options.action = Action::List;
        else if (arg == "--help" || arg == "-h")
            options.action = Action::Help;
        else if (arg == "--version")
            options.action = Action::Version;
        else if (arg == "--png")
            anyFormat = options.run.png = true;
        else if (arg == "--jpg")
            anyFormat = options.run.jpg = true;
        else if (arg == "--gif")
            anyFormat = options.run.gif = true;
        else if (arg == "--stretch") {
            options.run.stretch = true;
            options.run.stretchMode = StretchMode::MinMax; // the last one given holds
        } else if (arg.rfind("--stretch=", 0) == 0) {
            options.run.stretchMode = ParseStretchMode(arg.substr(10));
            options.run.stretch = true;
        } else if (arg == "--png16")
            anyFormat = options.run.png = options.run.png16 = true; // asks for PNGs
        else if (arg == "--delete-raw")
            options.run.deleteRaw = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--jobs") {
            if (++i == args.size()) throw UsageError("--jobs needs a number");
            options.jobs = ParseJobs(args[i]);
        } else if (arg.rfind("--jobs=", 0) == 0)
            options.jobs = ParseJobs(arg.substr(7));
        else if (arg.size() > 1 && arg[0] == '-')
            throw UsageError("unknown option " + arg);
        else
            positional.push_back(arg);
    }
    if (!anyFormat) options.run.png = true;
    if (options.action != Action::Convert) return options;
    if (positional.size() != 2) throw UsageError("expected COMMAND and FOLDER");
    options.command = positional[0];
    options.folder = positional[1];
    return options;
}

} // namespace halvorin::cli
