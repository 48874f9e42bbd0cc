// The reference of bench/run.sh: a bare Qt window of the game window's size that
// repaints a picture every 55 ms, as the game does while it runs, shows one
// label in the game's fonts (regular and bold), and quits on F10. With
// ZINTRA_FIRST_FRAME_STAMP set it stamps its first frame as the game does:
// "frame window WALL_US CPU_US" on standard error, once the frame is drawn.

#include "core/system/FirstFrameStamp.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>

class BareWindow : public QWidget {
public:
    BareWindow()
    {
        setWindowTitle(QStringLiteral("Bare Qt window"));
        setFixedSize(257, 365);
        picture_ = QImage(251, 340, QImage::Format_RGB32);
        picture_.fill(QColor(0x1d, 0x26, 0x3d));
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(11);
        label_.setFont(font);
        font.setBold(true);
        title_.setFont(font);
        title_.setGeometry(3, 2, 251, 18);
        label_.setGeometry(3, 345, 251, 18);
        connect(&timer_, &QTimer::timeout, this, [this] { update(); });
        timer_.start(55);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(3, 22, picture_);
        // The frame is drawn and flushed as this event is handled: the stamp
        // comes after it.
        if (!painted_) {
            painted_ = true;
            QTimer::singleShot(0, this, [] { sys::stampFirstFrame("window"); });
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F10)
            close();
    }

private:
    QLabel title_{QStringLiteral("Level 1"), this};
    QLabel label_{QStringLiteral("Score: 0    Lines: 0"), this};
    QImage picture_;
    QTimer timer_;
    bool painted_ = false;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.show();
    return app.exec();
}
