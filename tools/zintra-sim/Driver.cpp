/*
 * Plays the game from text lines. A line goes through run to execute, which looks up its first
 * word in a command table and runs that entry against the game's forms or the session's state.
 * Windows that open during a command are answered by callbacks installed in the constructor, so a
 * click that opens a modal form returns without a player. Commands pass their answers to these
 * callbacks through members such as newAnswer_ and slotAnswer_, which must be set before the
 * click. An empty optional means the line was accepted; a filled one holds the error text.
 */
#include "Driver.h"

#include "app/Session.h"
#include "app/WorkingFolder.h"
#include "desktop/Application.h"
#include "desktop/EventBoundary.h"
#include "desktop/FileDialog.h"
#include "desktop/Keys.h"
#include "desktop/MessageBox.h"
#include "windows/About_fm.h"
#include "windows/Boss_fm.h"
#include "windows/Final_fm.h"
#include "windows/Game_fm.h"
#include "windows/Name_fm.h"
#include "windows/New_fm.h"
#include "windows/SaveLoad_fm.h"
#include "windows/SavedName_fm.h"
#include "windows/Table_fm.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <utility>

namespace sim {

// Captions and box texts separate their lines with '\r'. Replacing it keeps each window report on
// a single output line: "a\rb" is printed as "a|b".
static QString bars(QString text)
{
    return text.replace('\r', '|');
}

// The seams come first and the session second, because windows and boxes that open during start-up
// must already find their answers here. The callbacks capture this, so they must not outlive the
// driver.
Driver::Driver(desktop::Application& application, std::function<void(const QString&)> out) : output(std::move(out))
{
    // On top of the seams in force (a test's player recorder, say).
    desktop::Seams installed = desktop::seams();
    installed.manualTimers = true;
    // A Yes/No box is answered Yes and other boxes Ok, after the text has been printed.
    installed.messageBox = [this](const desktop::MessageBoxInfo& box) -> std::optional<desktop::MsgResult> {
        print(QStringLiteral("window %1: %2").arg(box.caption, bars(box.text)));
        return box.buttons == desktop::MsgButtons::YesNo ? desktop::MsgResult::Yes : desktop::MsgResult::Ok;
    };
    installed.modal = [this](desktop::Form* form) { answerModal(form); };
    // The two optionals mean different things. The outer one is filled here in every case, so
    // Cancel, an empty inner value, is also a given answer. fileAnswer_ is not used up: it holds
    // for later dialogs until setFileAnswer changes it.
    installed.fileDialog = [this](const desktop::OpenDialog& dialog) -> std::optional<std::optional<QString>> {
        print(QStringLiteral("window %1: %2").arg(dialog.title, fileAnswer_.value_or(QStringLiteral("<cancel>"))));
        return std::optional<std::optional<QString>>(fileAnswer_);
    };
    seams_ = std::make_unique<desktop::ScopedSeams>(std::move(installed));
    session_ = std::make_unique<app::Session>(application);
    fmGame->show();
}

Driver::~Driver()
{
    // The session goes while the seams still stand, so a window that opens during shutdown is
    // still answered. Member order alone would also destroy the session before the seams, but
    // releaseFolder has to run between the two.
    session_.reset();
    app::releaseFolder();
    seams_.reset();
}

void Driver::print(const QString& line)
{
    // Calling an empty std::function throws, and the constructor's default output is empty.
    if (output)
        output(line);
}

// Recognises the form by comparing it with the global form pointers, prints it, then clicks the
// button that ends it. Printing comes before the click so that windows opened by the click are
// reported after this one.
void Driver::answerModal(desktop::Form* f)
{
    auto show = [&](const QString& text) { print(QStringLiteral("window %1: %2").arg(f->caption(), bars(text))); };
    if (f == fmNew) {
        // A New game window opened by the "new" or "newcancel" command is expected and not
        // printed. One opened in another way, by a key for instance, is reported with an empty
        // text.
        if (!scriptedNew_)
            show(QString());
        if (newAnswer_ == NewAnswer::Cancel)
            fmNew->bbCancel->click();
        else
            fmNew->bbPlay->click();
        // A Cancel holds for one window; the next one is accepted again.
        newAnswer_ = NewAnswer::Play;
    } else if (f == fmFinal) {
        show(fmFinal->lbText->caption());
        fmFinal->bbOk->click();
    } else if (f == fmName) {
        show(fmName->lbEnterName->caption());
        fmName->edName->setText(name_);
        fmName->bbOk->click();
    } else if (f == fmTable) {
        // The table keeps each column in one label, with its rows separated by '\r'. The columns
        // are split and put together again row by row: mark "*", name "Sim" and score "120" would
        // give "*Sim 120".
        const QStringList marks = fmTable->lbYour->caption().split('\r');
        const QStringList names = fmTable->lbName->caption().split('\r');
        const QStringList scores = fmTable->lbScore->caption().split('\r');
        QStringList rows;
        // Stops at ten rows or at the end of the shorter of names and scores. The marks may be
        // shorter still, since value(i) gives an empty string past the end where names[i] would be
        // out of range.
        for (int i = 0; i < 10 && i < names.size() && i < scores.size(); ++i)
            rows << QStringLiteral("%1%2 %3").arg(marks.value(i), names[i], scores[i]);
        show(rows.join('|'));
        fmTable->bbOk->click();
    } else if (f == fmAbout) {
        show(fmAbout->lbAbout->caption());
        fmAbout->bbClose->click();
    } else if (f == fmBoss) {
        show(fmBoss->eText->text());
        fmBoss->sbOk->click();
    } else if (f == fmLoadSave) {
        show(fmLoadSave->lbSelect->caption());
        // The exchange clears the slot as it is read, so a second chooser in the same command is
        // cancelled. Slots count from 1 and the buttons from 0: slot 3 clicks bbSave[2]. The click
        // has its own runHandler so that an error in it ends there and the visibility check below
        // still runs.
        if (const auto slot = std::exchange(slotAnswer_, std::nullopt))
            desktop::runHandler([slot] { fmLoadSave->bbSave[size_t(*slot - 1)]->click(); });
        // A slot that cannot be loaded leaves the chooser open for another
        // choice; the script's player cancels it then.
        if (fmLoadSave->isVisible())
            fmLoadSave->bbCancel->click();
    } else if (f == fmSavedName) {
        show(fmSavedName->Label1->caption());
        // An empty name is still an answer: "save 3" sets an empty text and clicks OK. Cancel is
        // clicked when no name was prepared, or when it has already been used.
        if (const auto name = std::exchange(savedNameAnswer_, std::nullopt)) {
            fmSavedName->edGameName->setText(*name);
            fmSavedName->bbOk->click();
        } else {
            fmSavedName->bbCancel->click();
        }
    } else {
        // Forms without a scripted answer are reported by caption and closed, so they cannot block
        // the script.
        show(QString());
        f->close();
    }
}

bool Driver::key(const QString& spec, bool down, bool up, QString& error)
{
    Qt::KeyboardModifiers modifiers;
    QString name = spec;
    // Strips modifier prefixes until none is left, so they may come in either order: "Ctrl+Alt+F4"
    // leaves "F4" with both modifiers set. Matching is case-sensitive.
    for (;;) {
        if (name.startsWith(QStringLiteral("Alt+"))) {
            modifiers |= Qt::AltModifier;
            name = name.mid(4);
        } else if (name.startsWith(QStringLiteral("Ctrl+"))) {
            modifiers |= Qt::ControlModifier;
            name = name.mid(5);
        } else {
            break;
        }
    }
    static const QHash<QString, int> keys = {
        {"Left", Qt::Key_Left},           {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},           {"Space", Qt::Key_Space}, {"Enter", Qt::Key_Return},
        {"Backspace", Qt::Key_Backspace},
    };
    int qt = keys.value(name, 0);
    // Function keys are computed from their number, as Qt numbers them in sequence: "F12" becomes
    // Key_F1 + 11. "F0" and "F13" leave qt at 0 and end in the unknown key error.
    if (!qt && name.size() >= 2 && name[0] == 'F') {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12)
            qt = Qt::Key_F1 + n - 1;
    }
    if (!qt) {
        error = QStringLiteral("unknown key \"%1\"").arg(spec);
        return false;
    }
    // Static, so the time keeps rising over all calls and drivers in the process, and a release is
    // stamped later than the press before it.
    static quint64 timestamp = 1000;
    if (down) {
        QKeyEvent press(QEvent::KeyPress, qt, modifiers);
        press.setTimestamp(++timestamp);
        fmGame->keyFolder().press(&press);
    }
    // With both flags set the press is handed over before the release. The flush belongs to the
    // release; a lone "keydown" does not flush.
    if (up) {
        QKeyEvent release(QEvent::KeyRelease, qt, modifiers);
        release.setTimestamp(++timestamp);
        fmGame->keyFolder().release(&release);
        fmGame->keyFolder().flush();
    }
    return true;
}

