#pragma once

// Completion as a user gets it: an interactive bash on a pseudo-terminal, with
// bash-completion loaded, reads a typed line and a Tab. bash itself splits the line into
// words (at "=" too), so a completion is tested against the words it really receives.
#include <filesystem>
#include <string>
#include <vector>

namespace halvorin::test {

struct BashSession {
    std::filesystem::path completion; // the completion file to load after bash-completion
    std::filesystem::path folder;     // where the line is typed
    std::string path;                 // PATH for the shell
};

// What the completion function for the line's command offered (its COMPREPLY) when Tab
// was pressed at the line's end. Fails the test on a shell that does not answer.
std::vector<std::string> CompleteTypedLine(const BashSession& session, const std::string& line);

// Whether bash-completion is installed, which the completion needs.
bool HaveBashCompletion();

} // namespace halvorin::test
