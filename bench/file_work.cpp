// The file work of a run alone, with nothing decoded or encoded: each input read whole,
// then a label copy and a picture written through temporary names and renamed into place,
// as a run writes them. CPU per file, three rounds; the files it writes are removed after
// each round. It tells how much of a small frame's run is the file system's.
//
//   file_work FOLDER [EXTENSION] [LABEL_BYTES] [PICTURE_BYTES]
//
// (defaults: .img, 2048 and 41000 bytes: a Pathfinder frame of bench/pds_corpus).

#include "cpu_time.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool ReadWhole(const fs::path& path, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        buffer.resize(static_cast<std::size_t>(st.st_size));
        ok = ::read(fd, buffer.data(), buffer.size()) == st.st_size;
    }
    ::close(fd);
    return ok;
}

bool WriteThroughTemporary(const fs::path& path, const std::vector<char>& bytes) {
    const fs::path temporary = path.parent_path() / ".file_work.tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return ok && ::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [EXTENSION] [LABEL_BYTES] [PICTURE_BYTES]\n",
                     argv[0]);
        return 2;
    }
    const std::string extension = argc > 2 ? argv[2] : ".img";
    const std::vector<char> label(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 2048, 'L');
    const std::vector<char> picture(argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 41000, 'P');
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::recursive_directory_iterator(argv[1]))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            inputs.push_back(entry.path());
    if (inputs.empty()) {
        std::fprintf(stderr, "no %s files below %s\n", extension.c_str(), argv[1]);
        return 1;
    }
    std::vector<char> buffer;
    for (int round = 0; round < 3; ++round) {
        const double start = ProcessCpuSeconds();
        for (const fs::path& input : inputs) {
            fs::path labelCopy = input, picturePath = input;
            labelCopy.replace_extension(".file_work_lbl");
            picturePath.replace_extension(".file_work_png");
            if (!ReadWhole(input, buffer) || !WriteThroughTemporary(labelCopy, label) ||
                !WriteThroughTemporary(picturePath, picture)) {
                std::perror(input.c_str());
                return 1;
            }
        }
        const double spent = ProcessCpuSeconds() - start;
        std::printf("round %d: %.3f ms CPU per file (%zu files)\n", round + 1,
                    spent * 1e3 / static_cast<double>(inputs.size()), inputs.size());
        for (const fs::path& input : inputs)
            for (const char* written : {".file_work_lbl", ".file_work_png"})
                fs::remove(fs::path(input).replace_extension(written));
    }
    return 0;
}
