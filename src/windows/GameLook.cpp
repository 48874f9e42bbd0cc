// The game window's look: its controls laid out on the title picture, the
// pictures read from the data archive, and the glass, the falling figure, the
// preview of the next one and the counters drawn. The rest of the window (the
// game's commands and keys) is in Game_fm.cpp.

#include "windows/Game_fm.h"

#include "core/content/Layout.h"
#include "core/content/Members.h"
#include "core/rules/Cycle.h"
#include "core/rules/Glass.h"
#include "windows/Glyphs.h"
#include "windows/New_fm.h"
#include "windows/Pictures.h"

#include <QPainter>
#include <algorithm>

// ---------------------------------------------------------------- layout and pictures

void TfmGame::dressControls()
{
    pbTitul->setToolTip(QStringLiteral("Press F1 for help"));
    sbMSelect->setToolTip(QStringLiteral("Select music for play (F7)"));
    sbMPlay->setToolTip(QStringLiteral("Pause/Play (F9)"));
    pbMidi->setToolTip(QStringLiteral("Music in progress"));
    sbNewGame->setToolTip(QStringLiteral("New game (F4)"));
    sbPause->setToolTip(QStringLiteral("Pause game (F5)"));
    sbTable->setToolTip(QStringLiteral("Zintra TOP 10!!! (F6)"));
    sbSave->setToolTip(QStringLiteral("Save game (F2)"));
    sbLoad->setToolTip(QStringLiteral("Load/Erase game (F3)"));
    sbQuit->setToolTip(QStringLiteral("Quit (F10)"));
    sbSound->setToolTip(QStringLiteral("Sound On/Off (F8)"));
    sbInit->setToolTip(QStringLiteral("Reset game (F12)"));

    sbNewGame->setGlyph(windows::glyphs::newGame());
    sbPause->setGlyph(windows::glyphs::pause());
    sbTable->setGlyph(windows::glyphs::table());
    sbSave->setGlyph(windows::glyphs::save());
    sbLoad->setGlyph(windows::glyphs::load());
    sbQuit->setGlyph(windows::glyphs::quit());
    sbSound->setGlyph(windows::glyphs::soundOff());
    sbSound->setEnabled(false);
    sbInit->setGlyph(windows::glyphs::reset());
    sbMSelect->setGlyph(windows::glyphs::musicSelect());
    sbMPlay->setGlyph(windows::glyphs::musicPlay());

    // The range matches GameSound::progress(), a whole percentage from 0 to 100, so that value can
    // be set here without scaling.
    pbMidi->setRange(0, 100);
    pbMidi->setValue(0);
    pbMidi->setTextVisible(false);

    // Yellow figures on the counters' picture; a label paints no background.
    // A palette rather than a style sheet, which would put Qt's style-sheet
    // style (parsed rules, slower to set up and to paint) in front of the
    // window's own.
    for (desktop::Label* l : {lbScore, lbLines, lbLevel}) {
        l->setAlignment(Qt::AlignCenter);
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, QColor(0xf7, 0xd2, 0x3e));
        l->setPalette(palette);
    }
}

// Sets the window's size and the counters' font first, then gives each control its place from the
// layout constants. ShowNext places the preview's cells relative to Bevel11, so this must run
// before it.
void TfmGame::layOut()
{
    // Read before setFixedSize, which may change the height tested here. An outer height of 368
    // gives the 370 high window with 7 point counters; 367 gives the 365 high one with 8 point.
    const bool tall = outerSize().height() >= 368;
    setFixedSize(257, tall ? 370 : 365);
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPointSize(tall ? 7 : 8);
    labelFont.setBold(true);
    for (desktop::Label* l : {lbScore, lbLines, lbLevel})
        l->setFont(labelFont);

    pbTitul->setGeometry(QRect(QPoint(0, 0), content::member::TitleSize));
    pbField->setGeometry(content::layout::Field);
    sbMSelect->setGeometry(content::layout::MusicSelect);
    sbMPlay->setGeometry(content::layout::MusicPlay);
    pbMidi->setGeometry(content::layout::MusicProgress);
    Bevel3->setGeometry(content::layout::ScoreBevel);
    lbScore->setGeometry(content::layout::counterLabel(content::layout::ScoreBevel));
    Bevel2->setGeometry(content::layout::LinesBevel);
    lbLines->setGeometry(content::layout::counterLabel(content::layout::LinesBevel));
    Bevel1->setGeometry(content::layout::LevelBevel);
    lbLevel->setGeometry(content::layout::counterLabel(content::layout::LevelBevel));
    Bevel11->setGeometry(content::layout::Preview);
    sbNewGame->setGeometry(content::layout::NewGameButton);
    sbPause->setGeometry(content::layout::PauseButton);
    sbTable->setGeometry(content::layout::TableButton);
    sbSave->setGeometry(content::layout::SaveButton);
    sbLoad->setGeometry(content::layout::LoadButton);
    sbQuit->setGeometry(content::layout::QuitButton);
    sbSound->setGeometry(content::layout::SoundButton);
    sbInit->setGeometry(content::layout::ResetButton);
    // Sent to the bottom of the stacking order, since the title picture would otherwise cover
    // controls that lie within its area.
    pbTitul->lower();
}

