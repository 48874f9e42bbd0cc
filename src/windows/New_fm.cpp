/*
 * Lets the player choose the starting level and options, and turns the controls into a GameOptions
 * value. The constructor builds the controls and their defaults, and FormCreate() completes the
 * state that depends on them. ask() shows the dialog and then reads tag: activation sets it to
 * Cancelled, and only the Play handler changes it to Played. setOptions() goes the other way, from
 * a value to the controls.
 */
#include "windows/New_fm.h"

#include "desktop/Caption.h"
#include "desktop/EventBoundary.h"

#include <QFrame>

TfmNew* fmNew = nullptr;

using desktop::place;

TfmNew::TfmNew() : Form({desktop::Frame::Captioned, false, true})
{
    setCaption(QStringLiteral("New game"));
    setClientSize(301, 185);
    QWidget* c = client();
    setFont(desktop::windowFont(10));

    place(new desktop::Bevel(c, desktop::BevelShape::Frame), 0, 0, 301, 185);

    QStringList levels;
    for (int i = 1; i <= 10; ++i)
        levels << QStringLiteral("Level %1").arg(i);
    rgLevel = new desktop::RadioGroup(c, QStringLiteral(" Starting level "), levels);
    rgLevel->setFont(desktop::windowFont(11));
    place(rgLevel, 9, 8, 102, 170);

    bbPlay = desktop::buttonInPanel(c, QStringLiteral("Play"), QRect(117, 150, 85, 28), QRect(0, 0, 81, 24));
    bbCancel = desktop::buttonInPanel(c, QStringLiteral("Cancel"), QRect(208, 150, 85, 28), QRect(0, 0, 81, 24));
    setCancelButton(bbCancel);

    auto* options = new QGroupBox(QStringLiteral(" Options "), c);
    place(options, 116, 8, 177, 136);
    auto check = [&](const QString& caption, int left, int top, int width, int height) {
        auto* box = new QCheckBox(caption, options);
        place(box, left, top, width, height);
        return box;
    };
    cbNext = check(QStringLiteral("Show next figure"), 7, 15, 159, 13);
    cbColors = check(QStringLiteral("Colors"), 7, 30, 157, 14);
    cbRndColor = check(QStringLiteral("Random color"), 21, 46, 146, 14);
    cbDownKey = check(QStringLiteral("Drop while keypressed"), 7, 60, 164, 18);
    cbTurbo = check(QStringLiteral("SUPER LEVEL"), 7, 78, 163, 13);
    cbRules = check(QStringLiteral("Classic rules"), 7, 94, 164, 13);
    // The L-shaped connector from "Colors" to "Random color".
    for (QRect r : {QRect(12, 42, 1, 11), QRect(12, 52, 8, 1)}) {
        auto* line = new QFrame(options);
        line->setGeometry(r);
        line->setAutoFillBackground(true);
        line->setBackgroundRole(QPalette::Dark);
    }

    cbNext->setChecked(true);
    cbColors->setChecked(true);
    cbRndColor->setChecked(false);
    cbDownKey->setChecked(false);
    cbTurbo->setChecked(false);
    cbRules->setChecked(true);
    // Disabling stops the player from changing these two boxes, but setOptions() can still tick
    // them and options() still reports them.
    cbTurbo->setEnabled(false);
    cbRules->setEnabled(false);

    // Each call links one pair, so the chain has to be built in order. It visits cbDownKey last,
    // although that box stands above cbTurbo on the form.
    setTabOrder(rgLevel, bbPlay);
    setTabOrder(bbPlay, bbCancel);
    setTabOrder(bbCancel, cbNext);
    setTabOrder(cbNext, cbColors);
    setTabOrder(cbColors, cbRndColor);
    setTabOrder(cbRndColor, cbTurbo);
    setTabOrder(cbTurbo, cbRules);
    setTabOrder(cbRules, cbDownKey);

    desktop::connectHandler(bbPlay, &QPushButton::clicked, this, &TfmNew::bbPlayClick);
    desktop::connectHandler(bbCancel, &QPushButton::clicked, this, &TfmNew::bbCancelClick);
    // Runs for the player's click and for a tick set by the program alike.
    desktop::connectHandler(cbColors, &QCheckBox::toggled, this, &TfmNew::cbColorsClick);
}

void TfmNew::FormCreate()
{
    auto* caption = new desktop::TMSOfficeCaption(this);
    caption->setColour(Qt::red);
    rgLevel->setItemIndex(0);
    // Called by hand because the constructor ticked cbColors before connecting its signal, so the
    // handler has not yet run for the default.
    cbColorsClick();
}

void TfmNew::FormActivate()
{
    bbPlay->setFocus();
    // Without this reset, a Played left from an earlier showing would make a later cancel look
    // like Play.
    tag = Cancelled;
}

void TfmNew::bbPlayClick()
{
    tag = Played;
    close();
}

// Leaves tag alone, so it still holds the Cancelled set on activation and ask() returns nothing.
void TfmNew::bbCancelClick()
{
    close();
}

// Only enables or disables the box and keeps its tick. With colours off, options() can therefore
// still report RandomColor as true.
void TfmNew::cbColorsClick()
{
    cbRndColor->setEnabled(cbColors->isChecked());
}

std::optional<GameOptions> TfmNew::ask()
{
    showModal();
    if (tag != Played)
        return std::nullopt;
    return options();
}

GameOptions TfmNew::options() const
{
    GameOptions o;
    o.StartLevel = StartLevel();
    o.ShowNextFigure = cbNext->isChecked();
    o.ColorFigures = cbColors->isChecked();
    o.RandomColor = cbRndColor->isChecked();
    o.DropWhileKeyPressed = cbDownKey->isChecked();
    o.SuperLevel = cbTurbo->isChecked();
    o.ClassicRules = cbRules->isChecked();
    return o;
}

void TfmNew::setOptions(const GameOptions& o)
{
    // The radio group counts from 0 and levels from 1, so level 10 selects item 9. StartLevel()
    // adds the 1 back.
    rgLevel->setItemIndex(o.StartLevel - 1);
    cbNext->setChecked(o.ShowNextFigure);
    // toggled fires only on a change, and its handler then updates cbRndColor. An unchanged tick
    // needs no update, since the enabled state already matches.
    cbColors->setChecked(o.ColorFigures);
    cbRndColor->setChecked(o.RandomColor);
    cbDownKey->setChecked(o.DropWhileKeyPressed);
    cbTurbo->setChecked(o.SuperLevel);
    cbRules->setChecked(o.ClassicRules);
}
