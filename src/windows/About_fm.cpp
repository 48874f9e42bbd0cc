/*
 * Builds a fixed-layout information window in which two plain labels act as links. The constructor
 * creates and places the controls; FormCreate() then fills in the texts, cursors and flag
 * position, which need those controls to exist and have their size. Mouse events on the links, the
 * version label and the panel pass through eventFilter(), which turns them into hover and click
 * handlers. The hover handlers end in setLinkStyles(), and the click handlers open an address
 * taken from the link's own caption.
 */
#include "windows/About_fm.h"

#include "core/Version.h"
#include "desktop/Caption.h"
#include "desktop/Desktop.h"
#include "desktop/EventBoundary.h"
#include "windows/Pictures.h"

#include <QEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>

TfmAbout* fmAbout = nullptr;

using desktop::place;

namespace {

const QString WebAddress = QStringLiteral("https://zintra.example.org/");
// The prefix before the address must stay eight characters long, the space included, because
// mailAddress() cuts it off by count.
const QString MailText = QStringLiteral("E-mail: zintra@example.org");

// A white hand with a black outline, the index finger up, a black cuff.
const char* const HandCursor[32] = {
    "    ##                          ", "   #oo#                         ", "   #oo#                         ",
    "   #oo#                         ", "   #oo#                         ", "   #oo###                       ",
    "   #oo#oo###                    ", "   #oo#oo#oo##                  ", "## #oo#oo#oo#o#                 ",
    "#o##oooooooo#o#                 ", "#oo#ooooooooooo#                ", " #o#ooooooooooo#                ",
    "  #oooooooooooo#                ", "  #ooooooooooo#                 ", "   #oooooooooo#                 ",
    "   #ooooooooo#                  ", "    #oooooooo#                  ", "    #oooooooo#                  ",
    "    ##########                  ", "    ##########                  ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ",
};

// The word FLAG in white capitals with a black outline, along the top ten rows.
const char* const FlagCursor[32] = {
    "##### #     ###   ####          ", "#ooo# #o#  #ooo# #oooo#         ", "#o### #o#  #o#o# #o###          ",
    "#o#   #o#  #o#o# #o#            ", "#ooo# #o#  #ooo# #o#oo#         ", "#o### #o#  #o#o# #o##o#         ",
    "#o#   #o#  #o#o# #o##o#         ", "#o#   #o## #o#o# #o##o#         ", "#o#   #oo# #o#o# #oooo#         ",
    "###   #### ### #  ####          ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ", "                                ",
    "                                ", "                                ",
};

}  // namespace

