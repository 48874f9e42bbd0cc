#pragma once

// Components with the looks the game's windows expect, where Qt has no direct
// match: the speed button, the bevel, the paint box, the radio group, the panel
// with bevels, and a label whose lines are separated by carriage returns.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <memory>

namespace desktop {

QFont windowFont(int pixelHeight, bool bold = false, const QString& family = QStringLiteral("MS Sans Serif"));

// A button that takes no focus: raised or flat, with a glyph, greyed when
// disabled. A flat one without glyph and caption shows nothing.
class SpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent);
    bool flat() const { return flat_; }
    void setFlat(bool flat);
    void setGlyph(const QImage& glyph);
    const QImage& glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool flat_ = false;
    QImage glyph_;
};

enum class BevelShape { Box, Frame, TopLine, BottomLine };
// How a bevel or a panel's border stands out: sunk into the window, raised
// from it, or not drawn (panels only).
enum class BevelKind { None, Lowered, Raised };

class Bevel : public QWidget {
public:
    Bevel(QWidget* parent, BevelShape shape = BevelShape::Box, BevelKind style = BevelKind::Lowered);
    BevelShape shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BevelShape shape_;
    BevelKind style_;
};

// A surface the game paints on directly: what is drawn stays on screen until it
// is painted over. The paint handler runs when the box is first shown and when
// its content must be rebuilt.
class PaintBox : public QWidget {
public:
    explicit PaintBox(QWidget* parent);
    std::function<void()> onPaint;

    // Draws onto the box's surface now.
    void draw(const std::function<void(QPainter&)>& drawing);
    // Shows a picture of the box's own size as its surface, shared with the
    // picture rather than copied until something is drawn over it; another
    // size is drawn at the top left as draw() would.
    void showPicture(const QImage& picture);
    // The surface as it stands (tests read pixels here).
    const QImage& surface() const { return surface_; }
    // Drops the surface so the next showing runs the paint handler again.
    void invalidate();

    // Many draws as one: inside a batch they share one painter and one update.
    class Batch {
    public:
        explicit Batch(PaintBox* box);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PaintBox* box_;
        bool owner_ = false;  // an inner batch leaves the outer one's painter alone
    };

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

public:
    std::function<void()> onClick;

private:
    void ensureSurface();
    QImage surface_;
    bool painted_ = false;
    bool painting_ = false;
    std::unique_ptr<QPainter> batchPainter_;
};

// A group box of radio buttons in one column; the selected item's index.
class RadioGroup : public QGroupBox {
public:
    RadioGroup(QWidget* parent, const QString& caption, const QStringList& items);
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* item(int index) const { return buttons_.at(index); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateTabStop();
    QList<QRadioButton*> buttons_;
};

// A panel with an outer and an inner bevel, or a single border.
class Panel : public QWidget {
public:
    Panel(QWidget* parent, BevelKind outer, BevelKind inner = BevelKind::None, bool singleBorder = false);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BevelKind outer_, inner_;
    bool single_;
};

// A label of fixed size whose text keeps the game's carriage returns; they
// break the lines on screen.
class Label : public QLabel {
public:
    explicit Label(QWidget* parent, const QString& caption = QString());
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

private:
    QString caption_;
};

// A bold push button inside a panel with a single border, as the game's dialogs
// show their buttons. Enter and Space press it while it has the focus.
QPushButton* buttonInPanel(QWidget* parent, const QString& caption, QRect panel, QRect button, int pixelHeight = 11);

// Places a widget at left, top, width, height within its parent.
void place(QWidget* widget, int left, int top, int width, int height);

}  // namespace desktop
