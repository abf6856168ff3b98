// The first of the two passes over compressed Voyager ("c*.imq") and Viking Orbiter
// ("f*.imq") images: their labels become text side files now, the pixels are left to
// pcdcomp, run later by the script this pass writes.
#include "decompression_pass.h"

#include "errors.h"
#include "find_files.h"
#include "folder_names.h"
#include "labels.h"
#include "names.h"
#include "rawdata.h"
#include "run.h"
#include "run_script.h"
#include "safe_write.h"

#include <exception>
#include <string>
#include <vector>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

// Viking Orbiter labels have records shorter than 256 bytes and are read from their
// NUL bytes; Voyager labels follow the record chain.
bool IsVikingOrbiterName(const fs::path& input) {
    const std::string name = input.filename().string();
    return !name.empty() && (name[0] == 'F' || name[0] == 'f');
}

void WriteLabelAsText(RawData& raw, const fs::path& input) {
    ReadRawFile(raw, input);
    int samples = 0;
    int lines = 0;
    const std::size_t length = ScanLinesAndSamples(raw, samples, lines);
    const auto n = static_cast<std::ptrdiff_t>(length);
    if (IsVikingOrbiterName(input))
        NulLabelToText(raw, n);
    else
        RecordLabelToText(raw, n);
    WriteLabelFile(raw, input, length);
}

// The decompressed image, or a picture made from it by the second pass, is there already.
bool AlreadyDecompressed(const fs::path& input, FolderNames& names) {
    for (const char* ext : {".xxx", ".png", ".gif", ".jpg"})
        if (names.contains(ReplaceExtension(input, ext))) return true;
    return false;
}

fs::path WriteScript(const fs::path& tempFolder, const std::string& text) {
    const fs::path script = tempFolder / kRunScriptName;
    WriteFileReplacing(script, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    std::error_code ec;
    fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add, ec);
    if (ec) throw IoError(script, ec.value());
    return script;
}

} // namespace

DecompressionResult RunDecompressionPass(const fs::path& start, const fs::path& tempFolder,
                                         const fs::path& programFolder, RunControl& control,
                                         RunObserver& observer) {
    control.reset();
    DecompressionResult result;

    // The script changes folders, so every path in it must be absolute.
    std::vector<fs::path> files;
    const fs::path root = fs::absolute(start);
    FindFiles(root, "c*.imq", files);
    FindFiles(root, "f*.imq", files);
    const std::size_t n = files.size();
    result.found = n;
    observer.caption(std::to_string(n) + " IMQ Dateien gefunden");

    RunScript script;
    if (n > 0) script.begin(fs::absolute(programFolder));

    RawData raw;
    FolderNames names;
    for (std::size_t i = 0; i < n; ++i) {
        const fs::path& input = files[i];
        try {
            if (!names.contains(LabelPath(input))) {
                WriteLabelAsText(raw, input);
                names.add(LabelPath(input));
                observer.caption("Bearbeite " + std::to_string(i) + " von " + std::to_string(n));
            }
            if (!AlreadyDecompressed(input, names)) {
                script.add(input);
                ++result.queued;
            }
        } catch (const std::exception& error) {
            // Without its label the file is left out: pcdcomp could not read it either.
            ++result.failed;
            observer.fileFailed(input, error.what());
        }
        observer.progress(i + 1, n);
        // Checked after every file, not only after queued ones, so that a cancel is never
        // ignored while the pass writes labels of files already decompressed.
        if (!control.waitWhilePaused() || control.cancelled()) {
            observer.caption(kCaptionCancelled);
            result.cancelled = true;
            return result;
        }
    }

    observer.caption(result.queued == 0 ? std::string("Keine Dateien zum konvertieren")
                                        : std::to_string(result.queued) + " von " +
                                              std::to_string(n) + " Dateien werden konvertiert");
    result.script = WriteScript(tempFolder, script.text());
    return result;
}

} // namespace halvorin
