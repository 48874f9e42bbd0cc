#include "desktop/Form.h"

#include "desktop/Application.h"
#include "desktop/Caption.h"
#include "desktop/EventBoundary.h"
#include "desktop/Seams.h"
#include "desktop/X11.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace desktop {

static Qt::WindowFlags flagsFor(const FormStyle& style)
{
    switch (style.frame) {
    case Frame::SystemTitle:
        return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    case Frame::Bare:
        return Qt::Window | Qt::FramelessWindowHint;
    case Frame::Captioned:
        break;
    }
    // A window with a minimise button is a main window; the others are the
    // game's dialogs, and say so to the window manager (a dialog, transient for
    // the window it belongs to: kept above it, not listed on the task bar).
    if (style.minimizeBox)
        return Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint;
    return Qt::Dialog | Qt::FramelessWindowHint;
}

Form::Form(FormStyle style) : QWidget(nullptr, flagsFor(style)), style_(style), client_(new QWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    client_->move(style.frame == Frame::Captioned ? QPoint(BorderWidth, BorderWidth + CaptionHeight) : QPoint(0, 0));
    setClientSize(200, 100);
}

Form::~Form() = default;

void Form::setClientSize(int width, int height)
{
    client_->resize(width, height);
    const QSize outer = style_.frame == Frame::Captioned
        ? QSize(width + 2 * BorderWidth, height + 2 * BorderWidth + CaptionHeight)
        : QSize(width, height);
    setFixedSize(outer);
    if (captionBar_)
        captionBar_->setGeometry(BorderWidth, BorderWidth, width, CaptionHeight);
}

void Form::setCaption(const QString& text)
{
    caption_ = text;
    if (!property("mainForm").toBool())
        setLiteralTitle(text);
    if (captionBar_)
        captionBar_->update();
}

void Form::setLiteralTitle(const QString& text)
{
    setWindowTitle(QString(text).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

void Form::setCaptionBar(TMSOfficeCaption* bar)
{
    captionBar_ = bar;
    if (bar)
        bar->setGeometry(BorderWidth, BorderWidth, client_->width(), CaptionHeight);
}

QPoint Form::centredPosition(QSize screen, QSize outer)
{
    // A window larger than the screen keeps its top left corner, and so its
    // caption bar with the title and the move handle, on the screen.
    return {std::max(0, (screen.width() - outer.width()) / 2), std::max(0, (screen.height() - outer.height()) / 2)};
}

bool Form::reachableAt(int top, int left) const
{
    // In 64 bits: stored positions may be anything, and must not overflow here.
    const std::int64_t x1 = left, y1 = top;
    const std::int64_t x2 = x1 + width(), y2 = y1 + BorderWidth + CaptionHeight;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        if (x1 < std::int64_t(g.x()) + g.width() && x2 > g.x() && y1 < std::int64_t(g.y()) + g.height() && y2 > g.y())
            return true;
    }
    return false;
}

void Form::centreOnScreen()
{
    // A dialog goes to the monitor that shows the game window (where the
    // player moved it), not the one it was made on.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (const Application* app = Application::instance();
        app && app->mainForm() && app->mainForm() != this && app->mainForm()->isVisible() && app->mainForm()->screen())
        screen = app->mainForm()->screen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    move(area.topLeft() + centredPosition(area.size(), outerSize()));
}

// The modal windows showing now, the innermost last.
static std::vector<Form*> modalStack;

QWindow* ownerWindow()
{
    QWidget* owner = !modalStack.empty() ? modalStack.back()
        : Application::instance()        ? Application::instance()->mainForm()
                                         : nullptr;
    // During start-up the game window is not shown yet: a box then belongs to
    // the window that is (the splash), not to a hidden window of Qt's.
    if ((!owner || !owner->isVisible()) && modalStack.empty())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Form*>(w) && w->isVisible()) {
                owner = w;
                break;
            }
    if (owner && !owner->windowHandle())
        owner->winId();
    return owner ? owner->windowHandle() : nullptr;
}

