#include "script_watch.h"

#include "decompression_pass.h"
#include "path_text.h"
#include "run_script.h"

#include <QFileInfo>
#include <filesystem>

namespace halvorin {

// A look twice a second is one stat: cheaper to reason about than a file-system watch,
// which does not work on every file system the temporary folder may lie on.
constexpr int kLookInterval = 500;

ScriptWatch::ScriptWatch(const QString& script, qint64 files, QObject* parent)
    : QObject(parent), folder_(QFileInfo(script).absolutePath()), files_(files) {
    connect(&timer_, &QTimer::timeout, this, &ScriptWatch::look);
    timer_.start(kLookInterval);
}

void RemoveScriptFolder(const QString& folder) {
    const std::filesystem::path path = ToPath(folder);
    std::error_code ignored;
    std::filesystem::remove(path / kRunScriptName, ignored);
    std::filesystem::remove(path / kRunStatusName, ignored);
    std::filesystem::remove(path, ignored);
}

void ScriptWatch::look() {
    const std::filesystem::path folder = ToPath(folder_);
    const std::optional<ScriptStatus> status = ReadScriptStatus(folder / kRunStatusName);
    if (!status) return;
    timer_.stop();
    RemoveScriptFolder(folder_);
    emit finished(*status);
}

} // namespace halvorin
