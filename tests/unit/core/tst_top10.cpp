// The TOP10 rows against fixtures written byte by byte from the documented
// layout, and the insertion, clearing and merging rules as tables of cases.

#include "Fixtures.h"
#include "core/codec/Top10.h"

#include <QTest>

namespace {

using fixtures::emptyTopRows;
using fixtures::topRow;

// Builds score tables as raw bytes, ten rows of 36, and compares what the table functions return
// with bytes put together the same way. tableOf brings bytes into a table, a function under test
// changes it, and encode turns it back for the comparison. A row is a length byte, 20 characters,
// 3 bytes of padding and three numbers: score, lines and level. Row 1 of a fresh table holds 1998
// in place of a level, and several cases follow where that marker goes.
QByteArray row(const QByteArray& name, qint32 score, qint32 lines, qint32 level)
{
    return topRow(name, score, lines, level);
}

QByteArray emptyRows(int n)
{
    return emptyTopRows(n);
}

// The copy does not check for room, so the bytes may hold at most ten rows. With fewer, the
// remaining rows keep their initial values.
codec::top10::Table tableOf(const QByteArray& bytes)
{
    const auto rows = codec::top10::decodeRows(bytes);
    codec::top10::Table t;
    std::copy(rows.begin(), rows.end(), t.begin());
    return t;
}

// A table from scores: names "P<score>", lines 1, level 2, the marker in row 1.
QByteArray scores(const QList<int>& values)
{
    QByteArray b;
    // A 0 stands for an empty row. {900, 800, 0} gives P900 with 1998, P800 with level 2 and an
    // empty row with level 0.
    for (int i = 0; i < values.size(); ++i)
        b += values[i] == 0 ? row("<empty>", 0, 0, i == 0 ? 1998 : 0)
                            : row("P" + QByteArray::number(values[i]), values[i], 1, i == 0 ? 1998 : 2);
    return b;
}

}  // namespace

class TestTop10 : public QObject {
    Q_OBJECT
private slots:
    void keptRowsKeepTheirBytes();
    void freshTable();
    void insertion_data();
    void insertion();
    void clearKeepsTopThree();
    void association_data();
    void association();
    void longNameLengthClamped();
};

void TestTop10::freshTable()
{
    const QByteArray expected = row("<empty>", 0, 0, 1998) + emptyRows(9);
    QCOMPARE(codec::top10::encode(codec::top10::freshTable()), expected);
    QCOMPARE(expected.size(), 360);
}

void TestTop10::insertion_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("after");
    const QByteArray five = scores({900, 800, 700, 700, 600, 500, 400, 300, 200, 100});

    QTest::newRow("into row 1: the old row 1 moves down with its 1998")
        << five << 1000 << 1 << (row("New", 1000, 7, 1998) + row("P900", 900, 1, 1998) + five.mid(36, 36 * 8));
    // An equal score goes behind those already there: 700 passes rows 3 and 4 and enters as row 5.
    // Old rows 5 to 9 move down one place, and P100 in row 10 drops out.
    QTest::newRow("equal to rows 3 and 4 enters as row 5")
        << five << 700 << 5 << (five.left(36 * 4) + row("New", 700, 7, 3) + five.mid(36 * 4, 36 * 5));
    QTest::newRow("beating only row 10 replaces it")
        << five << 150 << 10 << (five.left(36 * 9) + row("New", 150, 7, 3));
    // Row 0 means no place. Empty rows count as score 0, and a new score has to be higher, not
    // equal, to go ahead of them.
    QTest::newRow("0 on an empty table enters nowhere")
        << (row("<empty>", 0, 0, 1998) + emptyRows(9)) << 0 << 0 << (row("<empty>", 0, 0, 1998) + emptyRows(9));
    QTest::newRow("a score above 0 on an empty table is row 1")
        << (row("<empty>", 0, 0, 1998) + emptyRows(9)) << 5 << 1
        << (row("New", 5, 7, 1998) + row("<empty>", 0, 0, 1998) + emptyRows(8));
}

void TestTop10::insertion()
{
    QFETCH(QByteArray, before);
    QFETCH(int, score);
    QFETCH(int, row);
    QFETCH(QByteArray, after);
    codec::top10::Table table = tableOf(before);
    QCOMPARE(codec::top10::insertionRow(table, score), row);
    // Row 0 is not a place to insert at, so the table then stays as it was. The level passed is 3,
    // but a result in row 1 is expected to carry 1998 instead.
    if (row > 0)
        table = codec::top10::insert(table, row, codec::top10::resultRow(QStringLiteral("New"), score, 7, 3, row));
    QCOMPARE(codec::top10::encode(table), after);
}

void TestTop10::clearKeepsTopThree()
{
    // Rows 1..3 byte for byte, even bytes behind the names (which we never write).
    const QByteArray before = scores({900, 800, 700, 700, 600, 500, 400, 300, 200, 100});
    const QByteArray cleared = codec::top10::encode(codec::top10::clearLower(tableOf(before)));
    QCOMPARE(cleared.left(36 * 3), before.left(36 * 3));
    QCOMPARE(cleared.mid(36 * 3), emptyRows(7));
}

