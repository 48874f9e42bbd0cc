#include "windows/GameOver.h"

#include "core/codec/Top10.h"
#include "core/system/Files.h"
#include "desktop/MessageBox.h"
#include "windows/Final_fm.h"
#include "windows/Name_fm.h"
#include "windows/Table_fm.h"

using namespace platform;

namespace gameover {

std::optional<int> enterResult(int score, int lines, int level)
{
    fmFinal->lbText->setCaption(top10::resultText(score, lines, level));
    fmFinal->showModal();

    // No file yet: a new table is made. One that is there but cannot be
    // opened or read, or is shorter than ten rows, ends the command and stays.
    std::optional<QByteArray> bytes = readFileHeadIfAny(top10::FileName, top10::FileSize);
    if (!bytes) {
        fmTable->TableInit();
        bytes = readFileHead(top10::FileName, top10::FileSize);
    }
    top10::Table table = top10::tableFrom(*bytes, top10::FileName);
    if (!top10::hasMarker(table[0])) {
        messageBox(QStringLiteral("Error in Zintra TOP10 file. Click TOP10 button..."), QStringLiteral("TOP10"));
        return std::nullopt;
    }
    // The new rows are built in memory, the name asked at the same moment as
    // ever, and the file replaced as a whole afterwards: a crash while the name
    // dialog is open leaves the old table intact.
    table[0].Level = top10::Marker;
    const int row = top10::insertionRow(table, score);
    if (row > 0) {
        fmName->showModal();
        table = top10::insert(table, row, top10::resultRow(fmName->edName->text(), score, lines, level, row));
    }
    top10::writeFile(table);
    return row;
}

}  // namespace gameover
