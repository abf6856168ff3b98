#pragma once

#include "script_launch.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace halvorin {

// Removes a private script folder with what the pass and the script put there; anything
// else keeps it.
void RemoveScriptFolder(const QString& folder);

// Waits for the decompression script to end, whether it runs in a terminal window or
// unseen: the script leaves its status file beside itself when it ends, and this looks for
// it. Once it is there the private folder goes (script and status) and finished is emitted.
class ScriptWatch : public QObject {
    Q_OBJECT

  public:
    ScriptWatch(const QString& script, qint64 files, QObject* parent = nullptr);

    qint64 files() const { return files_; }

  signals:
    void finished(const halvorin::ScriptStatus& status);

  private:
    void look();

    QString folder_;
    qint64 files_;
    QTimer timer_;
};

} // namespace halvorin

Q_DECLARE_METATYPE(halvorin::ScriptStatus)
