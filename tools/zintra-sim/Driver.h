#pragma once

// The headless driver: runs the real game window code from script lines, answers
// every modal window and message box (through core/system/Seams) as a player
// accepting it would, and prints them as "window CAPTION: TEXT". zintra-sim reads scripts with it; the widget
// tests drive the game through it too.

#include "desktop/Seams.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace app {
class Session;
}
namespace desktop {
class Application;
class Form;
}  // namespace desktop

namespace sim {

class Driver {
public:
    // Creates the game's windows in the current directory, which must hold
    // zintra.dat. Game timers tick only through the "tick" command.
    // `output` receives every "window ..." line and every dump line, also those
    // of start-up.
    Driver(desktop::Application& application, std::function<void(const QString&)> output = {});
    ~Driver();

    std::function<void(const QString&)> output;

    // Runs one script line; returns an error text for a bad line.
    std::optional<QString> run(const QString& line);
    // Runs lines; stops at the first bad one and returns "line N: error".
    std::optional<QString> runScript(const QStringList& lines);

    QStringList dump() const;
    // What a file dialog answers next (a path, or nothing for Cancel).
    void setFileAnswer(std::optional<QString> path) { fileAnswer_ = std::move(path); }

private:
    void answerModal(desktop::Form* form);
    std::optional<QString> execute(const QString& line);

    // The script's commands, made once: each checks its arguments' count,
    // then runs with the line's words after the command (args), the text
    // after the command (rest) and the whole line.
    struct Line {
        QStringList args;
        QString rest;
        QString line;
    };
    struct Command {
        const char* name;
        int minArgs, maxArgs;  // -1: any number
        const char* usage;
        std::function<std::optional<QString>(const Line&)> run;
    };
    std::vector<Command> makeCommands();
    const std::vector<Command> commands_ = makeCommands();
    void print(const QString& line);
    bool key(const QString& name, bool down, bool up, QString& error);
    std::optional<QString> pad(const QStringList& args);
    // The script's controller numbers -> the virtual controllers' numbers.

    enum class NewAnswer { Play, Cancel };
    NewAnswer newAnswer_ = NewAnswer::Play;
    bool scriptedNew_ = false;
    QString name_ = QStringLiteral("Sim");
    // The slot the next chooser is answered with, and the name the next
    // "Save game" dialog is given (both once); without them they are cancelled.
    std::optional<int> slotAnswer_;
    std::optional<QString> savedNameAnswer_;
    std::optional<QString> fileAnswer_;
    // Installed before the windows are made and removed after they are gone.
    std::unique_ptr<desktop::ScopedSeams> seams_;
    std::unique_ptr<app::Session> session_;
};

}  // namespace sim
