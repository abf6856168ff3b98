// Started where no window can open, the program says so in one line, in German and English,
// names halvorin-cli, and ends with status 1 instead of Qt's abort.
#include "test_locations.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

TEST(NoDisplay, TheProgramPointsToTheCliAndEndsWithStatusOne) {
    const struct {
        const char* how;
        const char* display; // nullptr: none named
        QStringList arguments;
    } cases[] = {
        {"no display named", nullptr, {}},
        {"no display named, --help", nullptr, {QStringLiteral("--help")}},
        {"a display nobody serves", ":77", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The child keeps the rest of the environment. All three variables must go, since any one
        // left over from the test machine could give Qt a display or a platform such as offscreen,
        // and the program would then start normally.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        if (c.display) environment.insert(QStringLiteral("DISPLAY"), QLatin1String(c.display));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(
            QString::fromStdString((halvorin::test::BinaryDir() / "bin/halvorin").string()),
            c.arguments);
        // False after 60 seconds, or if the program could not be started; stopping here keeps the
        // checks below from reading the result of a process that has not ended.
        ASSERT_TRUE(program.waitForFinished(60000));
        // An abort counts as CrashExit, and exitCode() only means something after a normal exit.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        // Qt may write lines of its own to stderr, so only those holding the program's prefix are
        // counted.
        const QStringList lines = QString::fromUtf8(program.readAllStandardError())
                                      .split(u'\n', Qt::SkipEmptyParts)
                                      .filter(QStringLiteral("halvorin:"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains("halvorin-cli"));
        EXPECT_TRUE(lines[0].contains("keine grafische Anzeige"));
        EXPECT_TRUE(lines[0].contains("no graphical display"));
    }
}

} // namespace
