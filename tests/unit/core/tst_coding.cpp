/*
 * Checks the coding of integers, flags, length-prefixed strings and ANSI text against byte
 * sequences written out by hand, and the choice of a code page from a locale or a name. All tests
 * but one are driven by rows: Qt calls the _data function, then runs the test once a row, and a
 * column must be fetched under the name and type it was added with. Integers and text are tested
 * in both directions against the same bytes, so a reader and a writer that share a mistake cannot
 * hide it. The tests share no state.
 */
#include "core/codec/AnsiText.h"
#include "core/codec/Coding.h"

#include <QTest>

using codec::Byte;

class TestCoding : public QObject {
    Q_OBJECT
private slots:
    void integers_data();
    void integers();
    void flags_data();
    void flags();
    void strings_data();
    void strings();
    void writerCutsAndZeroes();
    void codePageForLocale_data();
    void codePageForLocale();
    void codePageNames_data();
    void codePageNames();
    void codec_data();
    void codec();
};

void TestCoding::integers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << QByteArray::fromHex("00000000") << 0;
    // Lowest byte first: 0xCE + 0x07 * 256 = 206 + 1792 = 1998.
    QTest::newRow("1998 marker") << QByteArray::fromHex("ce070000") << 1998;
    QTest::newRow("minus one") << QByteArray::fromHex("ffffffff") << -1;
    // The sign bit sits in the fourth byte.
    QTest::newRow("most negative") << QByteArray::fromHex("00000080") << std::numeric_limits<int>::min();
    // Four different bytes, so a swap of any two shows.
    QTest::newRow("byte order") << QByteArray::fromHex("78563412") << 0x12345678;
}

void TestCoding::integers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, value);
    QCOMPARE(codec::readI32(reinterpret_cast<const Byte*>(bytes.constData())), value);
    Byte out[4];
    codec::writeI32(out, value);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 4), bytes);
}

void TestCoding::flags_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("value");
    QTest::newRow("flag read as 0") << QByteArray::fromHex("00000000") << false;
    QTest::newRow("flag read as 1") << QByteArray::fromHex("01000000") << true;
    QTest::newRow("flag read as -1") << QByteArray::fromHex("ffffffff") << true;
    // Only the fourth byte is set; a reader that tested just the first byte would give false.
    QTest::newRow("flag only high byte") << QByteArray::fromHex("00000001") << true;
}

void TestCoding::flags()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, value);
    QCOMPARE(codec::readFlag(reinterpret_cast<const Byte*>(bytes.constData())), value);
    Byte out[4];
    codec::writeFlag(out, value);
    // True is written as -1 whatever nonzero value was read, so the row with 1 does not come back
    // as its own bytes. That is why the number is compared here and not the field.
    QCOMPARE(codec::readI32(out), value ? -1 : 0);
}

// A field is a length byte followed by capacity bytes, so a capacity of 3 takes 4 bytes.
void TestCoding::strings_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray::fromHex("00414243") << 3 << QByteArray();
    // The literal is split because A and B are hex digits and would otherwise join the \x02
    // escape. The Z lies behind the length of 2 and must not be returned.
    QTest::newRow("bytes behind the length ignored") << QByteArray("\x02"
                                                                   "ABZ",
                                                                   4)
                                                     << 3 << QByteArray("AB");
    QTest::newRow("full") << QByteArray("\x03"
                                        "ABC",
                                        4)
                          << 3 << QByteArray("ABC");
    // A length of 255 is cut to the capacity of 3, so nothing behind the field is read.
    QTest::newRow("length above capacity clamped") << QByteArray("\xff"
                                                                 "ABC",
                                                                 4)
                                                   << 3 << QByteArray("ABC");
}

void TestCoding::strings()
{
    QFETCH(QByteArray, field);
    QFETCH(int, capacity);
    QFETCH(QByteArray, text);
    QCOMPARE(codec::readPStr(reinterpret_cast<const Byte*>(field.constData()), capacity), text);
}

