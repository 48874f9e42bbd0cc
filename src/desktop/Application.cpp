#include "desktop/Application.h"

#include "core/system/Report.h"
#include "desktop/Caption.h"
#include "desktop/Desktop.h"
#include "desktop/EventBoundary.h"
#include "desktop/Form.h"
#include "desktop/Keys.h"
#include "desktop/X11.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

namespace desktop {

namespace {
// A window the game shows: a form, or a dialog (a message box, a file dialog).
bool isShownGameWindow(const QWidget* w)
{
    return w->isVisible() && (qobject_cast<const Form*>(w) || qobject_cast<const QDialog*>(w));
}
}  // namespace

static Application* theApplication = nullptr;
static QString applicationTitle;

// Whether the user chose a style: "-style NAME", "-style=NAME" (Qt takes it
// out of the arguments while the application is made) or QT_STYLE_OVERRIDE.
static bool styleChosen(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE"))
        return true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-style" || arg == "--style" || arg.startsWith("-style=") || arg.startsWith("--style="))
            return true;
    }
    return false;
}

int wholeScaleFactor(double requested, int screenHeight, int tallestWindow)
{
    int factor = std::max(1, qRound(requested));
    while (factor > 1 && screenHeight > 0 && factor * tallestWindow > screenHeight)
        --factor;
    return factor;
}

// The X screen's height in pixels and its Xft.dpi (0 where not said), read
// before the application object exists; nothing without an X server.
static std::optional<std::pair<int, int>> x11ScreenBeforeApplication()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (qEnvironmentVariableIsEmpty("DISPLAY") || (!platform.isEmpty() && !platform.startsWith("xcb")))
        return std::nullopt;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return std::nullopt;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int height = screen ? screen->height_in_pixels : 0;
    int dpi = 0;
    if (screen) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384), nullptr);
        if (reply) {
            const QByteArray resources(static_cast<const char*>(xcb_get_property_value(reply)),
                                       xcb_get_property_value_length(reply));
            for (const QByteArray& line : resources.split('\n'))
                if (line.startsWith("Xft.dpi:"))
                    dpi = line.mid(8).trimmed().toInt();
            std::free(reply);
        }
    }
    xcb_disconnect(c);
    return std::pair(height, dpi);
}

void prepareDesktopEnvironment(int tallestWindow)
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    bool ok = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    // The screen is asked only where a factor above 1 is in question.
    if (ok && factor > 0) {
        int whole = std::max(1, qRound(factor));
        if (whole > 1 && tallestWindow > 0)
            if (const auto screen = x11ScreenBeforeApplication())
                whole = wholeScaleFactor(factor, screen->first, tallestWindow);
        qputenv("QT_SCALE_FACTOR", QByteArray::number(whole));
    } else if (tallestWindow > 0 && qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS")) {
        // From the screen's dots per inch (Xft.dpi): rounded down where the
        // rounded factor would make a window taller than the screen.
        if (const auto screen = x11ScreenBeforeApplication(); screen && screen->second > 96) {
            const double fromDpi = screen->second / 96.0;
            if (wholeScaleFactor(fromDpi, screen->first, tallestWindow) < qRound(fromDpi))
                QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
        }
    }
}

static bool userStyle = false;

Application::Application(int& argc, char** argv) : QApplication((userStyle = styleChosen(argc, argv), argc), argv)
{
    theApplication = this;
    // The windows were laid out for the classic look of the toolkit the game
    // was designed on: captions on the frame line of group boxes, 13-pixel
    // indicators, plain push buttons with a focus rectangle and a frame for the
    // default button. Qt's "Windows" style draws them so.
    if (!userStyle)
        if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows")))
            setStyle(classic);
    connect(this, &QGuiApplication::applicationStateChanged, this, &Application::stateChanged);
    // A controller's keys go where the keyboard's would: to the modal dialog
    // or the active window, nowhere while the game is hidden or another
    // program has the keyboard; its boss key hides and brings back.
    gamepad_.keyWindow = [this]() -> QWidget* {
        if (minimized_ || !active_)
            return nullptr;
        if (QWidget* modal = activeModalWidget(); modal && modal->isVisible())
            return modal;
        if (QWidget* active = activeWindow(); active && active->isVisible())
            return active;
        return mainForm_;
    };
    gamepad_.gameWindow = [this]() -> QWidget* { return mainForm_; };
    gamepad_.bossKey = [this] {
        if (minimized_)
            restore();
        else if (mainForm_ && mainForm_->isVisible())
            minimize();
    };
    // Held keys as repeated presses alone, so that a real release needs no wait
    // to be told from auto-repeat (Qt does not ask the X server for it).
    KeyFolder::setServerRepeatsAsPresses(x11::requestDetectableAutoRepeat());
}

