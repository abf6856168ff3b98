/*
 * Reads the whole input into memory and writes the whole output. Both functions use the shared
 * file layer and turn its IoError into FileError, so callers here catch one type for file
 * failures.
 */
#include "file_io.h"

#include "errors.h"
#include "safe_write.h"

#include <cerrno>
#include <unistd.h>

namespace halvorin::pcdcomp {

// The program's own file layer, with pcdcomp's error type at the boundary.

Input ReadInput(const std::filesystem::path& path) {
    try {
        Input input;
        const FileHandle file = OpenReadOnly(path, input.identity);
        // Checked before the resize, so an oversized file costs no memory.
        if (input.identity.size > kMaxInputSize)
            throw FileError(path, "too large for a compressed image");
        std::vector<std::uint8_t>& bytes = input.bytes;
        bytes.resize(static_cast<std::size_t>(input.identity.size));
        std::size_t done = 0;
        // A read may return fewer bytes than asked for, so the loop goes on from done until the
        // buffer is full.
        while (done < bytes.size()) {
            const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
            if (got < 0) {
                // A signal interrupted the read before any byte came; it is simply tried again.
                if (errno == EINTR) continue;
                throw IoError(path, errno);
            }
            if (got == 0) break; // the file shrank while we read it
            done += static_cast<std::size_t>(got);
        }
        // Drops the unread tail, so bytes.size() can be less than identity.size.
        bytes.resize(done);
        return input;
    } catch (const IoError& e) {
        throw FileError(e.path(), e.reason());
    }
}

void WriteOutput(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    try {
        WriteFileReplacing(path, bytes, Flush::Yes);
        // A bare file name has no parent path, so the current folder is synced.
        SyncFolder(path.has_parent_path() ? path.parent_path() : ".");
    } catch (const IoError& e) {
        throw FileError(path, e.reason());
    }
}

} // namespace halvorin::pcdcomp
