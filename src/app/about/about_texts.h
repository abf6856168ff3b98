#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace halvorin {

// The about box's texts that depend on the user's language. In the messages %f stands for a
// version number and %d for a byte count, filled in order by FillMessage.
struct AboutTexts {
    QString datePrefix;
    QString captionPrefix;
    QString upgradeQuestion;
    QString progress;
    QString launchFailure;
    QString afterDownload;
    QString connectionError;
    QString noNewerVersion;
    QString saveFilter; // "description|pattern" pairs, as the save dialog's filter
    QString getNewVersionCaption;
    QString homepageCaption;
    QString emailCaption;
    QString copyright;   // with the licence
    QString linkFailure; // %1: the address that could not be opened, to copy
    // The hints (tooltips) of the labels and buttons.
    QString versionHint;
    QString dateHint;
    QString copyrightHint;
    QString homepageLabelHint;
    QString getNewVersionHint;
    QString homepageButtonHint;
    QString emailHint;
};

AboutTexts GermanAboutTexts();
AboutTexts EnglishAboutTexts();
// 0 German; English for every other language.
AboutTexts AboutTextsFor(int userLanguage);

// A version number with two decimals and the locale's decimal separator, no group separator.
QString FormatVersionNumber(double number, const QLocale& locale = QLocale());

// The program file's date as the about box shows it: the locale's short date, a blank and its
// long time without the time zone; the time is left out at exactly midnight.
QString FormatFileDate(const QDateTime& time, const QLocale& locale = QLocale());

// Puts `values` in place of the %f and %d marks of `pattern`, one after the other.
QString FillMessage(const QString& pattern, const QStringList& values);

} // namespace halvorin
