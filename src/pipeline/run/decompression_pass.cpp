// The script half of a decompression command: the window leaves the decompression to
// pcdcomp, run by this script in a terminal of its own.
#include "decompression_pass.h"

#include "errors.h"
#include "run_script.h"
#include "safe_write.h"

#include <string>

namespace halvorin {
namespace fs = std::filesystem;

fs::path WriteDecompressionScript(const fs::path& scriptFolder, const fs::path& programFolder,
                                  std::size_t listed, const std::vector<fs::path>& files) {
    RunScript script;
    if (listed > 0) script.begin(fs::absolute(programFolder));
    for (const fs::path& file : files) script.add(fs::absolute(file));
    const std::string& text = script.text();
    const fs::path path = scriptFolder / kRunScriptName;
    WriteFileReplacing(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add, ec);
    if (ec) throw IoError(path, ec.value(), IoDirection::Write);
    return path;
}

} // namespace halvorin
