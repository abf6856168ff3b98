// `cmake --install` into a fresh prefix: exactly the files a Linux installation needs,
// each where the desktop, man and bash look for it, and programs that run from there.
#include "shell_run.h"
#include "temp_dir.h"
#include "test_locations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::Quoted;
using test::RunShell;
using test::TempDir;

// Used both for the list of expected files and for the check of each picture's dimensions, so a
// size added or dropped in the installation has to change here too.
const std::vector<int> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// Paths are relative to the prefix. The Python module and the window's files join the set only
// when the build's macros say they are there, so one test fits each configuration.
std::set<std::string> ExpectedFiles() {
    std::set<std::string> files = {
        "bin/halvorin-cli",
        "bin/pcdcomp",
        "share/man/man1/halvorin-cli.1.gz",
        "share/man/man1/pcdcomp.1.gz",
        "share/bash-completion/completions/halvorin-cli",
        "share/doc/halvorin/copyright",
        "share/doc/halvorin/LICENSE",
        "share/doc/halvorin/changelog.Debian.gz",
    };
    if (!std::string(HALVORIN_PYTHON_MODULE).empty()) files.insert(HALVORIN_PYTHON_MODULE);
    if (HALVORIN_HAVE_WINDOW) {
        files.insert({"bin/halvorin", "share/applications/halvorin.desktop",
                      "share/man/man1/halvorin.1.gz"});
        for (const int size : kIconSizes)
            files.insert("share/icons/hicolor/" + std::to_string(size) + "x" +
                         std::to_string(size) + "/apps/halvorin.png");
    }
    return files;
}

// Installs once for all tests of this file.
class Install : public ::testing::Test {
  protected:
    // Keeps the outcome instead of asserting it, so that SetUp can fail each test with the log.
    // "2>&1" puts the error output into that log. The state is static because GoogleTest makes a
    // new fixture object for each test.
    static void SetUpTestSuite() {
        prefix_ = new TempDir;
        const test::ShellResult result =
            RunShell(Quoted(HALVORIN_CMAKE_COMMAND) + " --install " +
                     Quoted(halvorin::test::BinaryDir().string()) + " --prefix " +
                     Quoted((*prefix_ / "usr").string()) + " 2>&1");
        installLog_ = new std::string(result.out);
        installed_ = result.status == 0;
    }
    static void TearDownTestSuite() {
        delete prefix_;
        delete installLog_;
    }
    // A failed assertion here stops the test body, so no test inspects a partial installation.
    void SetUp() override { ASSERT_TRUE(installed_) << *installLog_; }

    static fs::path Prefix() { return *prefix_ / "usr"; }

    static TempDir* prefix_;
    static std::string* installLog_;
    static bool installed_;
};
TempDir* Install::prefix_ = nullptr;
std::string* Install::installLog_ = nullptr;
bool Install::installed_ = false;

TEST_F(Install, PutsExactlyTheFilesOfAnInstallation) {
    // Directories are left out, and the sets must be equal: a file too many fails just as a
    // missing one does.
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(Prefix()))
        if (!entry.is_directory()) found.insert(fs::relative(entry.path(), Prefix()).string());
    EXPECT_THAT(found, ::testing::ContainerEq(ExpectedFiles()));
    for (const char* program : {"bin/halvorin-cli", "bin/pcdcomp", "bin/halvorin"}) {
        // The window's program is absent in builds without it; a missing program that should be
        // there has already failed the comparison above.
        if (!fs::exists(Prefix() / program)) continue;
        EXPECT_NE(fs::status(Prefix() / program).permissions() & fs::perms::others_exec,
                  fs::perms::none)
            << program;
    }
}

TEST_F(Install, InstalledProgramsRunFromTheirFolder) {
    const std::string bin = (Prefix() / "bin").string() + "/";
    const test::ShellResult list = RunShell(Quoted(bin + "halvorin-cli") + " --list");
    // The program in the build folder supplies the expected text, so no list of commands is kept
    // here.
    const test::ShellResult built =
        RunShell(Quoted((halvorin::test::BinaryDir() / "bin/halvorin-cli").string()) + " --list");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, built.out);
    const test::ShellResult version = RunShell(Quoted(bin + "pcdcomp") + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_THAT(version.out, ::testing::HasSubstr(HALVORIN_VERSION));
}

