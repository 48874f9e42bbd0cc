#include "Driver.h"

#include "app/Startup.h"
#include "app/WorkingFolder.h"
#include "dialogs/About_fm.h"
#include "dialogs/Boss_fm.h"
#include "dialogs/New_fm.h"
#include "files/Final_fm.h"
#include "files/Name_fm.h"
#include "files/SaveLoad_fm.h"
#include "files/SavedName_fm.h"
#include "files/Table_fm.h"
#include "game/Game_fm.h"
#include "platform/Application.h"
#include "platform/ErrorBox.h"
#include "platform/FileDialog.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <utility>

namespace sim {

using namespace platform;

static QString bars(QString text)
{
    return text.replace('\r', '|');
}

Driver::Driver(Application& application, std::function<void(const QString&)> out) : output(std::move(out))
{
    Timer::setManualMode(true);
    setMessageBoxHook([this](const MessageBoxInfo& box) -> std::optional<MsgResult> {
        print(QStringLiteral("window %1: %2").arg(box.caption, bars(box.text)));
        return box.buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
    });
    setModalHook([this](Form* form) { answerModal(form); });
    setFileDialogHook([this](const OpenDialog& dialog) -> std::optional<std::optional<QString>> {
        print(QStringLiteral("window %1: %2").arg(dialog.title, fileAnswer_.value_or(QStringLiteral("<cancel>"))));
        return std::optional<std::optional<QString>>(fileAnswer_);
    });
    app::createWindows(application);
    fmGame->show();
}

Driver::~Driver()
{
    app::destroyWindows(*Application::instance());
    app::releaseFolder();
    setMessageBoxHook({});
    setModalHook({});
    setFileDialogHook({});
}

void Driver::print(const QString& line)
{
    if (output)
        output(line);
}

void Driver::answerModal(Form* f)
{
    auto show = [&](const QString& text) { print(QStringLiteral("window %1: %2").arg(f->caption(), bars(text))); };
    if (f == fmNew) {
        if (!scriptedNew_)
            show(QString());
        if (newAnswer_ == NewAnswer::Cancel)
            fmNew->bbCancel->click();
        else
            fmNew->bbPlay->click();
        newAnswer_ = NewAnswer::Play;
    } else if (f == fmFinal) {
        show(fmFinal->lbText->caption());
        fmFinal->bbOk->click();
    } else if (f == fmName) {
        show(fmName->lbEnterName->caption());
        fmName->edName->setText(name_);
        fmName->bbOk->click();
    } else if (f == fmTable) {
        const QStringList marks = fmTable->lbYour->caption().split('\r');
        const QStringList names = fmTable->lbName->caption().split('\r');
        const QStringList scores = fmTable->lbScore->caption().split('\r');
        QStringList rows;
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
        if (const auto slot = std::exchange(slotAnswer_, std::nullopt))
            runHandler([slot] { fmLoadSave->bbSave[size_t(*slot - 1)]->click(); });
        // A slot that cannot be loaded leaves the chooser open for another
        // choice; the script's player cancels it then.
        if (fmLoadSave->isVisible())
            fmLoadSave->bbCancel->click();
    } else if (f == fmSavedName) {
        show(fmSavedName->Label1->caption());
        if (const auto name = std::exchange(savedNameAnswer_, std::nullopt)) {
            fmSavedName->edGameName->setText(*name);
            fmSavedName->bbOk->click();
        } else {
            fmSavedName->bbCancel->click();
        }
    } else {
        show(QString());
        f->close();
    }
}

bool Driver::key(const QString& spec, bool down, bool up, QString& error)
{
    Qt::KeyboardModifiers modifiers;
    QString name = spec;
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
        {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},   {"Space", Qt::Key_Space}, {"Enter", Qt::Key_Return},
        {"Backspace", Qt::Key_Backspace},
    };
    int qt = keys.value(name, 0);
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
    static quint64 timestamp = 1000;
    if (down) {
        QKeyEvent press(QEvent::KeyPress, qt, modifiers);
        press.setTimestamp(++timestamp);
        fmGame->keyFolder().press(&press);
    }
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
    runHandler([&] { result = execute(rawLine); });
    return result;
}

