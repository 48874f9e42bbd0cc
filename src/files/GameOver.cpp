#include "game/Game_fm.h"

#include "files/Final_fm.h"
#include "files/Name_fm.h"
#include "files/Table_fm.h"
#include "files/Top10.h"
#include "platform/AnsiText.h"
#include "platform/Files.h"
#include "platform/IoError.h"
#include "platform/MessageBox.h"

// Game over: the result box, the TOP10 file and the table window.

using namespace platform;

void TfmGame::TestTable()
{
    auto& s = GameState;
    fmFinal->lbText->setCaption(top10::resultText(s.Score, s.Lines, s.Level));
    fmFinal->showModal();

    // A file that cannot be opened (usually: none yet) is made anew; a file
    // shorter than ten rows ends the command.
    QByteArray bytes;
    try {
        bytes = readFileHead(top10::FileName, top10::FileSize);
    } catch (const IoError&) {
        fmTable->TableInit();
        bytes = readFileHead(top10::FileName, top10::FileSize);
    }
    top10::Table table = top10::tableFrom(bytes, top10::FileName);
    if (!top10::hasMarker(table[0])) {
        messageBox(QStringLiteral("Error in Zintra TOP10 file. Click TOP10 button..."), QStringLiteral("TOP10"));
        return;
    }
    // The new rows are built in memory, the name asked at the same moment as
    // ever, and the file replaced as a whole afterwards: a crash while the name
    // dialog is open leaves the old table intact.
    table[0].Level = top10::Marker;
    const int row = top10::insertionRow(table, s.Score);
    if (row > 0) {
        fmName->showModal();
        TTopEntry entry;
        entry.Name = toAnsi(leftCodePoints(fmName->edName->text(), top10::NameCapacity));
        entry.Score = s.Score;
        entry.Lines = s.Lines;
        entry.Level = row == 1 ? top10::Marker : s.Level;
        table = top10::insert(table, row, entry);
    }
    top10::writeFile(table);
    // The new row is marked only in a table that was written, and only in the
    // showing right after it.
    fmTable->enteredRow = row;
    try {
        sbTableClick();
    } catch (...) {
        fmTable->enteredRow = 0;
        throw;
    }
    fmTable->enteredRow = 0;
}
