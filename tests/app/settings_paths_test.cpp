/*
 * Checks how the program settles where its settings live and how it enters itself in a shared
 * program list. DetermineSettingsPaths derives the folders from a SystemFolders value;
 * MoveSettingsToAppFolder then changes those paths in place, moving on to a subfolder per
 * application and taking an existing settings file along, so it has to come second.
 * RegisterProgram and HasProgramListFolder work on the list in the documents folder. The fixture
 * points each system folder below one temporary folder, and a test alters that value or places
 * files there before it calls the code.
 */
#include "ini_file.h"
#include "settings_paths.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace halvorin {
namespace {

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// A user's folders and an installed program, all below one temporary folder.
class SettingsPathsTest : public ::testing::Test {
  protected:
    // Creates just the documents and program folders. The config folder is left missing on
    // purpose, since a first start has to make it, and usethis.ini needs the program's folder to
    // exist.
    SettingsPathsTest() {
        system.configFolder = Q(dir / "config");
        system.documentsFolder = Q(dir / "docs");
        system.tempFolder = Q(dir / "tmp");
        system.programFile = Q(dir / "opt/bin/halvorin");
        QDir().mkpath(system.documentsFolder);
        QDir().mkpath(Q(dir / "opt/bin"));
    }

    void writeUsethis(const QByteArray& text) {
        test::WriteText(dir / "opt/bin/usethis.ini", text.toStdString());
    }

