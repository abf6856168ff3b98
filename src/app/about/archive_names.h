#pragma once

#include <QString>

namespace halvorin {

// Replaces the extension of the file name (not of a folder) from its last dot on; a name
// without a dot gets `extension` appended. `extension` includes the dot.
QString ChangeExtension(const QString& path, const QString& extension);

// "description|pattern|description|pattern" as Qt's file dialogs want it:
// "description (pattern);;description (pattern)".
QString QtFileFilter(const QString& pairs);

// Where the save dialog proposes to put the archive: the program file's path with ".zip", or
// the same name in `fallbackFolder` when the program folder cannot be written to (an installed
// program on Linux usually lives in a system folder).
QString ProposedArchivePath(const QString& programFile, bool programFolderWritable,
                            const QString& fallbackFolder);

} // namespace halvorin
