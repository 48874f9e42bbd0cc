// A small program on the desktop layer alone, for the end-to-end test of windows
// under a real X server: a main form with the gradient caption, a second form, a
// modal dialog (key M) and a message box (key B). It prints what it sees:
// "keydown N", "keyup N", "deactivate", "minimize", "restore".

#include "desktop/Application.h"
#include "desktop/Caption.h"
#include "desktop/Form.h"
#include "desktop/Keys.h"
#include "desktop/MessageBox.h"
#include "desktop/Widgets.h"

#include <QKeyEvent>
#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    // Flushed at once, because stdout sent to a pipe or file is block-buffered and a waiting
    // reader would otherwise see nothing until the buffer filled or the program ended.
    std::fflush(stdout);
}

class ModalDialog : public desktop::Form {
public:
    ModalDialog() : Form({desktop::Frame::Captioned, false, true})
    {
        setClientSize(200, 80);
        auto* ok = desktop::buttonInPanel(client(), QStringLiteral("Ok"), QRect(55, 40, 90, 30), QRect(0, 0, 86, 26));
        QObject::connect(ok, &QPushButton::clicked, [this] { close(); });
    }
    void FormCreate() override
    {
        new desktop::TMSOfficeCaption(this);
        setCaption(QStringLiteral("Modal dialog"));
    }
    // Uses the button made in the constructor; the result is not checked, so the dialog must keep
    // at least one QPushButton.
    void FormActivate() override { findChild<QPushButton*>()->setFocus(); }
};

class DemoMain : public desktop::Form {
public:
    DemoMain() : Form({desktop::Frame::Captioned, true, true})
    {
        setClientSize(251, 120);
        // Lets the form take keyboard focus by click or Tab, so that key events can reach
        // keyPressEvent.
        setFocusPolicy(Qt::StrongFocus);
        // The line is printed before the key is acted on, so it is out before a dialog or box
        // opens. Key M, code 77, prints "keydown 77" and then shows the dialog.
        keys_.onKeyDown = [this](int& key, desktop::TShiftState) {
            say(QStringLiteral("keydown %1").arg(key));
            if (key == 'M')
                dialog->showModal();
            else if (key == 'B')
                desktop::messageBox(QStringLiteral("Demo message"), QStringLiteral("Demo box"));
            else if (key == desktop::VK_BACK)
                desktop::Application::instance()->minimize();
        };
        keys_.onKeyUp = [](int& key, desktop::TShiftState) { say(QStringLiteral("keyup %1").arg(key)); };
    }
    void FormCreate() override
    {
        new desktop::TMSOfficeCaption(this);
        setCaption(QStringLiteral(" Demo form with a caption that is long enough to be cut"));
    }
    // Null until main() fills it in; key M uses it unchecked, so it must be set before the event
    // loop runs.
    ModalDialog* dialog = nullptr;

protected:
    // Both overrides pass the event only to keys_, which holds the handlers set in the
    // constructor; the base class does not see it.
    void keyPressEvent(QKeyEvent* e) override { keys_.press(e); }
    void keyReleaseEvent(QKeyEvent* e) override { keys_.release(e); }

private:
    desktop::KeyFolder keys_;
};

class SecondForm : public desktop::Form {
public:
    SecondForm() : Form({desktop::Frame::Captioned, false, true}) { setClientSize(160, 60); }
    void FormCreate() override
    {
        new desktop::TMSOfficeCaption(this);
        setCaption(QStringLiteral("Second form"));
    }
};

}  // namespace

int main(int argc, char** argv)
{
    desktop::Application app(argc, argv);
    app.setTitle(QStringLiteral("Demo application"));
    auto* main = new DemoMain;
    app.setMainForm(main);
    desktop::runCreate(main);
    main->dialog = app.createForm<ModalDialog>();
    auto* second = app.createForm<SecondForm>();
    // The hooks are set before any window is shown, so early changes are reported too.
    app.onDeactivate = [] { say(QStringLiteral("deactivate")); };
    app.onMinimize = [] { say(QStringLiteral("minimize")); };
    app.onRestore = [] { say(QStringLiteral("restore")); };
    // Client heights are 120 and 60, so the window at y 100 ends far above the one at y 500 and
    // neither covers the other.
    main->moveTo(100, 100);
    second->moveTo(300, 500);
    second->show();
    main->show();
    // Activated last, after both windows are shown, to ask for the keyboard on the form that
    // handles keys.
    main->activateWindow();
    return app.exec();
}
