#pragma once

#include <QString>
#include <QStringList>

namespace halvorin {

// What start-up takes from the system; tests hand in folders of their own.
struct SystemFolders {
    QString configFolder;    // the user's configuration folder (~/.config)
    QString documentsFolder; // empty when the desktop reports none
    QString tempFolder;
    QString programFile; // full path of the running program
    QString userDomain;  // environment variable USERDOMAIN
    // Build settings of the developer override; either one empty switches it off.
    QString devDomain;
    QString devSettingsFolder;
};

// Needs the application object (for the program's path).
SystemFolders CurrentSystemFolders();

// The process-wide folders, fixed before any window exists. Folders end with "/".
struct SettingsPaths {
    QString settingsFolder;
    QString settingsFile;
    QString tempFolder;
    QString documentsFolder; // empty when the desktop reports none
};

// The text unchanged when it ends with c, else with c appended; c alone for an empty text.
QString IncludeTrailingChar(const QString& text, QChar c);

// The program's title before it names itself: its file name up to the first dot, every
// character after the first in lower case. The key in the maker's program list.
QString DefaultTitle(const QString& programFile);

// The program file's name with its extension replaced by ".ini" ("halvorin.ini").
QString SettingsFileName(const QString& programFile);

// The maker folder "Kestrine" below the configuration folder (created with its parents on
// every start), unless "usethis.ini" beside the program redirects it.
QString FindSettingsFolder(const SystemFolders& system);

// Settings folder (with the developer override), documents and temporary folders, and the
// settings file.
SettingsPaths DetermineSettingsPaths(const SystemFolders& system);

// The maker's shared program list "Kestrine.ini" in the documents folder.
QString ProgramListPath(const SettingsPaths& paths);

// Whether there is a program list to record in: the documents folder exists. A fresh
// account may have none, and the program does not create one for a list.
bool HasProgramListFolder(const SettingsPaths& paths);

// Records the program in the shared program list: section "Kestrine", key the default
// title, value the program's full path; the file's other sections and keys stay. False when
// the list could not be written.
bool RegisterProgram(const SettingsPaths& paths, const SystemFolders& system);

// Moves the named files of the settings folder into its subfolder named after the
// application title and makes that subfolder the settings folder. A file already in the
// subfolder is never overwritten, and an original is deleted only after its copy succeeded.
// On a failure the remaining steps are left out and the paths stay as they are.
void MoveSettingsToAppFolder(SettingsPaths& paths, const QStringList& fileNames,
                             const QString& appTitle, const QString& programFile);

} // namespace halvorin
