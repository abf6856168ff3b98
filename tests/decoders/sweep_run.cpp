/*
 * Puts a sample's files into a folder, runs commands over it and reads the folder back, so a
 * caller can compare before and after. WriteFiles has to finish before RunCommands, because it
 * also ties a label's record to the copies just made. During the run the observer keeps the path
 * of the file last started, collects the problems and hands that path to a one-time hook at the
 * first picture.
 */
#include "sweep_run.h"

#include "command.h"
#include "decompression_record.h"
#include "file_identity.h"
#include "names.h"
#include "temp_dir.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace halvorin::test::sweep {
namespace fs = std::filesystem;

namespace {

// A first pass's record names the very .imq it read (device and inode too): a copy made for
// a case is another file. Where the copy has the noted size and time, the record is made
// to name the copy, as if the first pass had run in this folder.
void RestampRecord(const fs::path& folder, const SweepFile& label) {
    // WriteFiles passes every file here, so anything but a label leaves at once.
    if (!EqualsNoCase(fs::path(label.name).extension().string(), ".lbl")) return;
    const imq::FoundRecord found = imq::FindRecord(label.bytes);
    const auto imq = FindNoCase(folder / ReplaceExtension(label.name, ".imq"));
    if (found.state != imq::RecordState::Present || !imq) return;
    const auto now = CurrentIdentity(*imq);
    imq::DecompressionRecord record = found.record;
    // A copy that was cut or given a new time no longer matches what the record notes. Its record
    // stays as it was, so the run meets the mismatch.
    if (!now || now->size != record.imqBytes || now->mtimeNs != record.imqMtimeNs) return;
    record.imqDevice = now->device;
    record.imqInode = now->inode;
    if (const auto stamped = imq::WithRecord(label.bytes, record))
        WriteBytes(folder / label.name, *stamped);
}

} // namespace

void WriteFiles(const fs::path& folder, const std::vector<SweepFile>& files) {
    for (const SweepFile& file : files) {
        WriteBytes(folder / file.name, file.bytes);
        if (file.time) fs::last_write_time(folder / file.name, *file.time);
    }
    // A second loop, since a label may stand before its .imq in the list, and the identity can be
    // taken only once that file is written and has its time set.
    for (const SweepFile& file : files) RestampRecord(folder, file);
}

// In one read: the sweep reads thousands of folders of files of megabytes.
Bytes ReadWhole(const fs::path& path) {
    // Opened at its end so that tellg gives the size. A failed open gives -1, which becomes 0 and
    // an empty result.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Keeps only the bytes that were really read, should the read fall short of the size.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Compares sizes first, then pieces of 64 KiB up to the first difference: 150000 bytes are read as
// 65536, 65536 and 18928.
bool Holds(const fs::path& path, const Bytes& bytes) {
    std::error_code error;
    if (fs::file_size(path, error) != bytes.size() || error) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> piece(64 * 1024);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = std::min(piece.size(), bytes.size() - at);
        if (!in.read(piece.data(), static_cast<std::streamsize>(n)) ||
            std::memcmp(piece.data(), bytes.data() + at, n) != 0)
            return false;
        at += n;
    }
    return true;
}

Folder ReadFolder(const fs::path& folder) {
    Folder files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadWhole(entry.path());
    return files;
}

void SweepObserver::pictureWritten(const fs::path& /*picture*/, const Bitmap& /*bitmap*/) {
    // The hook is emptied before it is called, so later pictures, also those of later commands
    // with the same observer, change nothing.
    if (auto change = std::exchange(atFirstPicture, nullptr)) change(started_);
}

void RunCommands(const std::vector<std::string>& commands, const fs::path& folder, bool deleteRaw,
                 SweepObserver& observer) {
    for (const std::string& id : commands) {
        const Command* command = FindCommand(id);
        if (!command) throw std::logic_error("no command " + id);
        RunControl control;
        RunOptions options;
        options.png = true;
        options.deleteRaw = deleteRaw;
        control.setOptions(options);
        RunSettings settings;
        settings.jobs = 1;
        ConvertTree(*command, folder, settings, control, observer);
    }
}

std::string Reported(const std::vector<FileProblem>& problems) {
    std::string text;
    for (const FileProblem& p : problems)
        text += "\n      reported " + p.path.filename().string() + ": " + p.detail;
    return text;
}

// The length is checked first because the subtraction is unsigned and would wrap for a name
// shorter than the ending.
bool EndsWithNoCase(const std::string& name, const std::string& ending) {
    return name.size() >= ending.size() &&
           EqualsNoCase(std::string_view(name).substr(name.size() - ending.size()), ending);
}

} // namespace halvorin::test::sweep
