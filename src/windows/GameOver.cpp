#include "windows/GameOver.h"

#include "core/codec/Top10.h"
#include "core/system/Files.h"
#include "desktop/MessageBox.h"
#include "windows/Final_fm.h"
#include "windows/Name_fm.h"
#include "windows/Table_fm.h"

namespace windows::gameover {

std::optional<int> enterResult(int score, int lines, int level)
{
    fmFinal->showResult(score, lines, level);

    // No file yet: a new table is made. One that is there but cannot be
    // opened or read, or is shorter than ten rows, ends the command and stays.
    std::optional<QByteArray> bytes = sys::readFileHeadIfAny(codec::top10::FileName, codec::top10::FileSize);
    if (!bytes) {
        fmTable->TableInit();
        bytes = sys::readFileHead(codec::top10::FileName, codec::top10::FileSize);
    }
    codec::top10::Table table = codec::top10::tableFrom(*bytes, codec::top10::FileName);
    if (!codec::top10::hasMarker(table[0])) {
        desktop::messageBox(QStringLiteral("Error in Zintra TOP10 file. Click TOP10 button..."),
                            QStringLiteral("TOP10"));
        return std::nullopt;
    }
    // The new rows are built in memory, the name asked at the same moment as
    // ever, and the file replaced as a whole afterwards: a crash while the name
    // dialog is open leaves the old table intact.
    table[0].Level = codec::top10::Marker;
    const int row = codec::top10::insertionRow(table, score);
    if (row > 0) {
        const QString name = fmName->ask();
        table = codec::top10::insert(table, row, codec::top10::resultRow(name, score, lines, level, row));
    }
    codec::top10::writeFile(table);
    return row;
}

}  // namespace windows::gameover
