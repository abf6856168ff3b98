#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace halvorin {

// The entry names of folders, read once per folder and compared without regard to ASCII
// case. Asking the file system for every companion of every file would read a whole
// folder each time a name is missing: quadratic in a folder of thousands of images.
// Shared by a run's workers: every call is safe from any thread.
// Only the folders used last are kept (kKeptFolders): a run walks its tree in order, so
// an archive's thousands of folders need not all stay in memory; a folder dropped and
// asked for again is read again, which gives what the disk holds.
class FolderNames {
  public:
    // With tidy, reading a folder also removes the temporary files a killed run of ours
    // left there (they would otherwise stay forever, hidden).
    explicit FolderNames(bool tidy = false) : tidy_(tidy) {}

    // Whether an entry spelled like path's file name exists in path's folder.
    bool contains(const std::filesystem::path& path);
    // The entry spelled like path's file name: that very spelling when it exists, else the
    // first in name order, so that the answer is stable. Nothing when there is none.
    std::optional<std::filesystem::path> find(const std::filesystem::path& path);
    // Records an entry the caller has just created.
    void add(const std::filesystem::path& path);
    // Forgets an entry the caller has just removed.
    void remove(const std::filesystem::path& path);
    // How many entries of path's folder are spelled like its name without regard to case.
    std::size_t spellings(const std::filesystem::path& path);

    // A run's workers take neighbouring files: a few input folders and their output
    // folders are in use at any time.
    static constexpr std::size_t kKeptFolders = 8;

  private:
    // Exact spellings by their lower-case form.
    using Names = std::unordered_map<std::string, std::unordered_set<std::string>>;
    struct Listing {
        Names names;
        std::uint64_t used = 0; // when last asked for, counted in calls
    };
    Names& names(const std::filesystem::path& folder);
    // Only that spelling: a look-alike in another case is a file of its own.
    static void Forget(Names& folder, const std::string& name);

    bool tidy_;
    std::mutex mutex_;
    std::map<std::filesystem::path, Listing> folders_;
    std::uint64_t calls_ = 0;
};

} // namespace halvorin