std::optional<QString> Driver::run(const QString& rawLine)
{
    // Each command is one event of the program: an error that escapes it ends
    // the command and shows the standard error box, as in the real program.
    std::optional<QString> result;
    // If execute throws, result is still empty. The error has then been shown as a box, but the
    // caller sees an accepted line and a script goes on with the next one.
    desktop::runHandler([&] { result = execute(rawLine); });
    return result;
}

namespace {

// A whole number in [low, high], or an error text that names the argument.
std::optional<QString> readNumber(const QString& word, const char* what, int low, int high, int& value)
{
    // value is overwritten even when the check fails, and is 0 for a word that is no number, so
    // callers must not use it after an error.
    bool ok = false;
    value = word.toInt(&ok);
    if (ok && value >= low && value <= high)
        return std::nullopt;
    return QStringLiteral("%1 must be a number from %2 to %3, not \"%4\"")
        .arg(QLatin1String(what))
        .arg(low)
        .arg(high)
        .arg(word);
}

}  // namespace

std::optional<QString> Driver::execute(const QString& rawLine)
{
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith('#'))
        return std::nullopt;
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    // args loses repeated spaces, while rest keeps those inside the text: "name Ann  Lee" gives
    // the args "Ann" and "Lee", but a rest with both spaces still between them.
    const Line parsed{words.mid(1), line.section(' ', 1, -1, QString::SectionSkipEmpty), line};
    for (const Command& c : commands_) {
        if (words[0] != QLatin1String(c.name))
            continue;
        if (parsed.args.size() < c.minArgs || (c.maxArgs >= 0 && parsed.args.size() > c.maxArgs))
            return QStringLiteral("usage: %1").arg(QLatin1String(c.usage));
        return c.run(parsed);
    }
    return QStringLiteral("unknown command \"%1\"").arg(words[0]);
}