void Form::showModal()
{
    if (loop_)
        return;
    QEventLoop loop;
    QEventLoop* outer = loop_;
    loop_ = &loop;
    setWindowModality(Qt::ApplicationModal);
    centreOnScreen();
    // Transient for the window that opened it, so that every window manager
    // keeps it above that one (and lists it with it, not as a program of its
    // own); without, Qt names a hidden window of its own as the owner.
    winId();
    if (QWindow* owner = ownerWindow(); owner && owner != windowHandle())
        windowHandle()->setTransientParent(owner);
    // One task-bar entry for the game, whatever dialog is open.
    x11::keepOffTaskbar(this);
    modalStack.push_back(this);
    show();
    x11::keepOffTaskbar(this);
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();  // the offscreen platform (tests, the headless driver) has no stacking
    activateWindow();
    runHandler([this] { FormActivate(); });
    if (seams().modal)
        QTimer::singleShot(0, this, [this] {
            // A copy: the answer may install seams of its own.
            if (const auto modal = seams().modal; isVisible() && modal)
                modal(this);
        });
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    modalStack.erase(std::remove(modalStack.begin(), modalStack.end(), this), modalStack.end());
    loop_ = outer;
    setWindowModality(Qt::NonModal);
}

void Form::setCancelButton(QAbstractButton* button)
{
    cancelButton_ = button;
}

void Form::cancel()
{
    if (cancelButton_) {
        if (cancelButton_->isEnabled() && cancelButton_->isVisible())
            cancelButton_->click();
    } else if (style_.closeBox) {
        close();
    }
}

void Form::paintEvent(QPaintEvent*)
{
    if (style_.frame != Frame::Captioned)
        return;
    // A raised 3-pixel border in the window colours.
    QPainter p(this);
    const QRect r = rect();
    const QPalette& pal = palette();
    const QColor colours[3][2] = {{pal.color(QPalette::Midlight), QColor(0x40, 0x40, 0x40)},
                                  {pal.color(QPalette::Light), pal.color(QPalette::Dark)},
                                  {pal.color(QPalette::Window), pal.color(QPalette::Window)}};
    for (int i = 0; i < BorderWidth; ++i) {
        const QRect b = r.adjusted(i, i, -i, -i);  // the outermost line on the last column and row
        p.setPen(colours[i][0]);
        p.drawLine(b.topLeft(), b.topRight());
        p.drawLine(b.topLeft(), b.bottomLeft());
        p.setPen(colours[i][1]);
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
    }
}

void Form::closeEvent(QCloseEvent* event)
{
    runHandler([this] { FormClose(); });
    event->accept();
    if (loop_)
        loop_->quit();
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (style_.frame == Frame::SystemTitle) {
        // Asked for now and once more after Qt has mapped the window with its own hints.
        x11::titleWithoutButtons(this);
        QTimer::singleShot(0, this, [this] { x11::titleWithoutButtons(this); });
    }
    if (!event->spontaneous())
        runHandler([this] { FormShow(); });
}

void Form::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::WindowTitleChange || event->type() == QEvent::WindowIconChange) && captionBar_)
        captionBar_->update();
}

void Form::takeKeys()
{
    keys_ = std::make_unique<KeyFolder>();
    keys_->onKeyDown = [this](int& key, TShiftState shift) { FormKeyDown(key, shift); };
    keys_->onKeyUp = [this](int& key, TShiftState shift) { FormKeyUp(key, shift); };
}

void Form::FormKeyDown(int&, TShiftState) {}

void Form::FormKeyUp(int&, TShiftState) {}

bool Form::event(QEvent* event)
{
    if (keys_) {
        // Keys that Qt would take for shortcuts or focus moves reach the form.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QWidget::event(event);
}

void Form::keyPressEvent(QKeyEvent* event)
{
    if (keys_)
        keys_->press(event);
    else
        QWidget::keyPressEvent(event);
}

void Form::keyReleaseEvent(QKeyEvent* event)
{
    if (keys_)
        keys_->release(event);
    else
        QWidget::keyReleaseEvent(event);
}

}  // namespace desktop
