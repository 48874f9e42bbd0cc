/*
 * Shows the TOP10 file as four text columns and lets the player clear its lower rows or merge in
 * another table. FormActivate() reads the file, recreating it when it is missing or damaged, and
 * passes the rows to showRows(). The Clear and Association handlers work from the file rather than
 * the labels: they read it, compute a new table, write it and then show it. showEntered() opens
 * the same window with one row marked, through enteredRow_.
 */
#include "windows/Table_fm.h"

#include "core/codec/AnsiText.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"
#include "desktop/Caption.h"
#include "desktop/EventBoundary.h"
#include "desktop/MessageBox.h"
#include "sound/GameSound.h"
#include "windows/Pictures.h"

#include <QPainter>
#include <QScopedValueRollback>

TfmTable* fmTable = nullptr;

using desktop::messageBox;
using desktop::MsgButtons;
using desktop::MsgResult;
using desktop::place;

static const QString Caption = QStringLiteral("TOP10");

TfmTable::TfmTable(sound::GameSound& sound) : Form({desktop::Frame::Captioned, false, true}), sound_(sound)
{
    setClientSize(342, 256);
    QWidget* c = client();
    place(new desktop::Bevel(c, desktop::BevelShape::Frame), 0, 0, 342, 256);
    pbTop = new desktop::PaintBox(c);
    place(pbTop, 71, 5, 200, 45);
    place(new desktop::Bevel(c, desktop::BevelShape::Frame), 8, 54, 326, 162);

    QFont plain(QStringLiteral("Arial"));
    plain.setPixelSize(12);
    plain.setBold(true);
    QFont italic = plain;
    italic.setItalic(true);
    // The columns share the same top and are separate labels, so their rows line up only while
    // their fonts keep the same line height. The bold and italic fonts therefore use one pixel
    // size.
    auto column = [&](int x, int width, int height, const QFont& font, Qt::Alignment align) {
        auto* l = new desktop::Label(c);
        l->setFont(font);
        l->setAlignment(align | Qt::AlignTop);
        place(l, x, 59, width, height);
        return l;
    };
    lbYour = column(16, 24, 152, plain, Qt::AlignHCenter);
    lbNumber = column(40, 29, 158, italic, Qt::AlignHCenter);
    lbName = column(70, 200, 158, italic, Qt::AlignLeft);
    lbScore = column(270, 57, 158, italic, Qt::AlignLeft);

    bbOk = desktop::buttonInPanel(c, QStringLiteral("Ok"), QRect(24, 221, 92, 30), QRect(0, 0, 88, 26));
    bbOk->setToolTip(QStringLiteral("Return to main window"));
    bbClear = desktop::buttonInPanel(c, QStringLiteral("Clear"), QRect(126, 221, 92, 30), QRect(0, 0, 88, 26));
    bbClear->setToolTip(QStringLiteral("Clear 4-10 positions"));
    bbAdd = desktop::buttonInPanel(c, QStringLiteral("Association"), QRect(227, 221, 92, 30), QRect(0, 0, 88, 26));
    bbAdd->setToolTip(QStringLiteral("Association with other TOP10 table"));

    odOpen.defaultExtension = QStringLiteral("top");
    odOpen.filter = QStringLiteral("Zintra TOP10 files (*.top)|*.top|All Files |*.*");
    odOpen.title = QStringLiteral("Select file for association...");

    pbTop->onPaint = [this] { pbTopPaint(); };
    desktop::connectHandler(bbOk, &QPushButton::clicked, this, [this] { close(); });
    desktop::connectHandler(bbClear, &QPushButton::clicked, this, &TfmTable::bbClearClick);
    desktop::connectHandler(bbAdd, &QPushButton::clicked, this, &TfmTable::bbAddClick);
}

// FormActivate() reads enteredRow_ during showModal(), so the row has to be set before the window
// opens. Rows count from 1, and 0 means that none is marked.
void TfmTable::showEntered(int row)
{
    // The mark lasts for this showing only, however it ends.
    const QScopedValueRollback mark(enteredRow_, row);
    showModal();
}

void TfmTable::FormCreate()
{
    // Centres a 200 by 45 picture in the paint box. With the box at exactly that size the origin
    // is (0, 0).
    pictureOrigin_ = QPoint((pbTop->width() - 200) / 2, (pbTop->height() - 45) / 2);
    new desktop::TMSOfficeCaption(this);
    setCaption(QStringLiteral("The table of records"));
}

void TfmTable::FormShow()
{
    sound_.tableShown();
}

void TfmTable::pbTopPaint()
{
    pbTop->draw([this](QPainter& p) { p.drawImage(pictureOrigin_, Top10Picture); });
}

// Also runs after FormActivate() has deleted a damaged file, so the player then sees the deletion
// message followed by this one.
void TfmTable::TableInit()
{
    messageBox(QStringLiteral("Zintra TOP10 file not found. File recreated."), Caption);
    codec::top10::writeFile(codec::top10::freshTable());
}

