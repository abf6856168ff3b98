#include "run_script.h"

#include "names.h"
#include "shell_quote.h"

namespace halvorin {

void RunScript::begin(const std::filesystem::path& programFolder) {
    header_ = "#!/bin/sh\n";
    // pcdcomp is the one beside the program and no other: a PATH lookup would take one
    // from elsewhere when ours is missing, or, through an empty or "." entry, one lying in
    // the data folder the script has just entered. A function outranks any PATH lookup,
    // and PATH stays as it is for the shell's own tools.
    header_ += "pcdcomp() { " + ShellQuote((programFolder / "pcdcomp").string()) + " \"$@\"; }\n";
}

void RunScript::add(const std::filesystem::path& input) {
    const std::string name = input.filename().string();
    const std::string output = ReplaceExtension(input.filename(), ".xxx").string();
    // A folder that vanished must not leave pcdcomp running in the previous one, where a
    // file of the same name would be decompressed in its place: the file counts as failed.
    body_ += "cd -- " + ShellQuote(input.parent_path().string()) + " &&\n";
    body_ +=
        "pcdcomp " + ShellQuote(name) + " " + ShellQuote(output) + " 4 || failed=$((failed + 1))\n";
    ++files_;
}

std::string RunScript::text() const {
    if (header_.empty()) return {};
    std::string text = header_;
    text += "failed=0\n";
    text += "total=" + std::to_string(files_) + "\n";
    // The status goes beside the script, written whole and renamed, so whoever waits for it
    // never reads half a line. A closed terminal or a kill still leaves it.
    text += "here=$(cd -- \"$(dirname -- \"$0\")\" && pwd) || exit 1\n";
    text += "trap 'exit 129' HUP\ntrap 'exit 130' INT\ntrap 'exit 143' TERM\n";
    text += "trap 'code=$?; printf \"%s %s %s\\n\" \"$failed\" \"$total\" \"$code\" > \"$here/";
    text += std::string(kRunStatusName) + ".part\" && mv -f \"$here/" + kRunStatusName +
            ".part\" \"$here/" + kRunStatusName + "\"; exit $code' EXIT\n";
    text += body_;
    text += "[ \"$failed\" -eq 0 ]\n";
    return text;
}

} // namespace halvorin
