/*
 * Paints and lays out the small controls of the game's windows. The button, bevel and panel redraw
 * themselves from their own state and palette at each paint event, sharing one bevel routine. The
 * paint box instead keeps an image: drawing goes into that image at once, a later paint event
 * copies it to the screen, and the paint handler runs from there only while the content is marked
 * as not painted. The radio group and the label leave the painting to Qt, and add focus and layout
 * rules or line breaks.
 */
#include "desktop/Widgets.h"

#include "desktop/EventBoundary.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace desktop {

// The height is in pixels, not points, so text keeps its size against the fixed pixel layouts
// whatever the screen's DPI.
QFont windowFont(int pixelHeight, bool bold, const QString& family)
{
    QFont f(family);
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    return f;
}

void place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
}

// The second pair of lines goes over the ends of the first, so the top right and bottom left
// corners take the lower edge's colour.
static void drawBevel(QPainter& p, QRect r, bool raised, const QPalette& pal)
{
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    p.setPen(raised ? light : dark);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? dark : light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent)
{
    // A click leaves the keyboard focus where it was, so keys keep going to the same widget.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);  // a flat button shows its frame under the mouse
}

void SpeedButton::setFlat(bool flat)
{
    flat_ = flat;
    update();
}

void SpeedButton::setGlyph(const QImage& glyph)
{
    glyph_ = glyph;
    update();
}

void SpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const QPalette& pal = palette();
    const bool down = isDown() || isChecked();
    const bool shows = !glyph_.isNull() || !text().isEmpty();
    if (!flat_ || down || (underMouse() && isEnabled() && shows)) {
        p.fillRect(r, pal.color(QPalette::Button));
        drawBevel(p, r.adjusted(0, 0, -1, -1), !down, pal);
        // The bevel stopped one pixel short of the right and bottom edges; an unpressed button
        // gets its dark outer shadow there.
        if (!down) {
            p.setPen(pal.color(QPalette::Shadow));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
    }
    const QString caption = text();
    if (glyph_.isNull() && caption.isEmpty())
        return;
    const QPoint shift = down ? QPoint(1, 1) : QPoint(0, 0);
    if (!glyph_.isNull()) {
        QImage g = glyph_;
        if (!isEnabled()) {
            // Works on a copy, so the glyph returns unchanged when the button is enabled.
            // setPixel() takes a colour only in a direct colour format; in an indexed one it would
            // expect a palette index.
            g = g.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < g.height(); ++y)
                for (int x = 0; x < g.width(); ++x) {
                    const QRgb px = g.pixel(x, y);
                    // Squeezes the brightness into 128 to 213: black gives 128, white 128 + 255 /
                    // 3 = 213. With the alpha halved, the glyph looks pale.
                    const int grey = 128 + qGray(px) / 3;
                    g.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(px) / 2));
                }
        }
        const QPoint at((r.width() - g.width()) / 2, (r.height() - g.height()) / 2);
        p.drawImage(at + shift, g);
    }
    if (!caption.isEmpty()) {
        p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(r.translated(shift), Qt::AlignCenter, caption);
    }
}

Bevel::Bevel(QWidget* parent, BevelShape shape, BevelKind style) : QWidget(parent), shape_(shape), style_(style)
{
    // Clicks pass through to whatever the bevel lies over.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const bool raised = style_ == BevelKind::Raised;
    const QRect r = rect().adjusted(0, 0, -1, -1);
    switch (shape_) {
    case BevelShape::Box:
        drawBevel(p, r, raised, pal);
        break;
    case BevelShape::Frame: {
        // A groove (lowered) or a ridge (raised): a rectangle one pixel in from
        // the top left, reaching the control's last column and row, and over
        // it a rectangle in the other colour ending one pixel short of them.
        const QColor light = pal.color(QPalette::Light);
        const QColor dark = pal.color(QPalette::Dark);
        p.setPen(raised ? dark : light);
        // drawRect() outlines one pixel beyond the given size: for a width of 10 this covers
        // columns 1 to 9, and the rectangle below 0 to 8.
        p.drawRect(QRect(1, 1, width() - 2, height() - 2));
        p.setPen(raised ? light : dark);
        p.drawRect(QRect(0, 0, width() - 2, height() - 2));
        break;
    }
    case BevelShape::TopLine:
    case BevelShape::BottomLine:
        p.setPen(pal.color(raised ? QPalette::Light : QPalette::Dark));
        p.drawLine(0, 0, width(), 0);
        p.setPen(pal.color(raised ? QPalette::Dark : QPalette::Light));
        p.drawLine(0, 1, width(), 1);
        break;
    }
}

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {}

