/*
 * Checks the command line and turns it into an Arguments value, without touching the disk. Help
 * and version requests win over everything else; otherwise exactly three arguments must stand in
 * order, the last being 4. A refusal comes back as a value with its reason in problem, not as an
 * exception, and the usage text is kept here for the caller to print.
 */
#include "arguments.h"

namespace halvorin::pcdcomp {

namespace {

Arguments Invalid(std::string problem) {
    Arguments arguments;
    // The action is left at its default, Invalid.
    arguments.problem = std::move(problem);
    return arguments;
}

} // namespace

Arguments ParseArguments(std::span<const std::string_view> args) {
    // Looked for in every position before the count is checked, so "a.imq --help" shows the help
    // instead of complaining about two arguments.
    for (std::string_view arg : args) {
        if (arg == "--help" || arg == "-h") return {Arguments::Action::Help, {}, {}, {}};
        if (arg == "--version") return {Arguments::Action::Version, {}, {}, {}};
    }
    // This must come before the checks below, which index args[0] to args[2].
    if (args.size() != 3) return Invalid("expected three arguments: INPUT OUTPUT 4");
    if (args[0].empty() || args[1].empty()) return Invalid("a file name is empty");
    // The mode is the archive decompressor's menu choice; raw pixels (4) is the one we need.
    if (args[2] != "4")
        return Invalid("output mode '" + std::string(args[2]) +
                       "' is not supported; the only mode is 4 (raw pixels)");
    return {Arguments::Action::Decompress, args[0], args[1], {}};
}

std::string_view UsageText() {
    return "Usage: pcdcomp INPUT OUTPUT 4\n"
           "\n"
           "Decompresses a compressed Voyager or Viking Orbiter image (.imq) into OUTPUT:\n"
           "8-bit pixels without header or label, line after line from the top, 800 bytes a\n"
           "line for Voyager and 1204 for Viking Orbiter. 4 is the output mode (raw pixels),\n"
           "the only one there is. A line the file is cut off in is left out. OUTPUT\n"
           "appears only once it is complete. When OUTPUT is\n"
           "INPUT's own .xxx, the label side file the first pass wrote beside INPUT (.lbl)\n"
           "gets a record of what was decompressed, for the second pass.\n"
           "\n"
           "  --help     show this text\n"
           "  --version  show the version\n"
           "\n"
           "Exit status: 0 done; 1 the input could not be read or decoded, was cut off or\n"
           "does not sum to its label's CHECKSUM, or a file could not be written; 2 bad\n"
           "arguments.\n";
}

} // namespace halvorin::pcdcomp
