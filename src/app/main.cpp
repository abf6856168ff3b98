// halvorin: the desktop program.
#include "build_settings.h"
#include "main_window.h"
#include "qt_translations.h"
#include "settings_paths.h"
#include "shell.h"
#include "user_language.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>

#ifdef HALVORIN_HAVE_ABOUT
#include "infodialog.h"
#endif

int main(int argc, char* argv[]) {
    using namespace halvorin;
    QApplication app(argc, argv);
    InstallQtTranslations(app);

    // The settings folders are fixed before the program names itself or opens a window;
    // the program list gets the name the program has until then.
    const SystemFolders system = CurrentSystemFolders();
    SettingsPaths paths = DetermineSettingsPaths(system);
    // Without a documents folder there is no list to keep: nothing to warn about at
    // every start.
    if (HasProgramListFolder(paths) && !RegisterProgram(paths, system))
        std::fprintf(stderr, "halvorin: cannot record the program in %s\n",
                     qPrintable(QDir::toNativeSeparators(ProgramListPath(paths))));

    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationVersion(QString::fromUtf8(build::kVersion));
    QApplication::setDesktopFileName(QStringLiteral("halvorin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/halvorin.png")));

    TVoyagermain window(paths, system.programFile, MakeDesktopShell());
#ifdef HALVORIN_HAVE_ABOUT
    window.setInfoDialog(new TInfoDialog(UserLanguage(), &window));
#endif
    window.show();
    // Closing the window ends the loop at once, also during a run; the window's destructor
    // then lets the run finish the files in hand.
    return app.exec();
}