std::optional<QString> Driver::pad(const QStringList& args)
{
    desktop::Application* app = desktop::Application::instance();
    if (std::optional<QString> error = app->padScript().command(args))
        return error;
    // Read at once, and the keys it stands for delivered.
    app->gamepad().poll();
    // Posted events otherwise wait for an event loop, and the driver runs none between commands.
    QCoreApplication::sendPostedEvents();
    return std::nullopt;
}

// Runs while the members are being initialised, before the constructor's body has made the session
// and its forms. The lambdas may therefore capture this, but must look up forms and state when
// they are called, not here.
std::vector<Driver::Command> Driver::makeCommands()
{
    using Result = std::optional<QString>;
    return {
        {"seed", 1, 1, "seed N",
         [this](const Line& l) -> Result {
             bool ok = false;
             const uint seed = l.args[0].toUInt(&ok);
             if (!ok)
                 return QStringLiteral("seed must be a whole number from 0 to 4294967295, not \"%1\"").arg(l.args[0]);
             fmGame->injectSeed(seed);
             return std::nullopt;
         }},
        {"level", 1, 1, "level N",
         [this](const Line& l) -> Result {
             int level = 0;
             if (auto error = readNumber(l.args[0], "the level", 1, 10, level))
                 return error;
             // Levels 1 to 10 become item indexes 0 to 9. This sets the choice in the New game
             // window, not the level of a running game.
             fmNew->rgLevel->setItemIndex(level - 1);
             return std::nullopt;
         }},
        {"option", 2, 2, "option NAME on|off",
         [this](const Line& l) -> Result {
             const QHash<QString, QCheckBox*> boxes = {{"next", fmNew->cbNext},       {"colors", fmNew->cbColors},
                                                       {"random", fmNew->cbRndColor}, {"dropkey", fmNew->cbDownKey},
                                                       {"turbo", fmNew->cbTurbo},     {"rules", fmNew->cbRules}};
             // This check must precede the lookup below, which would give a null pointer for an
             // unknown name.
             if (!boxes.contains(l.args[0]))
                 return QStringLiteral("unknown option \"%1\" (next, colors, random, dropkey, turbo, rules)")
                     .arg(l.args[0]);
             if (l.args[1] != "on" && l.args[1] != "off")
                 return QStringLiteral("an option is \"on\" or \"off\", not \"%1\"").arg(l.args[1]);
             boxes[l.args[0]]->setChecked(l.args[1] == "on");
             return std::nullopt;
         }},
        {"new", 0, 2, "new [CUR NEXT]",
         [this](const Line& l) -> Result {
             // The table's limits of 0 to 2 arguments also let a single one through, so it is
             // refused here.
             if (l.args.size() == 1)
                 return QStringLiteral("new takes both figures or none");
             int current = 0, next = 0;
             if (l.args.size() == 2) {
                 if (auto error = readNumber(l.args[0], "the first figure", 0, 6, current))
                     return error;
                 if (auto error = readNumber(l.args[1], "the next figure", 0, 6, next))
                     return error;
                 // Reached after both figures have passed, so a bad second figure injects nothing.
                 fmGame->injectFirstFigures(current, next);
             }
             newAnswer_ = NewAnswer::Play;
             scriptedNew_ = true;
             fmGame->sbNewGameClick();
             scriptedNew_ = false;
             return std::nullopt;
         }},
        {"newcancel", 0, 0, "newcancel",
         [this](const Line&) -> Result {
             newAnswer_ = NewAnswer::Cancel;
             scriptedNew_ = true;
             fmGame->sbNewGameClick();
             scriptedNew_ = false;
             // Set back here as well, because answerModal does so only if the window really
             // opened. A leftover Cancel would otherwise hit the next New game window.
             newAnswer_ = NewAnswer::Play;
             return std::nullopt;
         }},
        {"next", 1, 1, "next F",
         [this](const Line& l) -> Result {
             int figure = 0;
             if (auto error = readNumber(l.args[0], "the figure", 0, 6, figure))
                 return error;
             session_->state.NextFig = std::int8_t(figure);
             return std::nullopt;
         }},
        {"row", 2, 2, "row R CELLS",
         [this](const Line& l) -> Result {
             int row = 0;
             if (auto error = readNumber(l.args[0], "the row", 0, 15, row))
                 return error;
             if (l.args[1].size() != GlassColumns)
                 return QStringLiteral("a row has 8 cells, not %1").arg(l.args[1].size());
             // All cells are checked before the first is written, so a bad line leaves the row as
             // it was.
             for (int c = 0; c < GlassColumns; ++c)
                 if (l.args[1][c] != '.' && (l.args[1][c] < '1' || l.args[1][c] > '7'))
                     return QStringLiteral("row cells are '.' or '1'..'7', not '%1'").arg(l.args[1][c]);
             // '.' empties a cell and a digit stores its value: "..12...." puts 1 in column 2 and
             // 2 in column 3. dump prints cells the same way, so its rows can be fed back.
             for (int c = 0; c < GlassColumns; ++c)
                 session_->state.cell(c, row) = l.args[1][c] == '.' ? 0 : std::uint8_t(l.args[1][c].unicode() - '0');
             fmGame->pbFieldPaint();
             return std::nullopt;
         }},
        {"keydown", 1, 1, "keydown KEY",
         [this](const Line& l) -> Result {
             QString error;
             return key(l.args[0], true, false, error) ? Result() : Result(error);
         }},
        {"keyup", 1, 1, "keyup KEY",
         [this](const Line& l) -> Result {
             QString error;
             return key(l.args[0], false, true, error) ? Result() : Result(error);
         }},
        {"key", 1, 1, "key KEY",
         [this](const Line& l) -> Result {
             QString error;
             return key(l.args[0], true, true, error) ? Result() : Result(error);
         }},
        {"pad", 2, 4, "pad connect|disconnect N | pad press|release N BUTTON | pad axis N x|y VALUE",
         [this](const Line& l) -> Result { return pad(l.args); }},
        {"tick", 0, 1, "tick [N]",
         [this](const Line& l) -> Result {
             int count = 1;
             if (l.args.size() == 1)
                 if (auto error = readNumber(l.args[0], "the number of ticks", 1, 1000000, count))
                     return error;
             // Fires the timer directly and without waiting, so the timer's interval plays no part
             // in how fast ticks follow each other.
             for (int i = 0; i < count; ++i)
                 fmGame->tZintra.fire();
             return std::nullopt;
         }},
        {"deactivate", 0, 0, "deactivate",
         [this](const Line&) -> Result {
             // As the window system tells it: the program is no longer the
             // active one, and its handler runs.
             auto* app = desktop::Application::instance();
             // The state signal serves while the application counts as active. When it is already
             // inactive, the handler is called directly, if one is set, so the command still has
             // its effect.
             if (app->isActive())
                 emit app->applicationStateChanged(Qt::ApplicationInactive);
             else if (auto& handler = app->onDeactivate)
                 handler();
             return std::nullopt;
         }},
        {"activate", 0, 0, "activate",
         [this](const Line&) -> Result {
             emit desktop::Application::instance()->applicationStateChanged(Qt::ApplicationActive);
             return std::nullopt;
         }},
        {"name", 1, -1, "name TEXT",
         [this](const Line& l) -> Result {
             // Stays in force for every later name window until another "name" line replaces it.
             name_ = l.rest;
             return std::nullopt;
         }},
        {"save", 1, -1, "save SLOT [NAME]",
         [this](const Line& l) -> Result {
             int slot = 0;
             if (auto error = readNumber(l.args[0], "the slot", 1, 5, slot))
                 return error;
             slotAnswer_ = slot;
             // Everything from the third word on, inner spaces kept: "save 3 My game" gives "My
             // game".
             savedNameAnswer_ = l.line.section(' ', 2, -1, QString::SectionSkipEmpty);
             fmGame->sbSaveClick();
             // Drops answers that no window took, so that a chooser opened later by other means is
             // not answered with them.
             slotAnswer_.reset();
             savedNameAnswer_.reset();
             return std::nullopt;
         }},
        {"load", 1, 1, "load SLOT",
         [this](const Line& l) -> Result {
             int slot = 0;
             if (auto error = readNumber(l.args[0], "the slot", 1, 5, slot))
                 return error;
             slotAnswer_ = slot;
             fmGame->sbLoadClick();
             slotAnswer_.reset();
             return std::nullopt;
         }},
        {"settle", 0, 0, "settle",
         [this](const Line&) -> Result {
             // The music loads on a background thread: events are handled
             // until it is ready, or its failure has been taken on the UI
             // thread (the player closed, the box shown), 20 s at most.
             QDeadlineTimer deadline(20000);
             auto& music = session_->sound.mpMidi;
             // Each pass waits up to 10 ms for events. Running out of time is not an error: the
             // command still succeeds, and the script goes on with whatever state the music is in.
             while ((music.isPreparing() || (music.isOpen() && music.failure())) && !deadline.hasExpired())
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
             QCoreApplication::processEvents();
             return std::nullopt;
         }},
        {"dump", 0, 0, "dump",
         [this](const Line&) -> Result {
             for (const QString& l : dump())
                 print(l);
             return std::nullopt;
         }},
    };
}

