#pragma once

#include <QString>
#include <QStringList>

namespace halvorin {

// The pictures (PNG, JPG, GIF, of any case) in the tree below folder, sorted by path
// without regard to case. Unreadable subfolders are left out. Runs on any thread.
QStringList PicturesBelow(const QString& folder);

} // namespace halvorin