// Debian's python3 finds the module where the package puts it, and it reads.
TEST_F(Install, InstalledPythonModuleImports) {
    if (std::string(HALVORIN_PYTHON_MODULE).empty() || !HALVORIN_PYTHON_LOADABLE)
        GTEST_SKIP() << "no module a plain python3 can load is built";
    const fs::path folder = (Prefix() / HALVORIN_PYTHON_MODULE).parent_path();
    // With -c, Python searches the current folder before PYTHONPATH, so another module of the same
    // name could be loaded. The printed __file__ comes first in the output and must start with the
    // installed folder, which rules that out. Calling products() goes one step beyond a bare
    // import.
    const test::ShellResult products = RunShell(
        "PYTHONPATH=" + Quoted(folder.string()) + " " + Quoted(HALVORIN_PYTHON_EXECUTABLE) +
        " -c 'import halvorin; print(halvorin.__file__); print(len(halvorin.products()))'");
    EXPECT_EQ(products.status, 0);
    EXPECT_THAT(products.out, ::testing::StartsWith(folder.string()));
}

TEST_F(Install, ManPagesAreTheBuiltOnesCompressed) {
    for (const std::string name : {"halvorin-cli", "pcdcomp", "halvorin"}) {
        const fs::path page = Prefix() / "share/man/man1" / (name + ".1.gz");
        if (!fs::exists(page)) continue;
        SCOPED_TRACE(name);
        // The unpacked text is compared, not the archive, because gzip's header and compression
        // level can change the bytes while the page stays the same.
        const test::ShellResult unpacked = RunShell("gzip -dc " + Quoted(page.string()));
        EXPECT_EQ(unpacked.status, 0);
        const auto built =
            test::ReadBytes(halvorin::test::BinaryDir() / "packaging/man" / (name + ".1"));
        EXPECT_EQ(unpacked.out, std::string(built.begin(), built.end()));
    }
}

// The PNG header's width and height (IHDR, big-endian, right after the signature).
std::pair<int, int> PngSize(const fs::path& file) {
    const auto bytes = test::ReadBytes(file);
    // The signature takes 8 bytes and the chunk's length 4, so the type begins at 12, the width at
    // 16 and the height at 20, which makes 24 bytes the least needed. Other content gives {0, 0},
    // which equals no icon size.
    if (bytes.size() < 24 || bytes[1] != 'P' || bytes[12] != 'I') return {0, 0};
    // The bytes 00 00 01 00 give 256.
    const auto at = [&](std::size_t i) {
        return static_cast<int>(bytes[i] << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 |
                                bytes[i + 3]);
    };
    return {at(16), at(20)};
}

TEST_F(Install, DesktopEntryNamesTheInstalledProgramAndIcons) {
    if (!HALVORIN_HAVE_WINDOW) GTEST_SKIP() << "the window is not built";
    const auto bytes = test::ReadBytes(Prefix() / "share/applications/halvorin.desktop");
    const std::string entry(bytes.begin(), bytes.end());
    // The newline in the search ties the key to the start of a line, so "Icon" is not found inside
    // another key or value. For "Exec" the value starts at + 4 + 2, past the newline, the key and
    // the equals sign. On a last line without a newline, substr stops at the end of the text.
    const auto value = [&](const std::string& key) {
        const auto at = entry.find("\n" + key + "=");
        if (at == std::string::npos) return std::string();
        const auto from = at + key.size() + 2;
        return entry.substr(from, entry.find('\n', from) - from);
    };
    const std::string exec = value("Exec");
    // Cuts off arguments after the program; without a space the whole value is the name.
    const std::string program = exec.substr(0, exec.find(' '));
    EXPECT_TRUE(fs::exists(Prefix() / "bin" / program)) << exec;
    const std::string icon = value("Icon");
    for (const int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        // The file name is built from the entry's Icon value, so renaming the icon in only one of
        // the two places fails here.
        const fs::path file = Prefix() / "share/icons/hicolor" / folder / "apps" / (icon + ".png");
        EXPECT_EQ(PngSize(file), std::make_pair(size, size)) << file;
    }
    EXPECT_THAT(value("Keywords"), ::testing::HasSubstr("planetary images"));
}

} // namespace
} // namespace halvorin