// Numbers count from 1 and include blank and comment lines. Lines before the bad one have already
// taken effect.
std::optional<QString> Driver::runScript(const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i)
        if (auto error = run(lines[i]))
            return QStringLiteral("line %1: %2").arg(i + 1).arg(*error);
    return std::nullopt;
}

QStringList Driver::dump() const
{
    const auto& s = session_->state;
    QStringList lines;
    for (int r = 0; r < GlassRows; ++r) {
        QString row;
        // An empty cell holds 0 and prints as '.'; a cell holding 3 prints as '3'.
        for (int c = 0; c < GlassColumns; ++c)
            row += s.cell(c, r) ? QChar('0' + s.cell(c, r)) : QChar('.');
        lines << row;
    }
    lines << QStringLiteral("score %1 lines %2 level %3 levellines %4")
                 .arg(s.Score)
                 .arg(s.Lines)
                 .arg(s.Level)
                 .arg(s.LevelLines);
    lines << QStringLiteral("cur %1 next %2 rot %3 col %4 row %5 color %6")
                 .arg(s.CurFig)
                 .arg(s.NextFig)
                 .arg(s.FigRot)
                 .arg(s.FigCol)
                 .arg(s.FigRow)
                 .arg(s.FigColor);
    // The flags are cast to int so that they print as numbers. The timer's state and interval come
    // from the game window, the rest from the session's state.
    lines << QStringLiteral("gameon %1 paused %2 dropheld %3 timer %4 interval %5")
                 .arg(int(s.GameOn))
                 .arg(int(s.Paused))
                 .arg(int(s.DropHeld))
                 .arg(fmGame->tZintra.enabled() ? "on" : "off")
                 .arg(fmGame->tZintra.interval());
    return lines;
}

}  // namespace sim
