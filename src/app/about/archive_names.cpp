/*
 * Derives the proposed path for the downloaded archive and the save dialog's filter by string work
 * alone, without touching the disk.
 */
#include "archive_names.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace halvorin {

QString ChangeExtension(const QString& path, const QString& extension) {
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the name belongs to a folder: in /opt/app.d/tool the name starts at 11 and the
    // dot is at 8, so the extension is appended.
    const qsizetype stemEnd = dot >= nameStart ? dot : path.size();
    return path.left(stemEnd) + extension;
}

QString QtFileFilter(const QString& pairs) {
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        const QString& description = parts[i];
        // "Anything (*.*)" already ends with its pattern and is kept, so the pattern does not
        // appear twice.
        filters += description.endsWith(u'(' + patterns + u')')
                       ? description
                       : description + QStringLiteral(" (") + patterns + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

QString ProposedArchivePath(const QString& programFile, bool programFolderWritable,
                            const QString& fallbackFolder) {
    const QString proposed = ChangeExtension(programFile, QStringLiteral(".zip"));
    if (programFolderWritable || fallbackFolder.isEmpty()) return proposed;
    return QDir(fallbackFolder).filePath(QFileInfo(proposed).fileName());
}

} // namespace halvorin
