#include "windows/SaveLoad_fm.h"

#include "core/codec/AnsiText.h"
#include "core/rules/Glass.h"
#include "core/system/Files.h"
#include "core/system/IoError.h"
#include "desktop/EventBoundary.h"
#include "windows/SavedName_fm.h"

TfmLoadSave* fmLoadSave = nullptr;

static const QString Empty = QStringLiteral("<empty>");

TfmLoadSave::TfmLoadSave(TGameState& state) : Form({platform::Frame::SystemTitle, false, false}), GameState(state)
{
    setClientSize(173, 212);
    QWidget* c = client();
    platform::place(new platform::Bevel(c, platform::BevelShape::Frame), 0, 0, 173, 212);
    lbSelect = new platform::Label(c);
    lbSelect->setFont(platform::windowFont(11, true));
    lbSelect->setAlignment(Qt::AlignCenter);
    platform::place(lbSelect, 8, 8, 157, 13);
    for (int n = 0; n < 5; ++n) {
        bbSave[size_t(n)] = new QPushButton(c);
        bbSave[size_t(n)]->setFont(platform::windowFont(11));  // the form's, not the desktop's button font
        bbSave[size_t(n)]->setAutoDefault(true);
        platform::place(bbSave[size_t(n)], 6, 28 + 28 * n, 161, 25);
        platform::connectHandler(bbSave[size_t(n)], &QPushButton::clicked, this, [this, n] { bbSaveClick(n + 1); });
    }
    bbCancel = platform::buttonInPanel(c, QStringLiteral("Cancel"), QRect(32, 174, 109, 29), QRect(0, 0, 105, 25));
    platform::connectHandler(bbCancel, &QPushButton::clicked, this, [this] { close(); });
}

void TfmLoadSave::FormActivate()
{
    bbCancel->setFocus();
    if (tag == 1) {
        setCaption(QStringLiteral("Save game"));
        lbSelect->setCaption(QStringLiteral("Select place for save"));
    } else {
        setCaption(QStringLiteral("Load game"));
        lbSelect->setCaption(QStringLiteral("Select game for load"));
    }
    for (int n = 1; n <= 5; ++n) {
        QString caption = Empty;
        // A slot that cannot be read is reported and shows as empty; loading it
        // reports it again and keeps the file.
        platform::runHandler([&] {
            const auto bytes = platform::readFileHeadIfAny(savedgame::slotFileName(n), savedgame::RecordSize);
            if (bytes && bytes->size() == savedgame::RecordSize)
                caption = platform::printable(platform::fromAnsi(savedgame::decode(*bytes).Name));
        });
        bbSave[size_t(n - 1)]->setText(caption);
    }
}

void TfmLoadSave::bbSaveClick(int slot)
{
    slot_ = slot;
    slotCaption_ = bbSave[size_t(slot - 1)]->text();
    LoadSave();
    close();
}

void TfmLoadSave::LoadSave()
{
    if (tag == 1)
        save();
    else
        load();
}

void TfmLoadSave::save()
{
    auto& s = GameState;
    fmSavedName->edGameName->setText(slotCaption_ != Empty ? slotCaption_ : QString());
    fmSavedName->showModal();
    if (fmSavedName->tag == 1)
        return;
    if (fmSavedName->edGameName->text().isEmpty())
        fmSavedName->edGameName->setText(QStringLiteral("No name"));

    TSavedGame g;
    g.Name = platform::toAnsi(platform::leftCodePoints(fmSavedName->edGameName->text(), savedgame::NameCapacity));
    g.Score = s.Score;
    g.Lines = s.Lines;
    g.Level = s.Level;
    g.Marker = SavedGameMarker;
    const GameOptions& o = options;
    auto flag = [](bool on) { return on ? -1 : 0; };
    g.ShowNext = flag(o.ShowNextFigure);
    g.Colors = flag(o.ColorFigures);
    g.RandomColor = flag(o.RandomColor);
    g.SuperLevel = flag(o.SuperLevel);
    g.ClassicRules = flag(o.ClassicRules);
    g.DropKey = flag(o.DropWhileKeyPressed);
    g.NextFig = s.NextFig;
    g.CurFig = s.CurFig;
    g.FigRot = s.FigRot;
    g.FigCol = s.FigCol;
    g.FigRow = s.FigRow - 1;
    g.Interval = gameInterval;
    g.LevelLines = s.LevelLines;
    // The glass without the falling figure. The game is paused here, so the
    // figure is taken out and put back in the model only: the pause picture
    // stays on screen untouched.
    ::FErase(s);
    g.Glass = s.Glass;
    ::FDraw(s);
    platform::writeFileAtomic(savedgame::slotFileName(slot_), savedgame::encode(g));
}

// The falling figure of a saved game stands one row below the stored row, inside
// the glass and on empty cells, as play left it.
static bool figureFits(const TSavedGame& g)
{
    TGameState probe;
    probe.Glass = g.Glass;
    probe.CurFig = g.CurFig;
    probe.FigRot = g.FigRot;
    probe.FigCol = g.FigCol;
    probe.FigRow = g.FigRow + 1;
    return ::FigureInPlace(probe);
}

void TfmLoadSave::load()
{
    auto& s = GameState;
    const QString file = savedgame::slotFileName(slot_);
    const auto read = platform::readFileHeadIfAny(file, savedgame::RecordSize);
    if (!read) {
        s.GameLoaded = false;  // an empty slot: nothing changes
        return;
    }
    const QByteArray& bytes = *read;
    if (bytes.size() < savedgame::RecordSize)
        throw platform::IoError(QStringLiteral("Read beyond end of file"), file);
    const TSavedGame g = savedgame::decode(bytes);
    if (!savedgame::playable(g) || !figureFits(g))
        throw platform::IoError(QStringLiteral("The saved game is damaged"), file);
    platform::removeFile(file);

    s.Score = g.Score;
    s.Lines = g.Lines;
    s.Level = g.Level;
    GameOptions o = options;
    o.ShowNextFigure = g.ShowNext != 0;
    o.ColorFigures = g.Colors != 0;
    o.RandomColor = g.RandomColor != 0;
    o.SuperLevel = g.SuperLevel != 0;
    o.ClassicRules = g.ClassicRules != 0;
    o.DropWhileKeyPressed = g.DropKey != 0;
    options = o;
    s.NextFig = g.NextFig;
    s.CurFig = g.CurFig;
    s.FigRot = g.FigRot;
    s.FigCol = g.FigCol;
    s.FigRow = g.FigRow;
    s.LevelLines = g.LevelLines;
    s.ResumeInterval = g.Interval;
    s.Glass = g.Glass;
    s.GameLoaded = true;
}
