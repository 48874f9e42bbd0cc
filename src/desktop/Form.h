#pragma once

// The base of every window of the game: a frameless top-level window with our own
// caption bar (TMSOfficeCaption) and a 3-pixel border, a client area of a size
// given in pixels, an integer tag, modal showing with a nested event loop, and
// the creation, show, activation and close events of the game's windows.

#include "desktop/Keys.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QWindow;

namespace desktop {

class TMSOfficeCaption;

enum class Frame {
    Captioned,  // our border and caption bar
    Bare,  // no border, no caption (the splash)
    SystemTitle,  // the window manager's own title bar, without buttons (the load/save chooser)
};

struct FormStyle {
    Frame frame = Frame::Captioned;
    bool minimizeBox = false;
    bool closeBox = true;
};

constexpr int BorderWidth = 3;
constexpr int CaptionHeight = 24;

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(FormStyle style = {});
    ~Form() override;

    const FormStyle& style() const { return style_; }
    // Where controls go: the area inside the border and below the caption bar.
    QWidget* client() const { return client_; }
    void setClientSize(int width, int height);
    QSize clientSize() const { return client_->size(); }
    QSize outerSize() const { return size(); }

    // The text the caption bar paints. For every window but the main one it is
    // also the window's title as the window manager sees it; the main window's
    // title is the application title.
    QString caption() const { return caption_; }
    void setCaption(const QString& text);
    TMSOfficeCaption* captionBar() const { return captionBar_; }
    // Sets the window system's title to exactly `text`: Qt would take "[*]" in
    // a title for its marker of unsaved changes and drop it.
    void setLiteralTitle(const QString& text);
    void setCaptionBar(TMSOfficeCaption* bar);

    int tag = 0;

    // Top and left are screen coordinates of the outer frame.
    void moveTo(int top, int left) { move(left, top); }
    // Whether a window of this size at that position would show some of its
    // caption bar (the top 27 pixels) on a screen, so that it can be dragged.
    bool reachableAt(int top, int left) const;
    int top() const { return pos().y(); }
    int left() const { return pos().x(); }
    // Centres the window with truncating divisions of the outer size; a window
    // larger than the screen goes to its top or left edge instead, so that its
    // caption bar stays on the screen.
    void centreOnScreen();
    static QPoint centredPosition(QSize screen, QSize outer);

    // Shows the window modally and returns when it closes. Timers keep running
    // inside, since the nested event loop delivers their ticks. A window that
    // is open already is not shown again: the call returns at once.
    void showModal();
    bool isModalShowing() const { return loop_ != nullptr; }

    // A controller's B: what the window's Cancel button does, or else its
    // close box; nothing for a window that has neither.
    void setCancelButton(QAbstractButton* button);
    void cancel();

    // The game's window events. FormCreate runs once after construction (through
    // Application::createForm, inside the error boundary).
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual void FormClose() {}
    // The keys of a form that takes them (takeKeys), as the game codes them
    // (Keys.h): a held key's repeats as repeated key-downs and one key-up at
    // the end. A handler may set the key to 0 to consume it.
    virtual void FormKeyDown(int& key, TShiftState shift);
    virtual void FormKeyUp(int& key, TShiftState shift);
    // The key events' translation, for drivers that deliver keys themselves;
    // only for a form that takes keys.
    KeyFolder& keyFolder() { return *keys_; }

protected:
    // Every key goes to FormKeyDown and FormKeyUp, before Qt could take it for
    // a shortcut or a move of the focus (the game window, which plays on the
    // keys). Other forms leave keys to their controls.
    void takeKeys();
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    FormStyle style_;
    QWidget* client_;
    TMSOfficeCaption* captionBar_ = nullptr;
    QString caption_;
    QEventLoop* loop_ = nullptr;
    QPointer<QAbstractButton> cancelButton_;
    std::unique_ptr<KeyFolder> keys_;
};

// The window a dialog or message box opened now belongs to: the innermost modal
// window showing, else the main window.
QWindow* ownerWindow();

}  // namespace desktop
