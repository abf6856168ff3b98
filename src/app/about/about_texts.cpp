/*
 * Supplies the about box's wording in German or English, and the formatted values that go into it.
 * AboutTextsFor picks a whole table, the two format functions turn a version or a file time into
 * text, and FillMessage puts such strings into a message pattern. FillMessage does no number
 * formatting itself, so values must arrive as finished text. The table's language is chosen
 * independently of the QLocale used for formatting.
 */
#include "about_texts.h"

namespace halvorin {

// The initialisers must keep the field order of AboutTexts, and a field left out would silently
// become an empty string. Messages with two %f name the installed version first, then the
// server's. FillMessage does not replace the %1 in linkFailure.
AboutTexts GermanAboutTexts() {
    return {
        .datePrefix = QStringLiteral("vom "),
        .captionPrefix = QStringLiteral("Info über "),
        .upgradeQuestion = QStringLiteral("Version %f, auf dem Server ist %f.\nAktualisieren?"),
        .progress = QStringLiteral("Heruntergeladen %d von %d Bytes"),
        .launchFailure = QStringLiteral("ZIP Entpacker kann nicht geöffnet werden !"),
        .afterDownload = QStringLiteral(
            "Installierte Version %f\nVersion auf dem Server %f\nBitte beenden Sie nun zuerst "
            "dieses Programm.\nDanach entpacken Sie nun die Dateien im Zip Archiv in ihr "
            "Programmverzeichnis"),
        .connectionError = QStringLiteral("Problem beim Verbinden mit dem Server"),
        .noNewerVersion =
            QStringLiteral("Derzeit befindet sich keine aktuellere Version auf dem Server"),
        .saveFilter = QStringLiteral("Alles (*.*)|*.*"),
        .getNewVersionCaption = QStringLiteral("&Neue Version"),
        .homepageCaption = QStringLiteral("&Homepage"),
        .emailCaption = QStringLiteral("&Mail schreiben"),
        .copyright = QStringLiteral("© Kestrine. Freie Software, Lizenz GPL-3.0-or-later"),
        .linkFailure = QStringLiteral("Die Adresse kann nicht geöffnet werden (kein Webbrowser "
                                      "oder E-Mail-Programm eingerichtet?). Bitte kopieren Sie "
                                      "sie:\n%1"),
        .versionHint = QStringLiteral("Geben Sie diese Informationen bei Kontaktaufnahme an"),
        .dateHint = QStringLiteral("Speicherdatum dieser Version"),
        .copyrightHint = QStringLiteral(
            "Sie dürfen das Programm nach der GNU General Public License, Version 3 oder "
            "später, weitergeben und verändern. Es kommt ohne jede Gewährleistung."),
        .homepageLabelHint = QStringLiteral("Die Homepage mit interessanten Themen"),
        .getNewVersionHint =
            QStringLiteral("Holt eine neue Version dieses Programmes über das Internet"),
        .homepageButtonHint = QStringLiteral("Springt zur Homepage des Autors"),
        .emailHint = QStringLiteral("Schreibt E-Mail an den Autor"),
    };
}

// Each pattern needs the same marks in the same order as its German counterpart, so that one list
// of values fits both; progress, for example, takes the received bytes before the total.
AboutTexts EnglishAboutTexts() {
    return {
        .datePrefix = QStringLiteral("from : "),
        .captionPrefix = QStringLiteral("Info about "),
        .upgradeQuestion =
            QStringLiteral("Version %f, on the Server you find %f.\ndo you want to upgrade?"),
        .progress = QStringLiteral("%d of %d Bytes downloaded"),
        .launchFailure = QStringLiteral("ZIP Decompressor can not be started!"),
        .afterDownload = QStringLiteral(
            "Installed version %f\nVersion on the Server %f\nPlease close now this "
            "program.\nafter that pleas unzip the files of the zip archive in the installation "
            "folder"),
        .connectionError = QStringLiteral("Error when connecting the server!"),
        .noNewerVersion = QStringLiteral("You have the actual version installed!"),
        .saveFilter = QStringLiteral("Anything (*.*)|*.*"),
        .getNewVersionCaption = QStringLiteral("&Get new version"),
        .homepageCaption = QStringLiteral("Visit &homepage"),
        .emailCaption = QStringLiteral("Send &email"),
        .copyright = QStringLiteral("© Kestrine. Free software, licence GPL-3.0-or-later"),
        .linkFailure = QStringLiteral("The address cannot be opened (no web browser or mail "
                                      "program set up?). Please copy it:\n%1"),
        .versionHint = QStringLiteral("Please give this information when you contact us"),
        .dateHint = QStringLiteral("The date this version was saved"),
        .copyrightHint = QStringLiteral(
            "You may share and change this program under the GNU General Public License, "
            "version 3 or later. It comes with no warranty."),
        .homepageLabelHint = QStringLiteral("The home page, with more to discover"),
        .getNewVersionHint =
            QStringLiteral("Fetches a new version of this program over the Internet"),
        .homepageButtonHint = QStringLiteral("Opens the author's home page"),
        .emailHint = QStringLiteral("Writes an e-mail to the author"),
    };
}

AboutTexts AboutTextsFor(int userLanguage) {
    return userLanguage == 0 ? GermanAboutTexts() : EnglishAboutTexts();
}

// The option is set on a copy because the caller's locale is const. Without it, 1234.5 would read
// 1,234.50 in US English instead of 1234.50.
QString FormatVersionNumber(double number, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(number, 'f', 2);
}

QString FormatFileDate(const QDateTime& time, const QLocale& locale) {
    const QString date = locale.toString(time.date(), QLocale::ShortFormat);
    if (time.time() == QTime(0, 0)) return date;
    // Qt's long time format names the time zone ("t"); a file date reads better without it.
    QString format;
    // Quoted text in a time format is literal, so a t inside quotes stays and one outside is
    // dropped. A doubled quote flips the flag twice and leaves it unchanged.
    bool quoted = false;
    for (const QChar c : locale.timeFormat(QLocale::LongFormat)) {
        if (c == u'\'') quoted = !quoted;
        if (quoted || c != u't') format += c;
    }
    // Removing the zone from HH:mm:ss t leaves a blank at the end, which trimmed takes off.
    return date + u' ' + locale.toString(time.time(), format.trimmed());
}

// Goes over the pattern once, so a %f or %d inside an inserted value is not replaced in turn. Both
// marks draw on the same list: "%d of %d" with 10 and 20 gives "10 of 20". Surplus marks stay in
// the text and surplus values are ignored.
QString FillMessage(const QString& pattern, const QStringList& values) {
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // A % at the very end is copied as it is; the size check keeps the look at the next
        // character in range.
        const bool mark = pattern[i] == u'%' && i + 1 < pattern.size() &&
                          (pattern[i + 1] == u'f' || pattern[i + 1] == u'd');
        if (mark && next < values.size()) {
            result += values[next++];
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

} // namespace halvorin
