// Every command of the table can be reached from both front ends: the window lists it in the
// menu of its target and runs it, and halvorin-cli lists it and runs it by its id. A product
// added to the table therefore appears in both with no other edit.
#include "cli_options.h"
#include "cli_run.h"
#include "main_menu.h"
#include "window_fixture.h"

#include <QMenu>
#include <QMenuBar>
#include <sstream>

namespace halvorin::test {
namespace {

class CommandReachTest : public WindowTest {};

// The menu a command's target files it under.
const MenuEntry* MenuOf(const Command& command) {
    for (const MenuEntry& menu : MainMenuTable())
        if (menu.products == command.target) return &menu;
    return nullptr;
}

TEST_F(CommandReachTest, EveryCommandIsAnItemOfItsTargetsMenuAndRunsItsCommand) {
    QDir().mkpath(Q(dir / "empty"));
    TVoyagermain& w = open();
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.id);
        const MenuEntry* entry = MenuOf(command);
        ASSERT_NE(entry, nullptr) << "no menu lists the command's target";
        QAction* action = item(command.id.c_str());
        ASSERT_NE(action, nullptr);
        auto* menu = qobject_cast<QMenu*>(action->parent());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), entry->name);
        EXPECT_TRUE(w.menuBar()->actions().contains(menu->menuAction()));
        EXPECT_EQ(action->text(), QString::fromStdString(command.caption));
        EXPECT_TRUE(action->isEnabled());

        shell->folderAnswers = {Q(dir / "empty")};
        action->trigger();
        ASSERT_TRUE(waitForIdle());
        EXPECT_TRUE(shell->folderAnswers.empty()) << "the item asked for its folder";
        // An empty folder holds nothing of any product: the run of this very command says so.
        EXPECT_TRUE(w.windowTitle().endsWith("nichts gefunden")) << w.windowTitle().toStdString();
        const QString product = QString::fromStdString(command.caption).remove(u'&');
        if (!command.decompress) {
            EXPECT_TRUE(w.statusText().contains(product)) << w.statusText().toStdString();
        }
    }
}

TEST(CommandReach, EveryCommandIsListedAndRunByTheCli) {
    TempDir dir;
    std::filesystem::create_directories(dir / "empty");
    std::ostringstream list;
    std::ostringstream errors;
    RunControl control;
    EXPECT_EQ(cli::RunCli(cli::ParseArguments({"--list"}), list, errors, false, control),
              cli::kExitOk);
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.id);
        EXPECT_NE(list.str().find(command.id + '\t'), std::string::npos);
        const cli::CliOptions options = cli::ParseArguments({command.id, (dir / "empty").string()});
        EXPECT_EQ(options.command, command.id);
        std::ostringstream out;
        EXPECT_EQ(cli::RunCli(options, out, errors, false, control), cli::kExitOk);
        EXPECT_EQ(out.str().rfind(command.id + ": ", 0), 0u) << out.str();
    }
}

} // namespace
} // namespace halvorin::test
