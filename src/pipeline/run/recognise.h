#pragma once

#include "command.h"

#include <filesystem>
#include <string>
#include <vector>

namespace halvorin {

class RawData;

// The command among commands whose product the file is: of its candidates (AutoCandidate),
// the one that recognises the file's head most specifically (on a tie, the one whose menu
// command lists the name, else the earlier in the table); null when none does. The head is read
// once, whatever the number of candidates; a file with no candidate is never opened, and one that
// no longer exists is passed over. Throws IoError only when a candidate's file cannot be read.
// Companions are looked up among files.
const Command* RecogniseProduct(const std::vector<Command>& commands,
                                const std::filesystem::path& input, RawData& head,
                                FileAccess& files = PlainDisk());
// The same, with how specifically the file showed itself to be that product.
Recognised RecogniseFile(const std::vector<Command>& commands, const std::filesystem::path& input,
                         RawData& head, FileAccess& files = PlainDisk());

// How specifically the file at path is command's product, from its head read into head;
// kNotThis for a command without a recogniser. Throws IoError when it cannot be read.
Specificity RecogniseAs(const Command& command, const std::filesystem::path& input, RawData& head,
                        FileAccess& files = PlainDisk());

// The masks "Alles erkennen" lists a command's files by: each of its masks with the name
// part made "*" and the extension kept ("?????.img" -> "*.img", "???????.bb?" -> "*.bb?").
// Archives name their files in many ways, and a file renamed is the same product: only the
// extension says which files are worth opening, and the content which product one is.
std::vector<std::string> AutoMasks(const Command& command);
// Whether "Alles erkennen" shows the file to command's recogniser: it has one, one of its
// AutoMasks matches the name, and its extension filter (where it has one) passes. The
// menu's name filter is not asked.
bool AutoCandidate(const Command& command, const std::filesystem::path& input);
// Whether any of commands is the file's AutoCandidate.
bool AnyAutoCandidate(const std::vector<Command>& commands, const std::filesystem::path& input);

// The AutoMasks of every command with a recogniser, each once, in table order.
std::vector<std::string> RecognisedMasks(const std::vector<Command>& commands);

} // namespace halvorin