Application::~Application()
{
    theApplication = nullptr;
}

Application* Application::instance()
{
    return theApplication;
}

QString Application::title()
{
    // Before the program names itself, its title is the program's name.
    return applicationTitle.isEmpty() ? QCoreApplication::applicationName() : applicationTitle;
}

void Application::setTitle(const QString& title)
{
    applicationTitle = title;
    if (!mainForm_)
        return;
    mainForm_->setLiteralTitle(title);
    // Qt shows the program's name for an empty title; the boss key's disguise
    // may ask for no title at all. The icon's title too, so that it does not
    // stay empty once the disguise is lifted. Task bars and window lists put
    // their own words ("Untitled window", "Unnamed Window") where a title is
    // empty; a single space shows as nothing in every one of them.
    x11::setTitleProperties(mainForm_, title.isEmpty() ? QStringLiteral(" ") : title);
}

void Application::setDisguised(bool disguised)
{
    if (!mainForm_ || disguised == !ownClass_.isEmpty())
        return;
    if (disguised) {
        // A class no desktop entry claims: the shells show the window's own
        // (disguised) title and icon instead of the program's name and icon.
        ownClass_ = x11::windowClass(mainForm_);
        if (ownClass_.isEmpty())
            ownClass_ = QByteArrayLiteral("-");  // no X11: nothing to put back
        x11::setWindowClass(mainForm_, QByteArray("document\0Document\0", 18));
        // Shells keep a picture of a minimised window (GNOME's overview, KDE's
        // task tooltip): each of our windows is covered by a plain surface
        // before it goes, so that the picture they keep shows nothing of the
        // game. Drawn at once, before the window manager is asked to hide it.
        for (QWidget* w : topLevelWidgets()) {
            if (!isShownGameWindow(w))
                continue;
            auto* cover = new QWidget(w);
            cover->setAttribute(Qt::WA_TransparentForMouseEvents);
            cover->setAutoFillBackground(true);
            cover->setPalette(QPalette(QColor(0xf0, 0xf0, 0xf0)));
            cover->setGeometry(w->rect());
            cover->show();
            cover->raise();
            w->repaint();
            covers_.push_back(cover);
        }
        x11::flush();
    } else {
        if (ownClass_ != "-")
            x11::setWindowClass(mainForm_, ownClass_);
        ownClass_.clear();
        for (const QPointer<QWidget>& cover : covers_)
            delete cover.data();
        covers_.clear();
    }
}

void Application::disguise(const QString& title, const QString& iconFile)
{
    setDisguised(true);
    setTitle(title);
    const QFileInfo info(iconFile);
    const QString stamp = iconFile + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n') +
        QString::number(info.lastModified().toMSecsSinceEpoch());
    if (stamp != disguiseIconStamp_) {
        disguiseIcon_ = readIconFile(iconFile);
        disguiseIconStamp_ = stamp;
    }
    setIcon(disguiseIcon_.isNull() ? neutralDocumentIcon() : disguiseIcon_);
}

void Application::setIcon(const QIcon& icon)
{
    icon_ = icon;
    // Every window without an icon of its own (the dialogs, message boxes)
    // wears the program's: a window manager or task bar that shows a dialog's
    // icon shows the game's, or the disguise's while the boss key hides it.
    QApplication::setWindowIcon(icon);
    if (mainForm_)
        mainForm_->setWindowIcon(icon);
}

void Application::setMainForm(Form* form)
{
    mainForm_ = form;
    if (!form)
        return;
    form->setProperty("mainForm", true);
    form->setAttribute(Qt::WA_QuitOnClose, true);
    form->setLiteralTitle(applicationTitle);
    if (!icon_.isNull())
        form->setWindowIcon(icon_);
}

void runCreate(Form* form)
{
    runHandler([form] { form->FormCreate(); });
}

namespace {
QByteArray platformTried;
QStringList heldMessages;
QtMessageHandler previousHandler = nullptr;

void displayMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtFatalMsg) {
        heldMessages.append(text);
        return;
    }
    sys::reportError(QStringLiteral("no display found (Qt platform \"%1\"); start the game in a desktop session")
                         .arg(QString::fromLocal8Bit(platformTried)));
    ::_exit(1);
}
}  // namespace

DisplayGuard::DisplayGuard(int argc, char** argv)
{
    platformTried = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0)
            platformTried = argv[i + 1];
    if (platformTried.isEmpty())
        platformTried = "xcb";
    previousHandler = qInstallMessageHandler(displayMessage);
}

DisplayGuard::~DisplayGuard()
{
    qInstallMessageHandler(previousHandler);
    for (const QString& text : std::exchange(heldMessages, {}))
        sys::reportError(text);
}

