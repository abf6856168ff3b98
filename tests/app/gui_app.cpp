// One QGuiApplication, on the offscreen platform, for tests of the shell's parts that
// need no widgets.
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

class QtGuiApplication : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[16] = "run_worker";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQtGuiApplication =
    ::testing::AddGlobalTestEnvironment(new QtGuiApplication);

} // namespace
