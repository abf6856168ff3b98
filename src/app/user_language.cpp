/*
 * Maps a Qt language to a text number; the overload without an argument asks the system locale.
 */
#include "user_language.h"

namespace halvorin {

int UserLanguage(QLocale::Language language) {
    switch (language) {
    case QLocale::German:
        return 0;
    case QLocale::English:
        return 1;
    default:
        return 2;
    }
}

int UserLanguage() {
    return UserLanguage(QLocale::system().language());
}

} // namespace halvorin
