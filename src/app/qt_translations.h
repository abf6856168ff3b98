#pragma once

#include <QLocale>

class QCoreApplication;

namespace halvorin {

// Qt's own texts (the folder dialog, Yes and No, Cancel) in the user's language, from the
// translations Qt ships (Debian: qt6-translations-l10n). The window's own texts are German
// in any case. False when Qt has no translation for the locale (English needs none).
bool InstallQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

} // namespace halvorin
