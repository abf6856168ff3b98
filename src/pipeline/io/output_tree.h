#pragma once

#include <filesystem>

namespace halvorin {

// Where a run's pictures and side files go. Without an output folder, beside each input,
// as always. With one, below it at the input's place relative to the start folder, so that
// an archive the user cannot (or must not) write to is only ever read.
class OutputTree {
  public:
    OutputTree() = default; // beside the inputs
    // Both folders are taken as absolute paths; neither may lie inside the other (the
    // run would list its own pictures, or write into the archive): IoError.
    OutputTree(const std::filesystem::path& start, const std::filesystem::path& output);

    bool mirrors() const { return !output_.empty(); }
    const std::filesystem::path& start() const { return start_; }
    const std::filesystem::path& output() const { return output_; }

    // The path a file the run writes takes: path itself without an output folder, or
    // when it lies below the output folder already (a name built from a placed base);
    // else its mirror. IoError for a path outside the start folder.
    std::filesystem::path place(const std::filesystem::path& path) const;
    // The folders down to a placed path's folder, made where missing (mirroring only).
    void makeFolders(const std::filesystem::path& placed) const;

  private:
    std::filesystem::path start_;
    std::filesystem::path output_;
};

// path relative to start, both taken absolute and lexically normal; empty when path does
// not lie below start. The name a shard hashes and the mirror repeats.
std::filesystem::path RelativeToStart(const std::filesystem::path& path,
                                      const std::filesystem::path& start);

} // namespace halvorin