void TestTop10::association_data()
{
    QTest::addColumn<QByteArray>("own");
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<QByteArray>("merged");
    const QByteArray empty = row("<empty>", 0, 0, 1998) + emptyRows(9);

    // The merge takes the best score left in either table, skips repeats of a score already taken,
    // and fills up with copies of the last row taken. Here 0 is the one score there is, so our row
    // 1 is taken, marker included, and copied nine times.
    QTest::newRow("two empty tables: ten copies of our row 1")
        << empty << empty << (row("<empty>", 0, 0, 1998) + QByteArray(row("<empty>", 0, 0, 1998)).repeated(9));
    const QByteArray repeated = scores({900, 900, 800, 0, 0, 0, 0, 0, 0, 0});
    QTest::newRow("a table with itself collapses repeated scores")
        << repeated << repeated << (scores({900, 800, 0}) + QByteArray(row("<empty>", 0, 0, 0)).repeated(7));
    QByteArray ownWith5000 = row("Own", 5000, 1, 1998) + emptyRows(9);
    QByteArray otherWith5000 = row("Other", 5000, 2, 1998) + emptyRows(9);
    QTest::newRow("5000 in both keeps our row")
        << ownWith5000 << otherWith5000 << (row("Own", 5000, 1, 1998) + emptyRows(9));
    const QByteArray a = scores({80, 70, 60, 50, 40, 30, 20, 10, 10, 10});
    const QByteArray b = scores({80, 70, 60, 50, 40, 30, 20, 10, 10, 10});
    QTest::newRow("eight scores over twenty rows: rows 9 and 10 copy row 8")
        << a << b << (scores({80, 70, 60, 50, 40, 30, 20, 10}) + row("P10", 10, 1, 2) + row("P10", 10, 1, 2));
    // 90 is ours, 70 is X, 50 is in both and ours is taken, then 0 fills up the rest. X keeps its
    // 1998 although it lands in row 2.
    QTest::newRow("best of both, ours first on a tie")
        << scores({90, 50, 0, 0, 0, 0, 0, 0, 0, 0}) << (row("X", 70, 3, 1998) + row("Y", 50, 3, 4) + emptyRows(8))
        << (scores({90}) + row("X", 70, 3, 1998) + row("P50", 50, 1, 2) +
            QByteArray(row("<empty>", 0, 0, 0)).repeated(7));
}

void TestTop10::association()
{
    QFETCH(QByteArray, own);
    QFETCH(QByteArray, other);
    QFETCH(QByteArray, merged);
    QCOMPARE(codec::top10::encode(codec::top10::associate(tableOf(own), tableOf(other))), merged);
}

void TestTop10::longNameLengthClamped()
{
    QByteArray bytes = row("ABCDEFGHIJKLMNOPQRST", 5, 0, 1998);
    // A length of 200 in a field of 20. Taken at its word it would read far past the 36 bytes of
    // the row, so decoding has to stop at 20.
    bytes[0] = char(200);
    const auto rows = codec::top10::decodeRows(bytes);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].Name, QByteArray("ABCDEFGHIJKLMNOPQRST"));
    QCOMPARE(codec::top10::resultText(12345, 7, 3), QStringLiteral("\rScore: 12345\rLines: 7\rLevel: 3"));
    // A result's name is cut to the field's 20 characters.
    QCOMPARE(codec::top10::resultRow(QString(30, 'n'), 1, 2, 3, 4).Name, QByteArray(20, 'n'));
}

void TestTop10::keptRowsKeepTheirBytes()
{
    // Rows as another program may leave them: bytes behind the name and in the
    // padding before the score. Every row that is kept is written back exactly.
    QByteArray ann = row("Ann", 900, 12, 1998);
    // Offset 4 is the length byte and three letters. Six bytes replace six, so the score stays at
    // 24 and the row at 36 bytes.
    ann.replace(4, 6, "\x7fjunk\x01");  // behind the 3-byte name
    ann.replace(21, 3, "\xAA\xBB\xCC");  // padding
    QByteArray bob = row("Bob", 500, 3, 4);
    bob[23] = '\x55';
    const QByteArray file = ann + bob + emptyRows(8);
    const codec::top10::Table table = tableOf(file);
    QCOMPARE(codec::top10::encode(table), file);

    TTopEntry carl{"Carl", 700, 5, 4, {}};
    const QByteArray inserted = codec::top10::encode(codec::top10::insert(table, 2, carl));
    QCOMPARE(inserted.left(36), ann);
    QCOMPARE(inserted.mid(36, 36), row("Carl", 700, 5, 4));
    QCOMPARE(inserted.mid(72, 36), bob);

    // A row that loses the marker or gains it is written anew from its fields.
    const QByteArray moved = codec::top10::encode(codec::top10::insert(table, 1, carl));
    // Carl brings level 4, which gives way to the marker because he enters at row 1.
    QCOMPARE(moved.left(36), row("Carl", 700, 5, 1998));
    QCOMPARE(moved.mid(36, 36), ann);  // keeps 1998 in its level: unchanged
    QCOMPARE(codec::top10::encode(codec::top10::clearLower(table)).left(72), ann + bob);
}

QTEST_GUILESS_MAIN(TestTop10)
#include "tst_top10.moc"