void Application::minimize()
{
    // Before the game window shows (a box of the start-up) there is nothing
    // to hide it from, and no named task-bar entry to bring it back by.
    if (minimized_ || !mainForm_ || !mainForm_->isVisible())
        return;
    minimized_ = true;
    // The disguise first: the title, icon and class a shell shows for the
    // hidden game, and the covers over its windows, all in place before they
    // are hidden.
    if (onMinimize)
        runHandler(onMinimize);
    // Every window of the game: its own, the message boxes and file dialogs;
    // the game window first, which window managers hide with the dialogs
    // that belong to it (xfwm4 hides no dialog on its own).
    QWidgetList windows = topLevelWidgets();
    std::stable_partition(windows.begin(), windows.end(), [this](QWidget* w) { return w == mainForm_; });
    for (QWidget* w : windows)
        if (isShownGameWindow(w))
            w->setWindowState((w->windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
    // A window manager may refuse (xfwm4 now and then, with a modal dialog
    // up), answer nothing, or not be there at all: the game then stays as it
    // is, undisguised, and the boss key works again, rather than believing
    // itself hidden while it shows.
    QTimer::singleShot(WindowManagerAnswerMs, this, [this] {
        if (minimized_ && mainForm_ && mainForm_->isVisible() && x11::isIconic(mainForm_) == false)
            restore();
    });
}

void Application::restore()
{
    if (!minimized_)
        return;
    minimized_ = false;
    for (QWidget* w : topLevelWidgets())
        if (w->isVisible() && (w->windowState() & Qt::WindowMinimized))
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    if (mainForm_)
        mainForm_->activateWindow();
    if (onRestore)
        runHandler(onRestore);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        // Input reaching us again means a window manager's move of one of our
        // windows has ended, also when it never deactivated the application.
        // Moves with the button still held are not such input: they arrive
        // between the press and the window manager taking the pointer, and the
        // move (with its keyboard grab, which Qt reports as a deactivation) is
        // still to come.
        if (systemMoveInProgress()) {
            const auto type = event->type();
            if ((type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) ||
                type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::KeyPress ||
                type == QEvent::Enter)
                endSystemMove();
        }
        // Any of our windows minimised by the window manager (the main window's
        // task-bar entry, a dialog's own minimise button, a keyboard shortcut)
        // minimises the whole application like our own button: a dialog alone
        // minimised would leave the game behind it waiting for it, unreachable.
        // Any of them coming back (its task-bar entry, Alt+Tab) restores all.
        if (event->type() == QEvent::WindowStateChange) {
            auto* form = qobject_cast<Form*>(receiver);
            if (form && form->isWindow() && form->isVisible()) {
                const bool formMinimized = form->windowState() & Qt::WindowMinimized;
                if (formMinimized != minimized_) {
                    const bool result = QApplication::notify(receiver, event);
                    if (formMinimized)
                        QTimer::singleShot(0, this, [this] { minimize(); });
                    else
                        QTimer::singleShot(0, this, [this] { restore(); });
                    return result;
                }
            }
        }
        // Backspace is the boss key in every window of the game, not only in
        // the main one (its dialogs, message boxes and file dialogs too); in an
        // edit field it edits.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace &&
            !qobject_cast<QLineEdit*>(receiver)) {
            auto* widget = qobject_cast<QWidget*>(receiver);
            QWidget* window = widget ? widget->window() : nullptr;
            if (window && window != mainForm_ &&
                (qobject_cast<Form*>(window) || qobject_cast<QMessageBox*>(window) ||
                 qobject_cast<QFileDialog*>(window))) {
                minimize();
                return true;
            }
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
        return true;
    }
}

void Application::stateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        active_ = true;
        endSystemMove();
        return;
    }
    if (state != Qt::ApplicationInactive || !active_)
        return;
    active_ = false;
    if (systemMoveInProgress())
        return;  // the window manager moving our window for a caption drag
    // Another program's window became active: our own dialogs and message boxes
    // keep the application active.
    if (onDeactivate)
        runHandler(onDeactivate);
}

namespace {

// Watches a window for its first paint; the job runs once, after the paint
// has gone to the screen, or when the latest time comes first.
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget* window, std::function<void()> job, int latestMs) : QObject(window), job_(std::move(job))
    {
        window->installEventFilter(this);
        QTimer::singleShot(latestMs, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The frame is drawn and flushed as this event is handled: the job
        // comes after it.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { run(); });
        return false;
    }

private:
    void run()
    {
        if (!job_)
            return;
        const std::function<void()> job = std::exchange(job_, nullptr);
        deleteLater();
        runHandler(job);
    }
    std::function<void()> job_;
};

}  // namespace

void Application::afterFirstFrame(QWidget* window, std::function<void()> job, int latestMs)
{
    new FirstFrame(window, std::move(job), latestMs);
}

}  // namespace desktop