void TfmTable::FormActivate()
{
    // Each entry ends with a carriage return as its line break, giving "1\r2\r" and so on.
    // showRows() builds its columns the same way, one line per row, which keeps the four labels in
    // step.
    QString numbers;
    for (int i = 1; i <= codec::top10::Rows; ++i)
        numbers += QString::number(i) + '\r';
    lbNumber->setCaption(numbers);
    // Cleared before the file is touched, so an error thrown below does not leave rows from an
    // earlier showing on screen.
    lbName->setCaption(QString());
    lbScore->setCaption(QString());
    lbYour->setCaption(QString());
    bbOk->setFocus();
    // The file is recreated at most once per showing: where the fresh file
    // cannot be written or read back (a full disk), the error is reported and
    // the window shows what it has instead of asking again and again.
    bool recreated = false;
    // A damaged file takes two passes: the first deletes it, the second recreates and reads it. If
    // the fresh file is damaged as well, it is deleted too, and the third pass throws because
    // recreated is already true.
    for (;;) {
        if (!sys::fileExists(codec::top10::FileName)) {
            if (recreated)
                throw sys::IoError(QStringLiteral("The TOP10 file could not be recreated"), codec::top10::FileName);
            TableInit();
            recreated = true;
        }
        const QByteArray bytes = sys::readFileHead(codec::top10::FileName, codec::top10::FileSize);
        const auto rows = codec::top10::decodeRows(bytes);
        // The size test must come first, since it guarantees that rows[0] exists when the marker
        // is checked.
        if (rows.size() < size_t(codec::top10::Rows) || !codec::top10::hasMarker(rows[0])) {
            messageBox(QStringLiteral("Error in Zintra TOP10 file. File deleted."), Caption);
            sys::removeFile(codec::top10::FileName);
            // Goes back to the existence test, which now finds no file and recreates it.
            continue;
        }
        showRows(codec::top10::tableFrom(bytes, codec::top10::FileName), enteredRow_);
        return;
    }
}

void TfmTable::showRows(const codec::top10::Table& table, int entered)
{
    // The mark column stays empty unless a row was just entered.
    QString names, scores, marks;
    for (int r = 1; r <= codec::top10::Rows; ++r) {
        names += codec::printable(codec::fromAnsi(table[size_t(r - 1)].Name)) + '\r';
        // A marked row needs a line break for each row above it: for row 3 the text starts
        // "\r\r>>\r". With 0 the whole column stays empty.
        if (entered != 0)
            marks += r == entered ? QStringLiteral(">>\r") : QStringLiteral("\r");
        scores += QString::number(table[size_t(r - 1)].Score) + '\r';
    }
    lbName->setCaption(names);
    lbScore->setCaption(scores);
    lbYour->setCaption(marks);
}

void TfmTable::bbClearClick()
{
    // Any answer other than Yes, including closing the question, leaves the file untouched.
    if (messageBox(QStringLiteral("Clear. Are You sure?"), Caption, desktop::MsgButtons::YesNo) !=
        desktop::MsgResult::Yes)
        return;
    const codec::top10::Table table = codec::top10::clearLower(codec::top10::readFile(codec::top10::FileName));
    // Written before it is shown, so if the write throws, the window keeps the old rows. The 0
    // drops any mark, which may no longer fit the changed table.
    codec::top10::writeFile(table);
    showRows(table, 0);
}

void TfmTable::bbAddClick()
{
    const auto chosen = odOpen.execute();  // the current directory is kept
    // An empty result means that no file was chosen, so nothing is read or reported.
    if (!chosen)
        return;
    if (!sys::pathExists(*chosen)) {
        messageBox(QStringLiteral("File not found. Try again..."), Caption);
        return;
    }
    // Both files are read in full before anything is written, so a short or
    // foreign file leaves ours as it was.
    const QByteArray ownBytes = sys::readFileHead(codec::top10::FileName, codec::top10::FileSize);
    const QByteArray otherBytes = sys::readFileHead(*chosen, codec::top10::FileSize);
    const auto own = codec::top10::decodeRows(ownBytes);
    const auto other = codec::top10::decodeRows(otherBytes);
    if (own.empty())
        throw sys::IoError(sys::ReadBeyondEndOfFile, codec::top10::FileName);
    // Has to precede the marker check, which reads other[0] and needs at least one decoded row.
    if (other.empty())
        throw sys::IoError(sys::ReadBeyondEndOfFile, *chosen);
    if (!codec::top10::hasMarker(other[0])) {
        messageBox(QStringLiteral("This is not a Zintra TOP10 file..."), Caption);
        return;
    }
    // tableFrom() receives the same bytes that were checked above, so the files are not read a
    // second time and the merge uses exactly the checked content.
    const codec::top10::Table merged = codec::top10::associate(
        codec::top10::tableFrom(ownBytes, codec::top10::FileName), codec::top10::tableFrom(otherBytes, *chosen));
    codec::top10::writeFile(merged);
    showRows(merged, 0);
    // Reached only when the write has not thrown, so success is never announced for a table that
    // failed to save.
    messageBox(QStringLiteral("New Zintra TOP10 successfully added..."), Caption);
}
