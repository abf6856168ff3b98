/*
 * Walks the tree with one iterator, keeps files by suffix alone and sorts once the walk has ended.
 */
#include "folder_pictures.h"

#include "natural_order.h"

#include <QDirIterator>
#include <algorithm>

namespace halvorin {

QStringList PicturesBelow(const QString& folder, const std::atomic<bool>* stop) {
    QStringList pictures;
    QDirIterator all(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (all.hasNext() && !(stop && *stop)) {
        const QString path = all.next();
        // Only the text after the last dot counts: "a.tar.PNG" passes, "a.jpeg" does not.
        const QString suffix = all.fileInfo().suffix().toLower();
        if (suffix == u"png" || suffix == u"jpg" || suffix == u"gif") pictures << path;
    }
    std::sort(pictures.begin(), pictures.end(), NaturalLess);
    return pictures;
}

} // namespace halvorin
