/*
 * Paints a window's gradient title bar and turns presses and drags on it into window moves. The
 * constructor builds the buttons the owner's style allows; a resize places them, and painting then
 * reads their positions to know where the text must stop. A drag runs from press to move to
 * release: past a threshold the window system is asked to take over, and if it refuses, the bar
 * moves the window itself. A single flag, shared by all bars, marks a move in progress.
 */
#include "desktop/Caption.h"
#include "desktop/EventBoundary.h"

#include "desktop/Application.h"
#include "desktop/Form.h"
#include "desktop/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace desktop {

// One flag for all windows. A move run by the window system can end without a release event
// reaching the bar, so endSystemMove lets other code clear it.
static bool moving = false;

bool systemMoveInProgress()
{
    return moving;
}

void endSystemMove()
{
    moving = false;
}

namespace {

// A title-bar button: a raised speed button with a small glyph.
SpeedButton* captionButton(QWidget* parent, bool minimize)
{
    QImage glyph(10, 9, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is handed to the button.
        QPainter p(&glyph);
        p.setPen(QPen(parent->palette().color(QPalette::ButtonText), 2));
        if (minimize) {
            p.drawLine(1, 7, 7, 7);
        } else {
            p.drawLine(1, 1, 8, 8);
            p.drawLine(8, 1, 1, 8);
        }
    }
    auto* b = new SpeedButton(parent);
    b->setGlyph(glyph);
    b->setFixedSize(16, 14);
    b->setToolTip(minimize ? QStringLiteral("Minimize") : QStringLiteral("Close"));
    return b;
}

}  // namespace

TMSOfficeCaption::TMSOfficeCaption(Form* owner) : QWidget(owner), owner_(owner)
{
    captionFont_ = QFont(QStringLiteral("Arial"));
    captionFont_.setPointSize(10);
    captionFont_.setBold(true);
    captionFont_.setItalic(true);
    // Tells Qt not to erase the background first, so paintEvent must keep covering the whole bar.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (owner->style().minimizeBox) {
        auto* b = captionButton(this, true);
        connectHandler(b, &QAbstractButton::clicked, this, [] { Application::instance()->minimize(); });
        minimizeButton_ = b;
    }
    if (owner->style().closeBox) {
        auto* b = captionButton(this, false);
        connectHandler(b, &QAbstractButton::clicked, owner, [owner] { owner->close(); });
        closeButton_ = b;
    }
    owner->setCaptionBar(this);
    show();
}

void TMSOfficeCaption::setColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

void TMSOfficeCaption::setCaptionFont(const QFont& font)
{
    captionFont_ = font;
    update();
}

QColor TMSOfficeCaption::bandColour(const QColor& from, const QColor& to, int band)
{
    // Band 0 gives the first colour and band 63 the second exactly; from 255 to 0, band 32 gives
    // 255 - 129 = 126.
    auto mix = [band](int a, int b) { return a + (b - a) * band / (NumColors - 1); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

void TMSOfficeCaption::resizeEvent(QResizeEvent*)
{
    int right = width() - 4;
    // Works inwards from the right edge, and a missing button takes no room. In a bar 200 wide
    // with both buttons, close lands at x 180 and minimise at 162.
    for (QWidget* b : {closeButton_, minimizeButton_}) {
        if (!b)
            continue;
        right -= b->width();
        b->move(right, (height() - b->height()) / 2);
        right -= 2;
    }
}

QRect TMSOfficeCaption::textRect() const
{
    int right = width() - 4;
    for (QWidget* b : {closeButton_, minimizeButton_})
        if (b)
            right = std::min(right, b->x() - 4);
    const int left = owner_->windowIcon().isNull() ? 4 : 24;
    // The width is held at zero or more, as a narrow bar can put the right limit left of the
    // text's start.
    return QRect(left, 0, std::max(0, right - left), height());
}

void TMSOfficeCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor to = palette().color(QPalette::Active, QPalette::Highlight);
    const int w = width();
    for (int band = 0; band < NumColors; ++band) {
        // Neighbouring bands compute their common edge by the same formula, so rounding leaves no
        // gap: at width 100, band 1 covers pixels 1 and 2.
        const int x0 = band * w / NumColors;
        const int x1 = (band + 1) * w / NumColors;
        p.fillRect(QRect(x0, 0, x1 - x0, height()), bandColour(colour_, to, band));
    }
    const QIcon icon = owner_->windowIcon();
    if (!icon.isNull())
        p.drawPixmap(4, (height() - 16) / 2, icon.pixmap(16, 16));
    p.setFont(captionFont_);
    p.setPen(Qt::white);
    const QRect r = textRect();
    const QString text = p.fontMetrics().elidedText(owner_->caption(), Qt::ElideRight, r.width());
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void TMSOfficeCaption::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A move starts only once the pointer moves with the button held: a plain
    // click on the caption is no move, and must not make a later switch to
    // another program look like part of one.
    pressed_ = true;
    pressPos_ = event->globalPosition().toPoint();
}

void TMSOfficeCaption::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->globalPosition().toPoint();
    if (manualDrag_) {
        owner_->move(at - dragOffset_);
        return;
    }
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) ||
        (at - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    pressed_ = false;
    // Set before the request, so that a deactivation it causes already finds the flag on. It stays
    // on when the window system accepts.
    moving = true;
    QWindow* window = owner_->windowHandle();
    if (window && window->startSystemMove())
        return;
    // The window system refused (the offscreen platform, some compositors): move
    // the window ourselves while the button is held.
    manualDrag_ = true;
    // Measured from the press, not from the current point, so the window catches up the threshold
    // distance. Pressed at (110, 55) with the window at (100, 50), the offset is (10, 5).
    dragOffset_ = pressPos_ - owner_->pos();
    owner_->move(at - dragOffset_);
}

void TMSOfficeCaption::mouseReleaseEvent(QMouseEvent*)
{
    pressed_ = false;
    manualDrag_ = false;
    moving = false;
}

}  // namespace desktop