TfmAbout::TfmAbout() : Form({desktop::Frame::Captioned, false, true})
{
    setClientSize(AboutClientWidth, AboutClientHeight);
    setFont(desktop::windowFont(11));
    pnOwner = new desktop::Panel(client(), desktop::BevelKind::Lowered, desktop::BevelKind::Raised);
    // Covers the whole client area, so positions on the panel equal positions in the window. The
    // size repeats AboutClientWidth and AboutClientHeight and has to change with them.
    place(pnOwner, 0, 0, 331, 395);
    pnOwner->setMouseTracking(true);
    QWidget* c = pnOwner;

    Label3 = new desktop::Label(c, QStringLiteral("Made in RUSSIA"));
    Label3->setFont(desktop::windowFont(11, false, QStringLiteral("Impact")));
    Label3->setAlignment(Qt::AlignCenter);
    place(Label3, 64, 2, 203, 13);

    auto* flagFrame = new desktop::Panel(c, desktop::BevelKind::Lowered);
    place(flagFrame, 64, 16, 204, 104);
    pbFlag = new desktop::PaintBox(flagFrame);
    place(pbFlag, 1, 1, 202, 102);
    pbFlag->setToolTip(QStringLiteral("National Flag of Russia!!!"));

    lbAbout = new desktop::Label(c);
    lbAbout->setFont(desktop::windowFont(12, true));
    lbAbout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place(lbAbout, 7, 122, 317, 43);

    // Makes a label look and react like a link but leaves its position to the caller. The event
    // filter is what connects it to the hover and click handlers; without it the label would be
    // mere blue text.
    auto link = [&](const QString& text, const QString& hint) {
        auto* l = new desktop::Label(c, text);
        l->setFont(desktop::windowFont(11, true));
        l->setAlignment(Qt::AlignCenter);
        // Blue through the palette: a style sheet would fix the font and keep
        // the hover's underline from showing.
        QPalette blue = l->palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(blue);
        l->setToolTip(hint);
        l->setMouseTracking(true);
        l->installEventFilter(this);
        return l;
    };
    lbWWW = link(WebAddress, QStringLiteral("Visit my WebPages!"));
    place(lbWWW, 19, 165, 293, 13);
    lbEMail = link(MailText, QStringLiteral("Mail me!"));
    place(lbEMail, 83, 179, 165, 13);

    place(new desktop::Bevel(c, desktop::BevelShape::TopLine), 1, 198, 328, 2);

    Label1 = new desktop::Label(c, QStringLiteral("Keyboard layout:"));
    Label1->setFont(desktop::windowFont(12, true));
    Label1->setAlignment(Qt::AlignCenter);
    place(Label1, 3, 212, 324, 13);

    lbKeys1 = new desktop::Label(c);
    lbKeys1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lbKeys1, 20, 229, 159, 126);
    lbKeys2 = new desktop::Label(c);
    lbKeys2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lbKeys2, 180, 229, 145, 126);

    bbClose = desktop::buttonInPanel(c, QStringLiteral("Close"), QRect(126, 356, 79, 30), QRect(0, 0, 75, 26), 12);

    // The version label and the panel are watched only to take the underline off again once the
    // pointer has left a link. Tracking is needed because Qt otherwise reports moves only while a
    // button is held down.
    for (QWidget* w : std::initializer_list<QWidget*>{lbAbout, pnOwner}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    pbFlag->onPaint = [this] { pbFlagPaint(); };
    desktop::connectHandler(bbClose, &QPushButton::clicked, this, [this] { close(); });
}

void TfmAbout::FormCreate()
{
    new desktop::TMSOfficeCaption(this);
    setCaption(QStringLiteral(" About ZINTRA Classic"));
    lbAbout->setCaption(QStringLiteral("Zintra Classic version %1").arg(version::Number));
    // Both columns have nine entries separated by \r. Their labels are 126 high, which leaves 14
    // for each entry, so a tenth would need a new layout.
    lbKeys1->setCaption(QStringLiteral("F1 - this help window\rF2 - save game\rF3 - load game\rF4/ENTER - new game\r"
                                       "F10 - quit\rF12 - reset game\rF8 - sound effects On/Off\rF9 - music On/Off\r"
                                       "Alt+ENTER - to screen center"));
    lbKeys2->setCaption(QStringLiteral("F5/ENTER - pause game\rF6 - Zintra TOP10\rLEFT - left\rRIGHT - right\r"
                                       "UP - turn\rSPACE/DOWN - drop\rF7 - select music from file\rBACKSPACE - Boss\r"
                                       "F11 - Boss options"));
    // Centres a 200 by 100 picture in the paint box: a box of 202 by 102 gives (1, 1), a margin of
    // one pixel on each side.
    flagPosition_ = QPoint((pbFlag->width() - 200) / 2, (pbFlag->height() - 100) / 2);
    // Registered before the setCursor() calls below, which look the cursors up by these numbers.
    // The points are column and row in the art: (4, 1) is the first white pixel at the fingertip,
    // and (13, 4) lies in the crossbar of the A.
    desktop::registerCursor(1, desktop::cursorFromArt(HandCursor, QPoint(4, 1)));
    desktop::registerCursor(2, desktop::cursorFromArt(FlagCursor, QPoint(13, 4)));
    lbWWW->setCursor(desktop::cursor(1));
    lbEMail->setCursor(desktop::cursor(1));
    pbFlag->setCursor(desktop::cursor(2));
    setLinkStyles(false, false);
    bbClose->setFocus();
}

