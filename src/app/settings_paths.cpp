/*
 * Works out where the program keeps its settings and its entry in the program list.
 * CurrentSystemFolders collects the raw locations, DetermineSettingsPaths turns them into
 * SettingsPaths, and later steps work from those. The settings folder starts as the maker folder,
 * gives way to a redirect in usethis.ini, and both give way to the developer override. Folders
 * carry a trailing separator so that a file name can be appended directly; an empty documents
 * folder stays empty and means there is no program list.
 */
#include "settings_paths.h"

#include "build_settings.h"
#include "ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace halvorin {
namespace {

const QChar kSeparator = QLatin1Char('/');

// Keeps empty as empty: IncludeTrailingChar alone would turn it into "/", the root folder.
QString FolderOrEmpty(const QString& folder) {
    return folder.isEmpty() ? QString() : IncludeTrailingChar(folder, kSeparator);
}

// Domains are compared without regard to case, and the folder must exist; otherwise the folder
// already found stays in use.
bool DeveloperOverrideApplies(const SystemFolders& system) {
    if (system.devDomain.isEmpty() || system.devSettingsFolder.isEmpty()) return false;
    return system.userDomain.toUpper() == system.devDomain.toUpper() &&
           QFileInfo(system.devSettingsFolder).isDir();
}

} // namespace

SystemFolders CurrentSystemFolders() {
    SystemFolders system;
    system.configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    system.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    system.tempFolder = QDir::tempPath();
    system.programFile = QCoreApplication::applicationFilePath();
    // Empty when the variable is unset, which cannot match the non-empty devDomain the override
    // requires.
    system.userDomain = qEnvironmentVariable("USERDOMAIN");
    system.devDomain = QString::fromUtf8(build::kDevDomain);
    system.devSettingsFolder = QString::fromUtf8(build::kDevSettingsDir);
    return system;
}

QString IncludeTrailingChar(const QString& text, QChar c) {
    return text.endsWith(c) ? text : text + c;
}

// "HALVORIN.x86.bin" gives "Halvorin". Without a dot indexOf returns -1, and left(-1) keeps the
// whole name.
QString DefaultTitle(const QString& programFile) {
    const QString name = QFileInfo(programFile).fileName();
    const QString base = name.left(name.indexOf(QLatin1Char('.')));
    return base.left(1) + base.mid(1).toLower();
}

// Cuts at the last dot, unlike DefaultTitle: "HALVORIN.x86.bin" gives "HALVORIN.x86.ini".
QString SettingsFileName(const QString& programFile) {
    const QString name = QFileInfo(programFile).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".ini");
}

QString FindSettingsFolder(const SystemFolders& system) {
    const QString makerFolder = system.configFolder + kSeparator + QStringLiteral("Kestrine");
    // Runs before the redirect is looked at, so the maker folder is made even when another folder
    // is used.
    QDir().mkpath(makerFolder);
    QString folder = IncludeTrailingChar(makerFolder, kSeparator);

    const QDir programFolder = QFileInfo(system.programFile).absoluteDir();
    const QString redirect = programFolder.filePath(QStringLiteral("usethis.ini"));
    if (QFileInfo::exists(redirect)) {
        // For a program in /opt/hal, Dir=../data leads to "/opt/data/": the path is made absolute
        // first, then cleaned.
        const QString dir = IniFile::load(redirect).readString(QStringLiteral("Settingsdir"),
                                                               QStringLiteral("Dir"), {});
        // An empty or relative value must not depend on where the program was started from:
        // empty means the configuration folder itself, relative is taken from the program's
        // own folder (a portable installation names a folder beside itself).
        if (dir.isEmpty())
            folder = IncludeTrailingChar(system.configFolder, kSeparator);
        else
            folder = IncludeTrailingChar(QDir::cleanPath(programFolder.absoluteFilePath(dir)),
                                         kSeparator);
    }
    return folder;
}

SettingsPaths DetermineSettingsPaths(const SystemFolders& system) {
    SettingsPaths paths;
    paths.settingsFolder = FindSettingsFolder(system);
    if (DeveloperOverrideApplies(system))
        paths.settingsFolder = IncludeTrailingChar(system.devSettingsFolder, kSeparator);
    paths.documentsFolder = FolderOrEmpty(system.documentsFolder);
    paths.tempFolder = IncludeTrailingChar(system.tempFolder, kSeparator);
    // Built after the override, so that the file lies in the folder finally chosen.
    paths.settingsFile = paths.settingsFolder + SettingsFileName(system.programFile);
    return paths;
}

QString ProgramListPath(const SettingsPaths& paths) {
    if (paths.documentsFolder.isEmpty()) return {};
    return paths.documentsFolder + QStringLiteral("Kestrine.ini");
}

bool HasProgramListFolder(const SettingsPaths& paths) {
    return !paths.documentsFolder.isEmpty() && QFileInfo(paths.documentsFolder).isDir();
}

bool RegisterProgram(const SettingsPaths& paths, const SystemFolders& system) {
    const QString list = ProgramListPath(paths);
    if (list.isEmpty()) return false;
    IniFile ini = IniFile::load(list);
    ini.writeString(QStringLiteral("Kestrine"), DefaultTitle(system.programFile),
                    QFileInfo(system.programFile).absoluteFilePath());
    return ini.save(list);
}

// Meant for one call per paths object: settingsFolder then ends in the title, and a second call
// would make a subfolder within it.
void MoveSettingsToAppFolder(SettingsPaths& paths, const QStringList& fileNames,
                             const QString& appTitle, const QString& programFile) {
    const QString subfolder = paths.settingsFolder + appTitle;
    if (!QDir().mkpath(subfolder)) return;
    for (const QString& name : fileNames) {
        const QString from = paths.settingsFolder + name;
        const QString to = subfolder + kSeparator + name;
        if (!QFileInfo(from).isFile() || QFileInfo::exists(to)) continue;
        if (!QFile::copy(from, to)) return;
        // The result is not checked: an original that stays is passed over next time, as its copy
        // exists.
        QFile::remove(from);
    }
    paths.settingsFolder = subfolder + kSeparator;
    paths.settingsFile = paths.settingsFolder + SettingsFileName(programFile);
}

} // namespace halvorin
