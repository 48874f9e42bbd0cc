#pragma once

// The gradient caption bar of the game's windows: a horizontal gradient from its
// colour at the left to the palette's highlight colour at the right in NumColors
// bands, the window's small icon and its caption text, left-aligned and cut with
// an ellipsis. It looks the same whether the window is active or not, holds the
// title-bar buttons the window's style allows, and moves the window when dragged.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QWidget>

namespace desktop {

class Form;

class TMSOfficeCaption : public QWidget {
    Q_OBJECT
public:
    static constexpr int NumColors = 64;

    // Owned by its window; colour red and Arial 10 pt bold italic by default.
    explicit TMSOfficeCaption(Form* owner);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    QFont captionFont() const { return captionFont_; }
    void setCaptionFont(const QFont& font);

    // The band colours from left to right.
    static QColor bandColour(const QColor& from, const QColor& to, int band);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect textRect() const;
    Form* owner_;
    QColor colour_ = Qt::red;
    QFont captionFont_;
    QWidget* minimizeButton_ = nullptr;
    QWidget* closeButton_ = nullptr;
    bool manualDrag_ = false;
    bool pressed_ = false;  // the button went down here, and no move began yet
    QPoint pressPos_;
    QPoint dragOffset_;
};

// Is set while the window manager moves one of our windows for a drag of the
// caption bar, so that the brief deactivation it causes is not taken as another
// program becoming active.
bool systemMoveInProgress();
void endSystemMove();

}  // namespace desktop
