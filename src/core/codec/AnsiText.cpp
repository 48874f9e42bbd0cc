/*
 * Converts text between Unicode and a single-byte code page through a table of 256 characters. The
 * page number comes from an environment variable or else from the system locale. The AnsiCodec
 * constructor fills the table from iconv; decode indexes it and encode searches it. toAnsi and
 * fromAnsi share one codec, built at first use and kept for the run, so a later change of the
 * variable or locale has no effect on them.
 */
#include "core/codec/AnsiText.h"
#include "core/system/Report.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace codec {

int codePageForLocale(const QLocale& locale)
{
    // The script decides before the language because some languages are written in two:
    // Azerbaijani in Cyrillic gives 1251 here, in Latin letters 1254 below.
    if (locale.script() == QLocale::CyrillicScript)
        return 1251;
    switch (locale.language()) {
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Kazakh:
    case QLocale::Kyrgyz:
    case QLocale::Tajik:
    case QLocale::Mongolian:
    case QLocale::Tatar:
    case QLocale::Bashkir:
        return 1251;
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian:
    case QLocale::Bosnian:
    case QLocale::Serbian:  // Latin script; the Cyrillic one was taken above
        return 1250;
    case QLocale::Greek:
        return 1253;
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
        return 1254;
    case QLocale::Hebrew:
        return 1255;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
        return 1256;
    case QLocale::Lithuanian:
    case QLocale::Latvian:
    case QLocale::Estonian:
        return 1257;
    case QLocale::Vietnamese:
        return 1258;
    default:
        return 1252;
    }
}

int parseCodePage(const QString& text)
{
    // Plain string work: a regular expression costs half a megabyte of pages
    // for one look at one variable.
    QString number = text.trimmed().toLower();
    for (const QLatin1String prefix : {QLatin1String("windows-"), QLatin1String("cp")})
        if (number.startsWith(prefix)) {
            // At most one prefix is taken off, so "cp1251" leaves "1251", but "cpcp1251" leaves a
            // text that fails the digit test.
            number = number.mid(prefix.size());
            break;
        }
    // Comparing with '0' to '9' refuses signs and the digits of other scripts, and the fixed
    // length of four keeps toInt from overflowing.
    const bool digits = number.size() == 4 && std::all_of(number.begin(), number.end(), [](QChar c) {
                            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                        });
    const int page = digits ? number.toInt() : 0;
    return page >= 1250 && page <= 1258 ? page : 0;
}

int activeCodePage()
{
    const QString chosen = qEnvironmentVariable("ZINTRA_CODEPAGE");
    // 0 is no code page, so it can stand for "not given or not known" and lead on to the locale.
    if (const int fromEnv = parseCodePage(chosen))
        return fromEnv;
    const int fromLocale = codePageForLocale(QLocale::system());
    if (!chosen.isEmpty())
        sys::reportError(
            QStringLiteral("ZINTRA_CODEPAGE=%1 is not a Windows ANSI code page (1250 to 1258); using %2 instead")
                .arg(chosen)
                .arg(fromLocale));
    return fromLocale;
}

QString leftCodePoints(const QString& text, int count)
{
    // units counts UTF-16 units while n counts code points. With "a", an emoji and "b", a count of
    // 2 moves units from 0 to 1 to 3, and the cut falls behind the whole emoji. A surrogate
    // without its partner counts as one.
    int units = 0;
    for (int n = 0; n < count && units < text.size(); ++n)
        units +=
            text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate() ? 2 : 1;
    return text.left(units);
}

int codePointCount(const QString& text)
{
    return int(text.toUcs4().size());
}

QString printable(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    return text;
}

// The byte-to-character table is read from the C library's converter once per
// codec; bytes the code page leaves undefined decode as "?".
AnsiCodec::AnsiCodec(int codePage) : codePage_(codePage)
{
    for (char32_t& c : toUnicode_)
        c = U'?';
    const QByteArray name = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-32LE", name.constData());
    // Without a converter for the page, ASCII still maps to itself and the upper 128 bytes stay
    // "?".
    if (cd == iconv_t(-1)) {
        for (int b = 0; b < 128; ++b)
            toUnicode_[b] = char32_t(b);
        return;
    }
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        char out[16];
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        // Returns the converter to its initial state, so that nothing left from one byte can
        // affect the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // flush a held base letter
        // A character takes 4 bytes in UTF-32, so fewer means that the byte gave none. It is put
        // together from single bytes, lowest first, which works in any host byte order.
        if (r != size_t(-1) && sizeof out - outLeft >= 4) {
            const auto* u = reinterpret_cast<const unsigned char*>(out);
            toUnicode_[b] = char32_t(u[0] | u[1] << 8 | u[2] << 16 | u[3] << 24);
        }
    }
    iconv_close(cd);
}

QByteArray AnsiCodec::encode(const QString& text) const
{
    QByteArray result;
    result.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        char byte = '?';
        for (int b = 0; b < 256; ++b) {
            // Undefined bytes hold "?" in the table too, so a real "?" may match only its own
            // byte. If several bytes map to one character, the lowest is used.
            if (toUnicode_[b] == c && !(c == U'?' && b != '?')) {
                byte = char(b);
                break;
            }
        }
        result.append(byte);
    }
    return result;
}

QString AnsiCodec::decode(const QByteArray& bytes) const
{
    QString result;
    result.reserve(bytes.size());
    for (char b : bytes) {
        // char may be signed: without the cast, byte 0xC0 would index the table at -64.
        const char32_t c = toUnicode_[static_cast<unsigned char>(b)];
        result.append(QString::fromUcs4(&c, 1));
    }
    return result;
}

static const AnsiCodec& activeCodec()
{
    // Built on the first call only, so a bad ZINTRA_CODEPAGE is reported once from here and not at
    // each conversion.
    static const AnsiCodec codec(activeCodePage());
    return codec;
}

QByteArray toAnsi(const QString& text)
{
    return activeCodec().encode(text);
}

QString fromAnsi(const QByteArray& bytes)
{
    return activeCodec().decode(bytes);
}

}  // namespace codec
