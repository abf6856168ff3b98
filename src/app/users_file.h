#pragma once

#include <QString>

namespace halvorin {

// The file a user knows a reported file by. A second pass converts the intermediate image
// the first pass decompressed (".xxx") from the user's compressed file (".imq"): where that
// file still lies beside it, the report names it. Any other path is returned unchanged.
QString UsersOwnFile(const QString& path);

} // namespace halvorin