std::optional<QString> Driver::execute(const QString& rawLine)
{
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith('#'))
        return std::nullopt;
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    const QString command = words[0];
    auto number = [&](int index, int low, int high, int& value) {
        bool ok = false;
        value = words.value(index).toInt(&ok);
        return ok && value >= low && value <= high;
    };
    auto& s = GameState;
    int a = 0, b = 0;

    if (command == "seed" && words.size() == 2) {
        bool ok = false;
        const uint seed = words[1].toUInt(&ok);
        if (!ok)
            return QStringLiteral("seed needs a number");
        fmGame->injectSeed(seed);
    } else if (command == "level" && words.size() == 2 && number(1, 1, 10, a)) {
        fmNew->rgLevel->setItemIndex(a - 1);
    } else if (command == "option" && words.size() == 3 && (words[2] == "on" || words[2] == "off")) {
        const QHash<QString, QCheckBox*> boxes = {{"next", fmNew->cbNext},     {"colors", fmNew->cbColors},
                                                  {"random", fmNew->cbRndColor}, {"dropkey", fmNew->cbDownKey},
                                                  {"turbo", fmNew->cbTurbo},   {"rules", fmNew->cbRules}};
        if (!boxes.contains(words[1]))
            return QStringLiteral("unknown option \"%1\"").arg(words[1]);
        boxes[words[1]]->setChecked(words[2] == "on");
    } else if (command == "new" && (words.size() == 1 || (words.size() == 3 && number(1, 0, 6, a) && number(2, 0, 6, b)))) {
        if (words.size() == 3)
            fmGame->injectFirstFigures(a, b);
        newAnswer_ = NewAnswer::Play;
        scriptedNew_ = true;
        fmGame->sbNewGameClick();
        scriptedNew_ = false;
    } else if (command == "newcancel" && words.size() == 1) {
        newAnswer_ = NewAnswer::Cancel;
        scriptedNew_ = true;
        fmGame->sbNewGameClick();
        scriptedNew_ = false;
        newAnswer_ = NewAnswer::Play;
    } else if (command == "next" && words.size() == 2 && number(1, 0, 6, a)) {
        s.NextFig = std::int8_t(a);
    } else if (command == "row" && words.size() == 3 && number(1, 0, 15, a) && words[2].size() == 8) {
        for (int c = 0; c < 8; ++c) {
            const QChar ch = words[2][c];
            if (ch == '.')
                s.cell(c, a) = 0;
            else if (ch >= '1' && ch <= '7')
                s.cell(c, a) = std::uint8_t(ch.unicode() - '0');
            else
                return QStringLiteral("row cells are '.' or '1'..'7'");
        }
        fmGame->pbFieldPaint();
    } else if ((command == "keydown" || command == "keyup" || command == "key") && words.size() == 2) {
        QString error;
        if (!key(words[1], command != "keyup", command != "keydown", error))
            return error;
    } else if (command == "tick" && (words.size() == 1 || (words.size() == 2 && number(1, 1, 1000000, a)))) {
        const int count = words.size() == 2 ? a : 1;
        for (int i = 0; i < count; ++i)
            fmGame->tZintra.fire();
    } else if (command == "deactivate" && words.size() == 1) {
        if (auto& handler = Application::instance()->onDeactivate)
            handler();
    } else if (command == "name" && words.size() >= 2) {
        name_ = line.mid(line.indexOf(' ') + 1);
    } else if (command == "save" && words.size() >= 2 && number(1, 1, 5, a)) {
        slotAnswer_ = a;
        savedNameAnswer_ = words.size() > 2 ? line.section(' ', 2, -1, QString::SectionSkipEmpty) : QString();
        fmGame->sbSaveClick();
        slotAnswer_.reset();
        savedNameAnswer_.reset();
    } else if (command == "load" && words.size() == 2 && number(1, 1, 5, a)) {
        slotAnswer_ = a;
        fmGame->sbLoadClick();
        slotAnswer_.reset();
    } else if (command == "dump" && words.size() == 1) {
        for (const QString& l : dump())
            print(l);
    } else {
        return QStringLiteral("cannot read \"%1\"").arg(line);
    }
    return std::nullopt;
}

std::optional<QString> Driver::runScript(const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i)
        if (auto error = run(lines[i]))
            return QStringLiteral("line %1: %2").arg(i + 1).arg(*error);
    return std::nullopt;
}

QStringList Driver::dump() const
{
    const auto& s = GameState;
    QStringList lines;
    for (int r = 0; r < GlassRows; ++r) {
        QString row;
        for (int c = 0; c < GlassColumns; ++c)
            row += s.cell(c, r) ? QChar('0' + s.cell(c, r)) : QChar('.');
        lines << row;
    }
    lines << QStringLiteral("score %1 lines %2 level %3 levellines %4").arg(s.Score).arg(s.Lines).arg(s.Level).arg(s.LevelLines);
    lines << QStringLiteral("cur %1 next %2 rot %3 col %4 row %5 color %6")
                 .arg(s.CurFig).arg(s.NextFig).arg(s.FigRot).arg(s.FigCol).arg(s.FigRow).arg(s.FigColor);
    lines << QStringLiteral("gameon %1 paused %2 dropheld %3 timer %4 interval %5")
                 .arg(int(s.GameOn)).arg(int(s.Paused)).arg(int(s.DropHeld))
                 .arg(fmGame->tZintra.enabled() ? "on" : "off").arg(fmGame->tZintra.interval());
    return lines;
}

}  // namespace sim
