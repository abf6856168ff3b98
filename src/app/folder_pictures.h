#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

namespace halvorin {

// The pictures (PNG, JPG, GIF, of any case) in the tree below folder, sorted by path in
// the order a user counts (natural_order.h). Unreadable subfolders are left out. Runs on
// any thread.
// Stops early, with what it found so far, once stop is set.
QStringList PicturesBelow(const QString& folder, const std::atomic<bool>* stop = nullptr);

} // namespace halvorin