void TfmGame::loadPictures()
{
    windows::pictures::loadAll();
    // Comes after the load, so that the repaint it asks for finds the new pictures.
    pbTitul->invalidate();
}

// ---------------------------------------------------------------- glass and figures

void TfmGame::FDraw()
{
    // Lives to the end of the function and so spans all the cells that ::FDraw draws through the
    // callback. The :: below is needed: the plain name would find this member instead of the free
    // function.
    desktop::PaintBox::Batch batch(pbField);
    ::FDraw(GameState, cellDrawn());
}

CellCallback TfmGame::cellDrawn()
{
    return [this](int c, int r) {
        const QPoint at = content::layout::cellOrigin(c, r);
        DrawRect(at.x(), at.y());
    };
}

CellCallback TfmGame::cellErased()
{
    return [this](int c, int r) {
        const QPoint at = content::layout::cellOrigin(c, r);
        EraseRect(at.x(), at.y());
    };
}

// ---------------------------------------------------------------- drawing

void TfmGame::DrawRect(int x, int y)
{
    DrawRect(x, y, GameState.FigColor);
}

void TfmGame::DrawRect(int x, int y, int colour)
{
    // A colour outside 1 to PlainColour is drawn as PlainColour. This keeps the index within the
    // table (a negative number would become a huge size_t) and keeps 0, the empty cell's picture,
    // from being drawn as a block.
    const QImage& picture = CellPictures[size_t(colour >= 1 && colour <= PlainColour ? colour : PlainColour)];
    pbField->draw([&](QPainter& p) { p.drawImage(x, y, picture); });
}

// Erasing is painting too: picture 0 goes over whatever the cell showed.
void TfmGame::EraseRect(int x, int y)
{
    pbField->draw([&](QPainter& p) { p.drawImage(x, y, CellPictures[0]); });
}

void TfmGame::pbFieldPaint()
{
    auto& s = GameState;
    // Tested before Paused, so a pause counts only while a game is on. The hidden field comes back
    // through drawGlass.
    if (!s.GameOn) {
        pbField->hide();
        return;
    }
    if (s.Paused) {
        pbField->draw([](QPainter& p) { p.drawImage(0, 0, CellPictures[PausePicture]); });
        return;
    }
    drawGlass();
}

// Repaints the glass from GameState alone, empty cells included, so nothing of an earlier picture
// stays behind in the grid.
void TfmGame::drawGlass()
{
    const auto& s = GameState;
    pbField->show();
    desktop::PaintBox::Batch batch(pbField);
    // Above the cells the title picture shows through, also where the pause
    // picture covered it before.
    pbField->draw([&](QPainter& p) {
        // Source mode replaces the pixels with transparent ones; in the usual SourceOver mode a
        // transparent fill would change nothing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(0, 0, pbField->width(), content::layout::FieldOriginY, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    });
    for (int r = 0; r < GlassRows; ++r)
        for (int c = 0; c < GlassColumns; ++c) {
            const QPoint at = content::layout::cellOrigin(c, r);
            // The cell's value is both flag and colour: 0 is empty, anything else is the colour
            // number handed to DrawRect, not the falling figure's FigColor.
            if (s.cell(c, r) != 0)
                DrawRect(at.x(), at.y(), s.cell(c, r));
            else
                EraseRect(at.x(), at.y());
        }
}

void TfmGame::pbTitulPaint()
{
    pbTitul->showPicture(TitlePicture);
}

void TfmGame::ShowNext()
{
    // The option comes from fmNew, which must therefore exist before the first call.
    if (!fmNew->options().ShowNextFigure) {
        // Only the look changes: the four pieces keep their last position until a call with the
        // option on moves them.
        for (auto* b : sbNext)
            b->setFlat(true);
        return;
    }
    const auto& s = GameState;
    // Keeps the index within 0 to 6 for both tables below: 9 would show figure 6, and -1 figure 0.
    const int figure = std::clamp<int>(s.NextFig, 0, 6);
    const PreviewOffset o = PreviewOffsets[size_t(figure)];
    for (int k = 0; k < 4; ++k) {
        const TFigCell cell = FigureTable[size_t(figure)][0][size_t(k)];
        // Each position starts from Bevel11's corner plus a small margin and the figure's own
        // offset. A cell with dx 2 lands two PreviewCell steps to the right of one with dx 0.
        sbNext[size_t(k)]->move(Bevel11->x() + 2 + o.x + cell.dx * PreviewCell,
                                Bevel11->y() + 3 + o.y + cell.dy * PreviewCell);
        sbNext[size_t(k)]->setFlat(false);
        // Brought to the front, so that neither the title picture nor Bevel11 covers the piece.
        sbNext[size_t(k)]->raise();
    }
}

// The labels hold text copies of the counters, so a change in GameState does not reach them until
// this runs again.
void TfmGame::ShowNumbers()
{
    lbScore->setCaption(QString::number(GameState.Score));
    lbLines->setCaption(QString::number(GameState.Lines));
    lbLevel->setCaption(QString::number(GameState.Level));
}
