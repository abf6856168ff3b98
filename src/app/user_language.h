#pragma once

#include <QLocale>

namespace halvorin {

// 0 German, 1 English, 2 any other language; the about box chooses its texts by it.
int UserLanguage(QLocale::Language language);
// From the user's locale.
int UserLanguage();

} // namespace halvorin
