// The reference of bench/run.sh: a bare Qt window of the game window's size that
// repaints a picture every 55 ms, as the game does while it runs, and quits on F10.

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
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
        connect(&timer_, &QTimer::timeout, this, [this] { update(); });
        timer_.start(55);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(3, 22, picture_);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F10)
            close();
    }

private:
    QImage picture_;
    QTimer timer_;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.show();
    return app.exec();
}
