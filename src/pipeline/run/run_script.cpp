#include "run_script.h"

#include "names.h"
#include "shell_quote.h"

namespace halvorin {

void RunScript::begin(const std::filesystem::path& programFolder) {
    text_ += "#!/bin/sh\n";
    // In front, so a different program of the same name elsewhere on PATH is not taken.
    text_ += "PATH=" + ShellQuote(programFolder.string()) + ":\"$PATH\"; export PATH\n";
}

void RunScript::add(const std::filesystem::path& input) {
    const std::string name = input.filename().string();
    const std::string output = ReplaceExtension(input.filename(), ".xxx").string();
    // A folder that vanished must not leave pcdcomp running in the previous one, where a
    // file of the same name would be decompressed in its place.
    text_ += "cd -- " + ShellQuote(input.parent_path().string()) + " || exit 1\n";
    text_ += "pcdcomp " + ShellQuote(name) + " " + ShellQuote(output) + " 4\n";
}

} // namespace halvorin
