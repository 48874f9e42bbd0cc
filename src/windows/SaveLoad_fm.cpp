/*
 * Offers five slots and saves the running game into the clicked one or loads a game from it.
 * saveInto() and loadFrom() set the mode in tag and the working options before showing the window,
 * and FormActivate() fills the captions to match. A click passes through bbSaveClick() and
 * LoadSave() to save() or load(), then closes the window. The options travel in options_: written
 * out by a save, handed to resume() by a load.
 */
#include "windows/SaveLoad_fm.h"

#include "core/codec/AnsiText.h"
#include "core/system/Files.h"
#include "desktop/EventBoundary.h"
#include "windows/SavedName_fm.h"

TfmLoadSave* fmLoadSave = nullptr;

// Serves as button text and also as the mark of a free slot, which save() compares against.
static const QString Empty = QStringLiteral("<empty>");

TfmLoadSave::TfmLoadSave(TGameState& state) : Form({desktop::Frame::SystemTitle, false, false}), GameState(state)
{
    setClientSize(173, 212);
    QWidget* c = client();
    desktop::place(new desktop::Bevel(c, desktop::BevelShape::Frame), 0, 0, 173, 212);
    lbSelect = new desktop::Label(c);
    lbSelect->setFont(desktop::windowFont(11, true));
    lbSelect->setAlignment(Qt::AlignCenter);
    desktop::place(lbSelect, 8, 8, 157, 13);
    for (int n = 0; n < 5; ++n) {
        bbSave[size_t(n)] = new QPushButton(c);
        bbSave[size_t(n)]->setFont(desktop::windowFont(11));  // the form's, not the desktop's button font
        bbSave[size_t(n)]->setAutoDefault(true);
        desktop::place(bbSave[size_t(n)], 6, 28 + 28 * n, 161, 25);
        // n is captured by value, so each button keeps its own number. Slots count from 1 and
        // arrays from 0: the first button has n = 0 and stands for slot 1.
        desktop::connectHandler(bbSave[size_t(n)], &QPushButton::clicked, this, [this, n] { bbSaveClick(n + 1); });
    }
    bbCancel = desktop::buttonInPanel(c, QStringLiteral("Cancel"), QRect(32, 174, 109, 29), QRect(0, 0, 105, 25));
    setCancelButton(bbCancel);
    desktop::connectHandler(bbCancel, &QPushButton::clicked, this, [this] { close(); });
}

void TfmLoadSave::saveInto(const GameOptions& options, int gameInterval)
{
    // tag has to be set before showModal(), because FormActivate() picks the titles from it.
    tag = SaveInto;
    options_ = options;
    gameInterval_ = gameInterval;
    showModal();
}

std::optional<GameOptions> TfmLoadSave::loadFrom(const GameOptions& current)
{
    tag = LoadFrom;
    options_ = current;
    showModal();
    if (!GameState.GameLoaded)
        return std::nullopt;
    return options_;
}

void TfmLoadSave::FormActivate()
{
    bbCancel->setFocus();
    if (tag == SaveInto) {
        setCaption(QStringLiteral("Save game"));
        lbSelect->setCaption(QStringLiteral("Select place for save"));
    } else {
        setCaption(QStringLiteral("Load game"));
        lbSelect->setCaption(QStringLiteral("Select game for load"));
    }
    for (int n = 1; n <= 5; ++n) {
        // Stays in place when the slot has no name or reading it throws, so one bad slot does not
        // stop the loop.
        QString caption = Empty;
        // A slot that cannot be read is reported and shows as empty; loading it
        // reports it again and keeps the file.
        desktop::runHandler([&] {
            if (const auto name = codec::savedgame::slotName(n))
                caption = codec::printable(codec::fromAnsi(*name));
        });
        // Keeps the name without the doubled "&" of the button text, since save() offers it for
        // editing. "A&B" is stored as is, while the button gets "A&&B".
        slotCaptions_[size_t(n - 1)] = caption;
        // A "&" in a name is shown as typed, not taken for a keyboard shortcut.
        bbSave[size_t(n - 1)]->setText(QString(caption).replace('&', QLatin1String("&&")));
    }
}

void TfmLoadSave::bbSaveClick(int slot)
{
    slot_ = slot;
    slotCaption_ = slotCaptions_[size_t(slot - 1)];
    LoadSave();
    close();
}

void TfmLoadSave::LoadSave()
{
    if (tag == SaveInto)
        save();
    else
        load();
}

void TfmLoadSave::save()
{
    // A free slot suggests an empty name instead of the "<empty>" mark. Cancelling the name dialog
    // writes nothing, but bbSaveClick() still closes the chooser.
    std::optional<QString> typed = fmSavedName->ask(slotCaption_ != Empty ? slotCaption_ : QString());
    if (!typed)
        return;
    if (typed->isEmpty())
        typed = QStringLiteral("No name");

    // The name is shortened while still Unicode text, so the cut counts whole characters and
    // cannot split a surrogate pair.
    const QByteArray name = codec::toAnsi(codec::leftCodePoints(*typed, codec::savedgame::NameCapacity));
    codec::savedgame::writeSlot(slot_, codec::savedgame::fromGame(name, GameState, options_, gameInterval_));
}

void TfmLoadSave::load()
{
    const std::optional<TSavedGame> g = codec::savedgame::readSlot(slot_);
    if (!g) {
        GameState.GameLoaded = false;  // an empty slot: nothing changes
        return;
    }
    // Loading uses up the slot. The file is removed only after readSlot() has returned a game, so
    // a read that throws leaves it on disk.
    sys::removeFile(codec::savedgame::slotFileName(slot_));
    codec::savedgame::resume(*g, GameState, options_);
}
