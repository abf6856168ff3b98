// The status bar's text wraps within the bar's width: all of it stays readable, the bar
// grows only by the lines the text needs, and the window keeps its width.
#include "status_line.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace halvorin {
namespace {

class StatusLineTest : public ::testing::Test {
  protected:
    StatusLineTest() {
        line = new StatusLine;
        window.statusBar()->addWidget(line, 1);
        window.resize(400, 300);
        window.show();
        settle();
    }
    // Layout requests travel as posted events.
    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    int barHeight() { return window.statusBar()->height(); }

    QMainWindow window;
    StatusLine* line = nullptr;
};

TEST_F(StatusLineTest, ALongTextWrapsWithinTheWindowAndShowsEveryLine) {
    line->setText(QStringLiteral("kurz"));
    settle();
    const int oneLine = barHeight();

    const QString text = QStringLiteral("3 Bilder geschrieben, keine Fehler. Rohdateien: 0 "
                                        "gelöscht, 3 behalten (Gründe in der Fehlerliste). "
                                        "1 Datei gehört nicht zu diesem Produkt (behalten)");
    line->setText(text);
    settle();
    EXPECT_EQ(window.width(), 400);
    EXPECT_GT(barHeight(), oneLine);
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));
    // No taller than its lines: not one word a line.
    EXPECT_LT(line->height(), 2 * line->heightForWidth(line->width()));

    // Wider, the text needs fewer lines and the bar gives the room back.
    const int narrow = barHeight();
    window.resize(1600, 300);
    settle();
    EXPECT_LT(barHeight(), narrow);
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));

    line->setText(QStringLiteral("kurz"));
    settle();
    EXPECT_EQ(barHeight(), oneLine);
}

} // namespace
} // namespace halvorin