    test::TempDir dir;
    SystemFolders system;
};

// The title ends at the first dot and keeps its first letter while the rest is lowered:
// HALVORIN.Bin.exe gives Halvorin, halvorin stays as it is. The settings name drops just the last
// extension and keeps the case, so Halvorin.Bin.exe gives Halvorin.Bin.ini.
TEST(SettingsNames, DefaultTitleAndSettingsFileName) {
    EXPECT_EQ(DefaultTitle("/usr/bin/halvorin"), "halvorin");
    EXPECT_EQ(DefaultTitle("/x/HALVORIN.Bin.exe"), "Halvorin");
    EXPECT_EQ(SettingsFileName("/usr/bin/halvorin"), "halvorin.ini");
    EXPECT_EQ(SettingsFileName("/x/Halvorin.Bin.exe"), "Halvorin.Bin.ini");
    EXPECT_EQ(IncludeTrailingChar("", '/'), "/");
    EXPECT_EQ(IncludeTrailingChar("/a/", '/'), "/a/");
    EXPECT_EQ(IncludeTrailingChar("/a", '/'), "/a/");
}

TEST_F(SettingsPathsTest, FirstStartCreatesTheMakerFolderAndItsApplicationSubfolder) {
    SettingsPaths paths = DetermineSettingsPaths(system);
    EXPECT_EQ(paths.settingsFolder, system.configFolder + "/Kestrine/");
    EXPECT_TRUE(QFileInfo(paths.settingsFolder).isDir());
    EXPECT_EQ(paths.settingsFile, paths.settingsFolder + "halvorin.ini");
    EXPECT_EQ(paths.tempFolder, system.tempFolder + "/");
    EXPECT_EQ(paths.documentsFolder, system.documentsFolder + "/");

    // There is no settings file to move yet, but the subfolder is created and both paths switch to
    // it all the same.
    MoveSettingsToAppFolder(paths, {"halvorin.ini"}, "Halvorin", system.programFile);
    EXPECT_EQ(paths.settingsFolder, system.configFolder + "/Kestrine/Halvorin/");
    EXPECT_TRUE(QFileInfo(paths.settingsFolder).isDir());
    EXPECT_EQ(paths.settingsFile, paths.settingsFolder + "halvorin.ini");
}

TEST_F(SettingsPathsTest, UsethisRedirectsTheSettingsFolder) {
    const QString cfg = Q(dir / "Cfg");
    writeUsethis("[Settingsdir]\nDir=" + cfg.toUtf8() + "\n");
    SettingsPaths paths = DetermineSettingsPaths(system);
    EXPECT_EQ(paths.settingsFolder, cfg + "/");
    // The maker folder is created all the same.
    EXPECT_TRUE(QFileInfo(system.configFolder + "/Kestrine").isDir());

    // The subfolder rule holds for a redirected folder too: Cfg/ becomes Cfg/Halvorin/.
    MoveSettingsToAppFolder(paths, {"halvorin.ini"}, "Halvorin", system.programFile);
    EXPECT_EQ(paths.settingsFolder, cfg + "/Halvorin/");
    EXPECT_EQ(paths.settingsFile, cfg + "/Halvorin/halvorin.ini");
}

TEST_F(SettingsPathsTest, UsethisWithoutAFolderNeverPointsAtTheWorkingFolder) {
    struct Case {
        QByteArray text;
        QString expected;
    };
    // An empty Dir and a missing section both fall back to the config folder. A relative Dir is
    // taken from the program's own folder, so portable/cfg becomes opt/bin/portable/cfg.
    // FindSettingsFolder does not add the maker folder, hence no Kestrine here.
    const Case cases[] = {
        {"[settingsdir]\ndir=\n", system.configFolder + "/"},
        {"[Other]\nDir=/x\n", system.configFolder + "/"},
        {"[Settingsdir]\nDir=portable/cfg\n", Q(dir / "opt/bin/portable/cfg") + "/"},
    };
    for (const Case& c : cases) {
        writeUsethis(c.text);
        EXPECT_EQ(FindSettingsFolder(system), c.expected) << c.text.constData();
    }
}

TEST_F(SettingsPathsTest, DeveloperOverride) {
    const QString devFolder = Q(dir / "dev");
    QDir().mkpath(devFolder);
    struct Case {
        QString userDomain, devDomain, devFolder;
        bool applies;
    };
    // The override needs matching domains, compared without regard to case, and a folder that
    // exists. Two empty domains are equal as well, but must not count as a match, or it would
    // apply wherever neither is set.
    const Case cases[] = {
        {"kestrine", "KESTRINE", devFolder, true},
        {"OTHER", "KESTRINE", devFolder, false},
        {"KESTRINE", "KESTRINE", Q(dir / "missing"), false},
        {"", "", devFolder, false}, // empty build setting: off
        {"KESTRINE", "KESTRINE", "", false},
    };
    for (const Case& c : cases) {
        system.userDomain = c.userDomain;
        system.devDomain = c.devDomain;
        system.devSettingsFolder = c.devFolder;
        const QString folder = DetermineSettingsPaths(system).settingsFolder;
        // An override is used as it stands, without the maker folder below it.
        EXPECT_EQ(folder, c.applies ? devFolder + "/" : system.configFolder + "/Kestrine/")
            << c.userDomain.toStdString() << " / " << c.devDomain.toStdString();
    }
}

// The list is shared with other programs, so registering has to add its own key and leave foreign
// keys and sections as they were.
TEST_F(SettingsPathsTest, RegisterProgramKeepsTheListsOtherSectionsAndKeys) {
    const QByteArray before = "[Kestrine]\nVoyager=/opt/voyager\n[Other]\nkey=value\n";
    test::WriteText(dir / "docs/Kestrine.ini", before.toStdString());
    const SettingsPaths paths = DetermineSettingsPaths(system);
    ASSERT_TRUE(RegisterProgram(paths, system));

    const IniFile list = IniFile::load(system.documentsFolder + "/Kestrine.ini");
    EXPECT_EQ(list.value("Kestrine", "halvorin"), system.programFile);
    EXPECT_EQ(list.value("Kestrine", "Voyager"), QString("/opt/voyager"));
    EXPECT_EQ(list.value("Other", "key"), QString("value"));
}

TEST_F(SettingsPathsTest, RegisterProgramReportsAListItCannotWrite) {
    system.documentsFolder = Q(dir / "no-documents");
    EXPECT_FALSE(RegisterProgram(DetermineSettingsPaths(system), system));
    // No folder at all, as opposed to one that is missing. An empty name with a slash appended
    // would mean the root folder, so it has to be caught as a case of its own.
    system.documentsFolder.clear();
    EXPECT_FALSE(RegisterProgram(DetermineSettingsPaths(system), system));
}

// The question can be asked before RegisterProgram, which returns false for the same two folders.
// Asking must have no side effect.
TEST_F(SettingsPathsTest, AnAccountWithoutADocumentsFolderHasNoProgramList) {
    EXPECT_TRUE(HasProgramListFolder(DetermineSettingsPaths(system)));
    system.documentsFolder = Q(dir / "no-documents");
    EXPECT_FALSE(HasProgramListFolder(DetermineSettingsPaths(system)));
    EXPECT_FALSE(QFileInfo::exists(system.documentsFolder)) << "not created for the list";
    system.documentsFolder.clear();
    EXPECT_FALSE(HasProgramListFolder(DetermineSettingsPaths(system)));
}

TEST_F(SettingsPathsTest, SettingsFileMovesIntoTheSubfolderOnce) {
    SettingsPaths paths = DetermineSettingsPaths(system);
    // DetermineSettingsPaths has already made the Kestrine folder, so this is the file of a
    // program that did not yet use a subfolder. Its contents must turn up at the new path.
    test::WriteText(dir / "config/Kestrine/halvorin.ini", "[Einstellungen]\nJPG=1\n");
    MoveSettingsToAppFolder(paths, {"halvorin.ini"}, "Halvorin", system.programFile);
    EXPECT_FALSE(QFile::exists(system.configFolder + "/Kestrine/halvorin.ini"));
    EXPECT_EQ(IniFile::load(paths.settingsFile).value("Einstellungen", "JPG"), QString("1"));
}

TEST_F(SettingsPathsTest, WhenBothFilesExistNeitherIsTouched) {
    SettingsPaths paths = DetermineSettingsPaths(system);
    test::WriteText(dir / "config/Kestrine/halvorin.ini", "old");
    test::WriteText(dir / "config/Kestrine/Halvorin/halvorin.ini", "new");
    MoveSettingsToAppFolder(paths, {"halvorin.ini"}, "Halvorin", system.programFile);
    EXPECT_EQ(test::ReadBytes(dir / "config/Kestrine/halvorin.ini"),
              std::vector<std::uint8_t>({'o', 'l', 'd'}));
    EXPECT_EQ(test::ReadBytes(dir / "config/Kestrine/Halvorin/halvorin.ini"),
              std::vector<std::uint8_t>({'n', 'e', 'w'}));
    // Though nothing is moved, the paths still switch: the file in the subfolder is the one in use
    // from now on.
    EXPECT_EQ(paths.settingsFile, system.configFolder + "/Kestrine/Halvorin/halvorin.ini");
}

TEST_F(SettingsPathsTest, ASubfolderThatCannotBeMadeKeepsTheOldFolder) {
    SettingsPaths paths = DetermineSettingsPaths(system);
    test::WriteText(dir / "config/Kestrine/halvorin.ini", "[Einstellungen]\nJPG=1\n");
    // A plain file of that name makes creating the folder fail for any user, which missing write
    // permission would not do for root.
    test::WriteText(dir / "config/Kestrine/Halvorin", "a file where the folder belongs");
    // A copy, because MoveSettingsToAppFolder changes its argument. Both paths must stay as they
    // were; pointing at a subfolder that does not exist would lose sight of the settings already
    // saved.
    const SettingsPaths before = paths;
    MoveSettingsToAppFolder(paths, {"halvorin.ini"}, "Halvorin", system.programFile);
    EXPECT_EQ(paths.settingsFolder, before.settingsFolder);
    EXPECT_EQ(paths.settingsFile, before.settingsFile);
    EXPECT_TRUE(QFile::exists(before.settingsFile));
}

} // namespace
} // namespace halvorin