// The surface starts transparent: where nothing was drawn, what lies behind the
// box shows through, as it does for a window's background picture.
static QImage blankSurface(QSize size)
{
    // An image of no size is null and cannot be painted on, so an empty box still gets one pixel.
    QImage surface(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    return surface;
}

void PaintBox::ensureSurface()
{
    if (surface_.size() != size()) {
        surface_ = blankSurface(size());
        painted_ = false;
    }
    if (!painted_ && !painting_ && onPaint) {
        // Set before the handler runs, so that an invalidate() from inside it still counts. The
        // handler's own draws ask for another paint event, which must not run it again; painting_
        // keeps a nested call from entering it a second time.
        painted_ = true;
        painting_ = true;
        runHandler(onPaint);
        painting_ = false;
    }
}

void PaintBox::draw(const std::function<void(QPainter&)>& drawing)
{
    if (batchPainter_) {
        drawing(*batchPainter_);
        return;
    }
    if (surface_.size() != size())
        surface_ = blankSurface(size());
    {
        QPainter p(&surface_);
        drawing(p);
    }
    update();
}

void PaintBox::showPicture(const QImage& picture)
{
    // During a batch a painter is open on the surface, so the image must not be exchanged under
    // it; the picture is drawn through that painter instead.
    if (batchPainter_ || picture.size() != size()) {
        draw([&](QPainter& p) { p.drawImage(0, 0, picture); });
        return;
    }
    surface_ = picture;
    update();
}

// Only the outermost batch opens the painter and later closes it. The box must outlive the batch,
// which keeps a plain pointer to it.
PaintBox::Batch::Batch(PaintBox* box) : box_(box)
{
    if (box_->batchPainter_)
        return;
    if (box_->surface_.size() != box_->size())
        box_->surface_ = blankSurface(box_->size());
    box_->batchPainter_ = std::make_unique<QPainter>(&box_->surface_);
    owner_ = true;
}

PaintBox::Batch::~Batch()
{
    if (!owner_)
        return;
    box_->batchPainter_.reset();
    box_->update();
}

// The old pixels stay until the handler paints over them; only a changed size brings a blank
// surface.
void PaintBox::invalidate()
{
    painted_ = false;
    update();
}

void PaintBox::paintEvent(QPaintEvent*)
{
    ensureSurface();
    QPainter p(this);
    p.drawImage(0, 0, surface_);  // unscaled and unsmoothed, also on HiDPI screens
}

void PaintBox::resizeEvent(QResizeEvent*)
{
    // Needed although ensureSurface() compares sizes: a draw() after the resize already makes a
    // surface of the new size, and the handler would then not run.
    painted_ = false;
}

void PaintBox::mousePressEvent(QMouseEvent* event)
{
    // Acts on the press, without waiting for the release.
    if (event->button() == Qt::LeftButton && onClick)
        runHandler(onClick);
}

RadioGroup::RadioGroup(QWidget* parent, const QString& caption, const QStringList& items) : QGroupBox(caption, parent)
{
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, this);
        buttons_ << button;
        QObject::connect(button, &QAbstractButton::toggled, this, [this] { updateTabStop(); });
    }
    updateTabStop();
}

// The group is one stop of the Tab key, at the chosen item (the arrow keys
// choose within it), as radio groups are on the desktop the game was made
// for; with no item chosen, at the first.
void RadioGroup::updateTabStop()
{
    const int chosen = std::max(0, itemIndex());
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFocusPolicy(i == chosen ? Qt::StrongFocus : Qt::ClickFocus);
}

int RadioGroup::itemIndex() const
{
    for (int i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return i;
    return -1;
}

// An index out of range is ignored, so -1 does not clear the choice.
void RadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < buttons_.size())
        buttons_[index]->setChecked(true);
}

void RadioGroup::resizeEvent(QResizeEvent*)
{
    // Items share the height below the caption evenly, one column.
    const int top = 14;
    const int n = std::max<qsizetype>(1, buttons_.size());
    // With height 100 and four items the step is (100 - 14 - 4) / 4 = 20, giving tops at 14, 34,
    // 54 and 74. The minimum of one item above avoids dividing by zero.
    const int step = (height() - top - 4) / n;
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setGeometry(8, top + i * step, width() - 12, std::max(step, 12));
}

Panel::Panel(QWidget* parent, BevelKind outer, BevelKind inner, bool singleBorder)
    : QWidget(parent), outer_(outer), inner_(inner), single_(singleBorder)
{
    setAutoFillBackground(true);
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect().adjusted(0, 0, -1, -1);
    if (single_) {
        p.setPen(palette().color(QPalette::Shadow));
        // The outline reaches the panel's last column and row, since drawRect() goes one pixel
        // beyond the reduced rectangle.
        p.drawRect(r);
        r.adjust(1, 1, -1, -1);
    }
    if (outer_ != BevelKind::None) {
        drawBevel(p, r, outer_ == BevelKind::Raised, palette());
        r.adjust(1, 1, -1, -1);
    }
    if (inner_ != BevelKind::None)
        drawBevel(p, r, inner_ == BevelKind::Raised, palette());
}

// The button's rectangle is relative to the panel and is moved 2 pixels in from its corner. The
// parent owns the panel and the panel the button, so the caller deletes neither.
QPushButton* buttonInPanel(QWidget* parent, const QString& caption, QRect panelRect, QRect buttonRect, int pixelHeight)
{
    auto* panel = new Panel(parent, BevelKind::None, BevelKind::None, true);
    panel->setGeometry(panelRect);
    auto* b = new QPushButton(caption, panel);
    b->setFont(windowFont(pixelHeight, true));
    b->setAutoDefault(true);
    b->setGeometry(buttonRect.translated(2, 2));
    return b;
}

Label::Label(QWidget* parent, const QString& caption) : QLabel(parent)
{
    // Names typed by players are shown as they are, never read as markup.
    setTextFormat(Qt::PlainText);
    setCaption(caption);
}

void Label::setCaption(const QString& caption)
{
    caption_ = caption;
    // QLabel breaks lines at line feeds. Each carriage return becomes one, so "\r\n" would give
    // two breaks; caption_ keeps the text as it was given.
    setText(QString(caption).replace('\r', '\n'));
}

}  // namespace desktop
