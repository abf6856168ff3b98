// scripts/test's filter of ctest's output: passing tests become a count, while failures
// (with their output), skipped tests and the summary pass through, for a terminal and for
// a CI log alike.
#include "shell_run.h"
#include "temp_dir.h"
#include "test_locations.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace halvorin {
namespace {

using test::Quoted;
using test::RunShell;

const std::string kFilter = (halvorin::test::SourceDir() / "scripts/test-progress").string();

// What ctest prints for 250 tests, of which #7 fails and #9 is skipped.
std::string CtestOutput() {
    std::string out = "Test project /work/build\n";
    // Each test gives a "Start" line and a result line, as in a real run; only the failing one
    // adds output of its own, which the filter cannot recognise by ctest's layout.
    for (int i = 1; i <= 250; ++i) {
        const std::string n = std::to_string(i);
        out += "      Start " + n + ": Suite.Case" + n + "\n";
        if (i == 7)
            out += n + "/250 Test   #" + n + ": Suite.Case" + n +
                   " ....***Failed    0.10 sec\nexpected 1, got 2\n";
        else if (i == 9)
            out += n + "/250 Test   #" + n + ": Suite.Case" + n + " ....***Skipped   0.00 sec\n";
        else
            out +=
                n + "/250 Test   #" + n + ": Suite.Case" + n + " .........   Passed    0.01 sec\n";
    }
    return out + "\n99% tests passed, 1 tests failed out of 250\n";
}

TEST(TestProgress, PassingTestsBecomeACountAndTheRestPassesThrough) {
    test::TempDir dir;
    test::WriteText(dir / "ctest.txt", CtestOutput());
    // The option carries its leading blank, so it can be appended straight to the command, and the
    // empty mode adds nothing.
    for (const std::string mode : {"", " --tty"}) {
        SCOPED_TRACE(mode.empty() ? "log" : "terminal");
        const test::ShellResult r =
            RunShell("sh " + Quoted(kFilter) + mode + " < " + Quoted((dir / "ctest.txt").string()));
        EXPECT_EQ(r.status, 0);
        // The search minds the case: the summary's "tests passed" has a small p and does not trip
        // it.
        EXPECT_EQ(r.out.find("Passed"), std::string::npos) << "no passing test named";
        EXPECT_EQ(r.out.find("Start "), std::string::npos);
        EXPECT_NE(r.out.find("Suite.Case7 ....***Failed"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("expected 1, got 2\n"), std::string::npos);
        EXPECT_NE(r.out.find("Suite.Case9 ....***Skipped"), std::string::npos);
        EXPECT_NE(r.out.find("99% tests passed, 1 tests failed out of 250\n"), std::string::npos);
        EXPECT_NE(r.out.find("250/250 tests"), std::string::npos) << "the count reaches the end";
        if (mode.empty()) {
            // In a log the count stands on lines of its own, here the one at 200 of 250.
            EXPECT_NE(r.out.find("\n200/250 tests\n"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find('\r'), std::string::npos) << "a log gets whole lines";
            // The input has 504 lines: the project line, 500 for the tests, one of failure output,
            // and a blank line with the summary. Fewer than 15 may remain, which keeps the count
            // from being printed for each test.
            EXPECT_LT(std::count(r.out.begin(), r.out.end(), '\n'), 15);
        }
    }
}

} // namespace
} // namespace halvorin
