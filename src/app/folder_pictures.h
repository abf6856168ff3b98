#pragma once

#include <QString>
#include <QStringList>

namespace halvorin {

// The pictures (PNG, JPG, GIF, of any case) in the tree below folder, sorted by path in
// the order a user counts (natural_order.h). Unreadable subfolders are left out. Runs on
// any thread.
QStringList PicturesBelow(const QString& folder);

} // namespace halvorin
