/*
 * Turns the argument list into CliOptions and holds the usage text. SplitShortOptions first takes
 * bundled short options apart, so that the one loop in ParseArguments sees each option as an
 * argument of its own. That loop fills in the options, steps over the values they take and
 * collects everything else as positionals. Only after it are the default format, the number of
 * positionals and the split into command and inputs settled, since these depend on options that
 * may come anywhere. Bad input leaves by UsageError, with the offending option or text in the
 * message where there is one.
 */
#include "cli_options.h"

#include <charconv>

namespace halvorin::cli {
namespace {

unsigned ParseJobs(const std::string& text) {
    unsigned jobs = 0;
    // from_chars takes no leading space or sign and reports a number too large for unsigned as an
    // error. It stops at the first character that is no digit, so the comparison with the end is
    // what refuses "4x". Zero is refused because jobs == 0 in CliOptions stands for one per core.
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

// --band N (one band, grey) or --bands R,G,B (three, colour), counted from 1.
std::vector<int> ParseBands(const std::string& option, const std::string& text, std::size_t count) {
    // Bands are stored counted from 0: "3,2,1" with a count of 3 gives {2, 1, 0}. Each break below
    // leads to the one throw at the end.
    std::vector<int> bands;
    const char* p = text.data();
    const char* end = p + text.size();
    // p equals end for an empty text and after a trailing comma, as in "1,2,". from_chars then
    // finds no digits and the loop breaks to the error.
    while (p <= end) {
        int band = 0;
        const auto [next, error] = std::from_chars(p, end, band);
        if (error != std::errc() || band < 1 || band > 100000) break;
        bands.push_back(band - 1);
        // The count is checked only once the text is used up, so both "1,2" and "1,2,3,4" are
        // refused for --bands.
        if (next == end) {
            if (bands.size() == count) return bands;
            break;
        }
        // next is short of end here, so it can be read.
        if (*next != ',') break;
        p = next + 1;
    }
    throw UsageError(option + " takes " + (count == 1 ? "a band number" : "three band numbers") +
                     " counted from 1" + (count == 1 ? "" : " (R,G,B)") + ", not \"" + text + "\"");
}

// Short options may be bundled as getopt allows: "-qv", "-nvj2", "-j 2".
std::vector<std::string> SplitShortOptions(const std::vector<std::string>& args) {
    std::vector<std::string> split;
    bool ended = false;
    for (const std::string& arg : args) {
        // Passed on whole: long options, plain words, single short options such as "-n", a lone
        // "-" (so "--files-from -" keeps its value), and everything after "--", where "-abc" may
        // be a file name.
        if (ended || arg.size() < 3 || arg[0] != '-' || arg[1] == '-') {
            ended = ended || arg == "--";
            split.push_back(arg);
            continue;
        }
        for (std::size_t i = 1; i < arg.size(); ++i) {
            // j takes a value, so the rest of the argument belongs to it and the bundle ends:
            // "-nvj2" becomes "-n", "-v", "-j", "2". With nothing left after the j, the next
            // argument follows "-j" in the result and serves as its value.
            if (arg[i] == 'j') {
                split.push_back("-j");
                if (i + 1 < arg.size()) split.push_back(arg.substr(i + 1));
                break;
            }
            // Letters are not checked here; ParseArguments refuses the unknown ones.
            split.push_back(std::string("-") + arg[i]);
        }
    }
    return split;
}

// The value of an option that takes one, as "--name VALUE" or "--name=VALUE";
// nothing when args[i] is another option.
std::optional<std::string> Value(const std::vector<std::string>& args, std::size_t& i,
                                 const std::string& name) {
    const std::string& arg = args[i];
    // The equals sign is part of the comparison, so a longer option that merely starts with name
    // does not match. "--shard=" gives an empty string, not nullopt: the option was given, and
    // NonEmpty then refuses it.
    if (arg.rfind(name + '=', 0) == 0) return arg.substr(name.size() + 1);
    if (arg != name) return std::nullopt;
    // Moves the caller's loop index onto the value, so that the loop's own step goes past it. The
    // value is taken as it stands, even with a leading dash. When the option does not match, i is
    // left alone, and the next Value call in the chain can test the same argument.
    if (++i == args.size()) throw UsageError(name + " needs a value");
    return args[i];
}

std::string NonEmpty(const std::string& value, const std::string& name) {
    // An empty output folder or shard could not be told from one that was never given, as both
    // fields start out empty.
    if (value.empty()) throw UsageError(name + " needs a value");
    return value;
}

} // namespace

// Kept by hand, apart from ParseArguments: an option added, renamed or given another range there
// has to be changed here too.
std::string UsageText() {
    return "usage: halvorin-cli COMMAND PATH... [--png] [--jpg] [--gif] [--png16]\n"
           "                    [--stretch[=minmax|percentile]] [--delete-raw] [--jobs N]\n"
           "                    [--band N | --bands R,G,B] [--quiet] [--verbose] [--dry-run]\n"
           "                    [--json] [--output-dir DIR] [--shard K/N|auto|auto/N]\n"
           "       halvorin-cli COMMAND [FOLDER] --files-from FILE [-0] [options as above]\n"
           "       halvorin-cli --list | --help | --version\n"
           "\n"
           "Converts every matching raw file below each folder PATH, and each file PATH\n"
           "itself, into a picture beside it. COMMAND auto takes each file for the product\n"
           "its content shows. With no format flag, PNG alone. Existing pictures are never\n"
           "overwritten.\n"
           "  --png, --jpg, --gif  picture formats. A run writes one new picture per file, the\n"
           "                       first of JPG, GIF, PNG that is on and missing: with two\n"
           "                       formats on, run twice to get both\n"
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
           "  --band N             generic: the picture of a cube's band N (from 1), grey\n"
           "  --bands R,G,B        generic: a colour picture of the three bands R, G, B\n"
           "                       (default: the bands a product declares as colour, else 1)\n"
           "  --delete-raw         delete a raw file once a complete picture of it is on disk\n"
           "                       for every format switched on (so with two formats, after\n"
           "                       the second run)\n"
           "  -j, --jobs N         files converted at once (default: one per core)\n"
           "  -q, --quiet          no progress line and no summary\n"
           "  -v, --verbose        name each file and what became of it\n"
           "  -n, --dry-run        list what would be converted and as which product;\n"
           "                       convert, write and delete nothing\n"
           "  --output-dir DIR     pictures and side files below DIR, in the folders the\n"
           "                       inputs have below the folder converted (the folder named,\n"
           "                       or the one holding all PATHs); the inputs are only read\n"
           "  --files-from FILE    convert exactly the files listed in FILE (- for stdin),\n"
           "                       one a line, no folder searched; relative names are taken\n"
           "                       in FOLDER (default: the current folder)\n"
           "  -0, --null           the list is NUL-separated (find -print0): any file name\n"
           "  --shard K/N          convert only shard K (0 to N-1) of N: the files split by\n"
           "                       their path below the folder converted, the same on every\n"
           "                       machine; auto takes K and N from a Slurm job array, auto/N\n"
           "                       K from a Kubernetes Indexed Job (JOB_COMPLETION_INDEX)\n"
           "  --json               one JSON object a line on stdout for each event (see the\n"
           "                       man page) instead of the listing and the summary line\n"
           "  --list               the commands with their menu captions\n"
           "Exit status: 0 every file converted or already done; 1 some files could not be\n"
           "converted (failed, or not of the command's product); 2 bad arguments or a path\n"
           "that cannot be read; 3 no failure, but some pictures are incomplete (the files\n"
           "named on stderr, also those of earlier runs); 4 cancelled. Ctrl+C stops after the\n"
           "files in hand; a second Ctrl+C stops at once.\n";
}

CliOptions ParseArguments(const std::vector<std::string>& given) {
    const std::vector<std::string> args = SplitShortOptions(given);
    CliOptions options;
    bool anyFormat = false;
    std::vector<std::string> positional;
    // PNG is switched off first, so that "--jpg" alone asks for no PNG. After the loop it comes
    // back on if no format flag was seen.
    options.run.png = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The order of the tests matters: once "--" was seen, even "--help" is a positional, and
        // the test for unknown options must stay behind all known ones. A lone "-" is too short
        // for that test and counts as a positional.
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
            // The mode is parsed before stretch is set; 10 is the length of "--stretch=".
            options.run.stretchMode = ParseStretchMode(arg.substr(10));
            options.run.stretch = true;
        } else if (arg == "--png16")
            anyFormat = options.run.png = options.run.png16 = true; // asks for PNGs
        else if (arg == "--band" || arg == "--bands") {
            // Steps onto the value, so the loop does not take it for an argument of its own.
            if (++i == args.size()) throw UsageError(arg + " needs band numbers");
            // Both options fill the same list, so the last one given replaces the other: "--bands
            // 3,2,1 --band 4" leaves {3}.
            options.run.bands = ParseBands(arg, args[i], arg == "--band" ? 1 : 3);
        } else if (arg.rfind("--band=", 0) == 0)
            options.run.bands = ParseBands("--band", arg.substr(7), 1);
        else if (arg.rfind("--bands=", 0) == 0)
            options.run.bands = ParseBands("--bands", arg.substr(8), 3);
        else if (arg == "--delete-raw")
            options.run.deleteRaw = true;
        else if (arg == "--quiet" || arg == "-q")
            options.quiet = true;
        else if (arg == "--verbose" || arg == "-v")
            options.verbose = true;
        else if (arg == "--dry-run" || arg == "-n")
            options.dryRun = true;
        else if (arg == "-0" || arg == "--null")
            options.nulSeparated = true;
        else if (arg == "--json")
            options.json = true;
        else if (const auto dir = Value(args, i, "--output-dir"))
            options.outputDir = NonEmpty(*dir, "--output-dir");
        else if (const auto list = Value(args, i, "--files-from"))
            options.filesFrom = NonEmpty(*list, "--files-from");
        else if (const auto shard = Value(args, i, "--shard"))
            options.shard = NonEmpty(*shard, "--shard");
        else if (arg == "--jobs" || arg == "-j") {
            // SplitShortOptions has already parted "-j2" into "-j" and "2", so the number is the
            // next argument in either spelling.
            if (++i == args.size()) throw UsageError(arg + " needs a number");
            options.jobs = ParseJobs(args[i]);
        } else if (arg.rfind("--jobs=", 0) == 0)
            options.jobs = ParseJobs(arg.substr(7));
        else if (arg.size() > 1 && arg[0] == '-')
            throw UsageError("unknown option " + arg);
        else
            positional.push_back(arg);
    }
    if (!anyFormat) options.run.png = true;
    // Help, list and version need no COMMAND or PATH, so they return before the positionals are
    // counted. The loop has run to its end by then: an unknown option beside --help still throws,
    // and of several such actions the last one holds.
    if (options.action != Action::Convert) return options;
    if (options.filesFrom) {
        // The one PATH, if any, is the start folder the listed names are relative to.
        if (positional.empty() || positional.size() > 2)
            throw UsageError("with --files-from, expected COMMAND and at most one folder");
    } else if (positional.size() < 2) {
        // Without a list there is no default folder: a COMMAND alone is refused rather than run on
        // the current folder.
        throw UsageError("expected COMMAND and at least one PATH");
    }
    // Both branches above refuse an empty list, so the first positional exists. inputs stays empty
    // only when --files-from came without a folder, which GatherInputs takes as the current
    // folder.
    options.command = positional[0];
    options.inputs.assign(positional.begin() + 1, positional.end());
    return options;
}

} // namespace halvorin::cli
