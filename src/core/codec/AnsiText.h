#pragma once

// Single-byte Windows ANSI text, as the game's files store names and titles.
// The code page follows the user's locale the way Windows picks its ANSI code
// page; the environment variable ZINTRA_CODEPAGE overrides it ("1251",
// "windows-1251" and "CP1251" all name the same page).

#include <QByteArray>
#include <QLocale>
#include <QString>

namespace codec {

// The code page number Windows would use for this locale (1250..1258).
int codePageForLocale(const QLocale& locale);

// The code page a name gives: 1250..1258 from "1251", "cp1251" or
// "windows-1251" (any case, spaces around); 0 for anything else.
int parseCodePage(const QString& text);

// The code page in force: ZINTRA_CODEPAGE if set and known, else the locale's
// (an unknown ZINTRA_CODEPAGE is named on standard error with the page used).
int activeCodePage();

// Name limits count characters as the player sees them: code points, so that an
// emoji or another character outside the basic plane takes one place, not two.
QString leftCodePoints(const QString& text, int count);
int codePointCount(const QString& text);

// A stored name as shown: control characters (a carriage return would start a
// new row of a column) become "?".
QString printable(QString text);

// One code page's conversion in both directions. Characters without a mapping
// become "?".
class AnsiCodec {
public:
    explicit AnsiCodec(int codePage);

    int codePage() const { return codePage_; }
    QByteArray encode(const QString& text) const;
    QString decode(const QByteArray& bytes) const;

private:
    int codePage_;
    char32_t toUnicode_[256];
};

// Conversion with the active code page.
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

}  // namespace codec
