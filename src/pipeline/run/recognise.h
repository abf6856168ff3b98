#pragma once

#include "command.h"

#include <filesystem>
#include <string>
#include <vector>

namespace halvorin {

class RawData;

// The command among commands whose product the file is: of those with a recogniser whose
// masks match the file's name and whose name filter passes, the one that recognises the
// file's head most specifically (the earlier in the table on a tie); null when none
// does. A file no mask matches is never opened, and one that no longer exists is passed
// over. Throws IoError only when a candidate's file cannot be read.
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

// The masks of every command with a recogniser, each once, in table order.
std::vector<std::string> RecognisedMasks(const std::vector<Command>& commands);

} // namespace halvorin
