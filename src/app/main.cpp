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
#include <cstdlib>

#ifdef HALVORIN_HAVE_ABOUT
#include "infodialog.h"
#endif

namespace {

// Said, in German and English, wherever the window cannot open; the same conversions run
// without one.
void NoDisplay() {
    std::fputs("halvorin: keine grafische Anzeige gefunden, ohne Fenster konvertiert "
               "halvorin-cli (halvorin-cli --help) / no graphical display found; "
               "halvorin-cli converts without a window\n",
               stderr);
    std::exit(1);
}

QtMessageHandler qtHandler = nullptr;

// Qt ends the process with an abort when no platform plugin can start, after handing its
// message to the message handler: the handler ends it first, with our message. Other
// messages go on to Qt's own handler.
void FatalBeforeTheWindow(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type == QtFatalMsg) NoDisplay();
    if (qtHandler) qtHandler(type, context, message);
}

// Where the platform would be X11 or Wayland but neither names a display, Qt is not asked.
bool DisplayNamed() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace halvorin;
    if (!DisplayNamed()) NoDisplay();
    qtHandler = qInstallMessageHandler(FatalBeforeTheWindow);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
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
