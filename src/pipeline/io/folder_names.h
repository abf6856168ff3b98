#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <unordered_set>

namespace halvorin {

// The entry names of folders, read once per folder and compared without regard to ASCII
// case. Asking the file system for every companion of every file would read a whole
// folder each time a name is missing: quadratic in a folder of thousands of images.
class FolderNames {
  public:
    // With tidy, reading a folder also removes the temporary files a killed run of ours
    // left there (they would otherwise stay forever, hidden).
    explicit FolderNames(bool tidy = false) : tidy_(tidy) {}

    // Whether an entry spelled like path's file name exists in path's folder.
    bool contains(const std::filesystem::path& path);
    // Records an entry the caller has just created.
    void add(const std::filesystem::path& path);

  private:
    std::unordered_set<std::string>& names(const std::filesystem::path& folder);

    bool tidy_;
    std::map<std::filesystem::path, std::unordered_set<std::string>> folders_;
};

} // namespace halvorin