void TestCoding::writerCutsAndZeroes()
{
    // A capacity of 4 fills five bytes; the sixth keeps its 0x55 as long as the writer stays
    // within the field.
    Byte out[6];
    std::memset(out, 0x55, sizeof out);
    // Seven letters are cut to four, and the length byte says 4, not 7.
    codec::writePStr(out, 4, "ABCDEFG");
    QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 5),
             QByteArray("\x04"
                        "ABCD"));
    QCOMPARE(out[5], Byte(0x55));  // nothing beyond the field
    // Written over the ABCD of the first call, so the zeros expected next prove that the rest of
    // the field is cleared.
    codec::writePStr(out, 4, "X");
    // The size is given because the literal holds zero bytes, at which QByteArray would otherwise
    // stop.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 5), QByteArray("\x01X\0\0\0", 5));
}

void TestCoding::codePageForLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("codePage");
    QTest::newRow("English") << "en_US" << 1252;
    QTest::newRow("German") << "de_DE" << 1252;
    QTest::newRow("Russian") << "ru_RU" << 1251;
    QTest::newRow("Ukrainian") << "uk_UA" << 1251;
    // Same language and country as the next row; the script alone decides between 1251 and 1250.
    QTest::newRow("Serbian Cyrillic") << "sr_Cyrl_RS" << 1251;
    QTest::newRow("Serbian Latin") << "sr_Latn_RS" << 1250;
    QTest::newRow("Polish") << "pl_PL" << 1250;
    QTest::newRow("Greek") << "el_GR" << 1253;
    QTest::newRow("Turkish") << "tr_TR" << 1254;
    QTest::newRow("Hebrew") << "he_IL" << 1255;
    QTest::newRow("Arabic") << "ar_EG" << 1256;
    QTest::newRow("Lithuanian") << "lt_LT" << 1257;
    QTest::newRow("Vietnamese") << "vi_VN" << 1258;
}

void TestCoding::codePageForLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, codePage);
    QCOMPARE(codec::codePageForLocale(QLocale(locale)), codePage);
}

void TestCoding::codec_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << 1252 << "Player 1" << QByteArray("Player 1");
    QTest::newRow("Western accents") << 1252 << QString::fromUtf8("Jörg Müller") << QByteArray("J\xf6rg M\xfcller");
    // The euro sign is U+20AC, so its byte 0x80 has to come from the code page's table and cannot
    // be the low byte of the character.
    QTest::newRow("euro sign in 1252") << 1252 << QString::fromUtf8("€") << QByteArray("\x80");
    QTest::newRow("Cyrillic in 1251") << 1251 << QString::fromUtf8("Вася") << QByteArray("\xc2\xe0\xf1\xff");
    // Each character without a mapping becomes one question mark, four for four letters.
    QTest::newRow("Cyrillic has no mapping in 1252") << 1252 << QString::fromUtf8("Вася") << QByteArray("????");
    QTest::newRow("Greek in 1253") << 1253 << QString::fromUtf8("Ωμέγα") << QByteArray("\xd9\xec\xdd\xe3\xe1");
}

void TestCoding::codec()
{
    QFETCH(int, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const codec::AnsiCodec codec(codePage);
    QCOMPARE(codec.encode(text), bytes);
    // A replaced character cannot be recovered, so rows with a question mark are tested in one
    // direction only.
    if (!bytes.contains('?'))
        QCOMPARE(codec.decode(bytes), text);
}

// ZINTRA_CODEPAGE's forms, and what is not one of them.
void TestCoding::codePageNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    // Pages 1250 to 1258 are accepted, bare or behind "cp" or "windows-" in any case, with blanks
    // around them ignored. Everything else gives 0: the neighbours 1249 and 1259, a blank or
    // hyphen after "cp", a missing hyphen after "windows", a sign, or an extra character.
    const std::pair<const char*, int> rows[] = {
        {"1251", 1251},         {"cp1250", 1250},   {"CP1258", 1258}, {"windows-1252", 1252},
        {"Windows-1257", 1257}, {" 1253 ", 1253},   {"1249", 0},      {"1259", 0},
        {"cp 1251", 0},         {"windows1251", 0}, {"utf-8", 0},     {"", 0},
        {"12510", 0},           {"+125", 0},        {"cp-1251", 0},   {"1251x", 0},
    };
    // The empty text gets a readable tag, so that its row can be told apart in the output.
    for (const auto& [text, page] : rows)
        QTest::newRow(text[0] ? text : "(empty)") << QString::fromLatin1(text) << page;
}

void TestCoding::codePageNames()
{
    QFETCH(QString, text);
    QFETCH(int, page);
    QCOMPARE(codec::parseCodePage(text), page);
}

QTEST_GUILESS_MAIN(TestCoding)
#include "tst_coding.moc"