void TfmAbout::pbFlagPaint()
{
    pbFlag->draw([this](QPainter& p) { p.drawImage(flagPosition_, FlagPicture); });
}

QString TfmAbout::mailAddress(const QString& linkText)
{
    // Expects the full caption, prefix included; a bare address would lose its first eight
    // characters.
    return linkText.mid(8);
}

QString TfmAbout::mailUrl(const QString& linkText)
{
    return QStringLiteral("mailto:") + mailAddress(linkText) + QStringLiteral("?Subject=From ZINTRA Classic's gamer!");
}

void TfmAbout::lbWWWClick()
{
    desktop::openAddress(lbWWW->caption());
}

void TfmAbout::lbEMailClick()
{
    desktop::openAddress(mailUrl(lbEMail->caption()));
}

void TfmAbout::setLinkStyles(bool webUnderlined, bool mailUnderlined)
{
    // Both fonts are set on every call, so underlining one link also clears the other and no
    // caller has to remember which was last.
    QFont web = lbWWW->font();
    web.setUnderline(webUnderlined);
    lbWWW->setFont(web);
    QFont mail = lbEMail->font();
    mail.setUnderline(mailUnderlined);
    lbEMail->setFont(mail);
}

void TfmAbout::lbWWWMouseMove()
{
    setLinkStyles(true, false);
}

void TfmAbout::lbEMailMouseMove()
{
    setLinkStyles(false, true);
}

void TfmAbout::lbAboutMouseMove()
{
    setLinkStyles(false, false);
}

void TfmAbout::pnOwnerMouseMove()
{
    setLinkStyles(false, false);
}

// Whether the point of the panel lies on one of its controls (the flag, the
// separator, the keyboard help, "Close"): a move there is that control's,
// which has no handler, and leaves the links as they are.
static bool onAControl(const QWidget* panel, QPoint pos)
{
    // Only direct children are tested, since geometry() is relative to a widget's own parent. The
    // paint box sits at (1, 1) inside its frame, and comparing that with a panel position would
    // match the wrong place. For example, (100, 50) falls in the flag's frame and gives true,
    // while (10, 205), between the separator and the keyboard heading, gives false.
    for (const QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->geometry().contains(pos))
            return true;
    return false;
}

bool TfmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is treated like a move, so a link is underlined as soon as the pointer arrives, even
    // if it then rests.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == lbWWW)
            lbWWWMouseMove();
        else if (watched == lbEMail)
            lbEMailMouseMove();
        else if (watched == lbAbout)
            lbAboutMouseMove();
        else if (watched == pnOwner) {
            // Moves over a control without tracking reach the panel too.
            const QPoint pos = event->type() == QEvent::MouseMove
                ? static_cast<QMouseEvent*>(event)->position().toPoint()
                : pnOwner->mapFromGlobal(QCursor::pos());
            // Qt passes a mouse move that a child ignores on to its parent. Without this test,
            // such a move over a link would reach the panel and clear the underline just set.
            if (!onAControl(pnOwner, pos))
                pnOwnerMouseMove();
        }
    } else if (event->type() == QEvent::MouseButtonRelease && (watched == lbWWW || watched == lbEMail)) {
        // A link opens on a left click released over it; a press that is
        // moved away before the release opens nothing.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the widget that took the press, wherever the pointer is by then,
        // so the position has to be checked. On the web link, 13 high, a release at y = 20 is
        // outside and does not count.
        const bool click = mouse->button() == Qt::LeftButton &&
            static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
        if (click && watched == lbWWW)
            lbWWWClick();
        else if (click)
            lbEMailClick();
    }
    // No branch above consumes the event; the base class decides whether the watched widget still
    // receives it.
    return Form::eventFilter(watched, event);
}
