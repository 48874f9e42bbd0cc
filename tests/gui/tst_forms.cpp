// The desktop layer's windows: geometry, centring, the caption bar's pixels,
// modal showing with the tag, key folding, the error boundary, file dialogs.

#include "GuiTest.h"
#include "ModalHelper.h"

#include "core/system/CurrentDir.h"
#include "core/system/IoError.h"
#include "desktop/Caption.h"
#include "desktop/EventBoundary.h"
#include "desktop/Keys.h"
#include "desktop/MessageBox.h"
#include "desktop/Seams.h"
#include "desktop/Timer.h"
#include "desktop/Widgets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>

namespace {

// A small captioned window shared by the geometry, caption and modal tests. Its tag records how a
// showing went: activation writes 1 and the OK button writes 2, so a reader can tell an answered
// window from one that was just closed.
class DemoForm : public desktop::Form {
public:
    DemoForm() : Form({desktop::Frame::Captioned, true, true})
    {
        setClientSize(251, 340);
        ok = new QPushButton("OK", client());
        // The tag is set before close(), so it already holds 2 when showModal() returns to the
        // caller.
        QObject::connect(ok, &QPushButton::clicked, [this] {
            tag = 2;
            close();
        });
    }
    // The caption bar is made here and not in the constructor, so a test that reads captionBar()
    // has to call desktop::runCreate() on the form first.
    void FormCreate() override
    {
        new desktop::TMSOfficeCaption(this);
        setCaption(QStringLiteral("Demo"));
    }
    // Activation overwrites whatever an earlier showing left in the tag; modalShowingAndTag()
    // relies on this when it shows the same form twice.
    void FormActivate() override { tag = 1; }
    QPushButton* ok;
};

}  // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. A
// failed QCOMPARE or QVERIFY returns from the slot at once, so state shared by the whole
// application has to be restored before the checks that could fail.
class TestForms : public QObject {
    Q_OBJECT
private slots:
    void frameBevelIsAGroove_data();
    void frameBevelIsAGroove();
    void captionedBorderIsRaised();
    void geometry();
    void centring_data();
    void centring();
    void captionBarPixels();
    void longCaptionIsElided();
    void modalShowingAndTag();
    void timersTickInsideModalWindows();
    void keyFolding_data();
    void keyFolding();
    void errorBoundary_data();
    void errorBoundary();
    void fileDialogKeepsCurrentDirectory_data();
    void fileDialogKeepsCurrentDirectory();
    void filtersShownAsGiven_data();
    void filtersShownAsGiven();
    void defaultExtension();
    void aTypedNameThatDoesNotExistIsHandedBack();
    void yesNoTheSameOnEveryDesktop_data();
    void yesNoTheSameOnEveryDesktop();
};

// The outer size is the client size plus a 3-pixel border on each side and a 24-pixel caption bar:
// 251 + 3 + 3 = 257 across and 340 + 3 + 24 + 3 = 370 down. The client area therefore starts at 3,
// 3 + 24 = 27.
void TestForms::geometry()
{
    DemoForm form;
    desktop::runCreate(&form);
    QCOMPARE(form.outerSize(), QSize(257, 370));
    QCOMPARE(form.clientSize(), QSize(251, 340));
    QCOMPARE(form.client()->pos(), QPoint(3, 27));
    QCOMPARE(form.captionBar()->geometry(), QRect(3, 3, 251, 24));
    // The arguments are top first, then left, the reverse of the usual x, y order.
    form.moveTo(-40, 2000);  // off the screen, applied unchanged
    QCOMPARE(form.top(), -40);
    QCOMPARE(form.left(), 2000);
}

void TestForms::centring_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("position");
    // Half the difference on each axis, rounded down: (1024 - 257) / 2 = 383.5 gives 383, and (768
    // - 370) / 2 = 199.
    QTest::newRow("game window on 1024 x 768") << QSize(1024, 768) << QSize(257, 370) << QPoint(383, 199);
    QTest::newRow("odd differences truncate") << QSize(800, 601) << QSize(257, 370) << QPoint(271, 115);
    QTest::newRow("larger than the screen: the caption bar stays on it")
        << QSize(200, 300) << QSize(257, 370) << QPoint(0, 0);
    // The axes are limited separately: (320 - 257) / 2 gives 31 across, while 240 - 370 is
    // negative and becomes 0 down.
    QTest::newRow("320 x 240: the game window at the top") << QSize(320, 240) << QSize(257, 370) << QPoint(31, 0);
    QTest::newRow("taller only: centred across") << QSize(683, 300) << QSize(336, 384) << QPoint(173, 0);
}

void TestForms::centring()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, outer);
    QFETCH(QPoint, position);
    QCOMPARE(desktop::Form::centredPosition(screen, outer), position);
}

void TestForms::captionBarPixels()
{
    DemoForm form;
    desktop::runCreate(&form);
    // Icon and text are cleared so that nothing but the gradient and the buttons is painted on the
    // bar; otherwise the pixels read below could belong to a letter.
    form.setWindowIcon(QIcon());
    form.setCaption(QString());
    form.show();
    const QImage bar = form.captionBar()->grab().toImage();
    QCOMPARE(bar.size(), QSize(251, 24));
    // The active colour group is named outright, so the expected colour does not depend on whether
    // the test window has the focus.
    const QColor highlight = form.captionBar()->palette().color(QPalette::Active, QPalette::Highlight);
    // 64 bands from red at the left to the highlight colour at the right
    QCOMPARE(bar.pixelColor(0, 12), QColor(Qt::red));
    int bands = 1;
    // Counts colour changes along row 2. Stopping at column 220 leaves out the last few of the 64
    // bands, each just under 4 pixels wide, and neighbouring bands may round to the same colour,
    // which is why the check below accepts 50 to 64.
    for (int x = 1; x < bar.width() - 30; ++x)  // the buttons sit at the right end
        if (bar.pixelColor(x, 2) != bar.pixelColor(x - 1, 2))
            ++bands;
    // Band n starts at n * 251 / 64, so the last one starts at 63 * 251 / 64 = 247 and column 246
    // is the end of band 62. Bands count from 0.
    const int lastBandStart = 63 * 251 / 64;
    QCOMPARE(bar.pixelColor(lastBandStart - 1, 1), desktop::TMSOfficeCaption::bandColour(Qt::red, highlight, 62));
    QVERIFY2(bands >= 50 && bands <= 64, qPrintable(QString::number(bands)));
    QCOMPARE(desktop::TMSOfficeCaption::bandColour(Qt::red, highlight, 63), highlight);
    // the same look when the window is not active
    form.hide();
    QCOMPARE(form.captionBar()->grab().toImage().pixelColor(0, 12), QColor(Qt::red));
}

void TestForms::longCaptionIsElided()
{
    DemoForm form;
    desktop::runCreate(&form);
    form.show();
    // 200 wide letters cannot fit in 251 pixels, so the text has to be cut.
    form.setCaption(QString(200, 'W'));
    const QImage withText = form.captionBar()->grab().toImage();
    form.setCaption(QString());
    const QImage empty = form.captionBar()->grab().toImage();
    // Text stops before the title-bar buttons: the stretch just left of them is untouched.
    const int buttonsLeft = 251 - 4 - 16 - 2 - 16;
    for (int x = buttonsLeft - 3; x < buttonsLeft; ++x)
        for (int y = 0; y < 24; ++y)
            QCOMPARE(withText.pixel(x, y), empty.pixel(x, y));
    // Guards the loop above, which would also pass if no text were drawn at all.
    QVERIFY(withText != empty);
}

void TestForms::modalShowingAndTag()
{
    guitest::ModalHelper helper;
    DemoForm form;
    desktop::runCreate(&form);
    bool activatedBeforeAnswer = false;
    // One answer is queued, for the first showing. It runs while showModal() is still blocking, so
    // it can check that the form is visible, modal and already activated before it clicks OK.
    helper.formAnswers.push_back([&](desktop::Form* f) {
        activatedBeforeAnswer = f->tag == 1 && f->isVisible() && f->isModalShowing();
        static_cast<DemoForm*>(f)->ok->click();
    });
    form.showModal();
    QVERIFY(activatedBeforeAnswer);
    QCOMPARE(form.tag, 2);
    QVERIFY(!form.isVisible());
    // closed by its close box: the tag stays as activation set it
    form.showModal();
    // The first showing left 2 here, so reading 1 shows that activation ran again for the second.
    QCOMPARE(form.tag, 1);
    QCOMPARE(helper.shownForms, (QStringList{"Demo", "Demo"}));
}

// The form is closed by the timer alone, on its third tick. showModal() can return here only if
// ticks are delivered while the modal window is up.
void TestForms::timersTickInsideModalWindows()
{
    guitest::ModalHelper helper;
    DemoForm form;
    desktop::runCreate(&form);
    desktop::Timer timer(5);
    int ticks = 0;
    timer.onTimer = [&] {
        if (++ticks == 3)
            form.close();
    };
    // The timer is switched on from inside the modal showing, so no tick can be counted before the
    // window is up.
    helper.formAnswers.push_back([&](desktop::Form*) { timer.setEnabled(true); });
    form.showModal();
    QCOMPARE(ticks, 3);
}

// In the event strings p is a press and r a release, followed by the timestamp; a capital letter
// sets the auto-repeat flag. The three numbers are the key-down count, the final key-up count, and
// the key-up count before the event loop has run.
void TestForms::keyFolding_data()
{
    // Events as (press or release, timestamp, auto-repeat flag).
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("ups");
    QTest::addColumn<int>("upsAtOnce");  // before the hold has passed
    // The releases at 50, 80 and 110 are each followed by a press with the same timestamp, so they
    // are swallowed as repeats and the four presses all count. The release at 300 has no such
    // partner but is held back for a while, hence 0 at once and 1 in the end.
    QTest::newRow("X11 repeat pairs with equal timestamps") << "p1 r50 p50 r80 p80 r110 p110 r300" << 4 << 1 << 0;
    QTest::newRow("repeat pairs flagged by Qt") << "p1 R50 P50 R80 P80 r300" << 3 << 1 << 0;
    // The press at 60 does not match the release at 50, so that release is real and is delivered
    // by then. The one at 90 is still held, giving 1 at once and 2 later.
    QTest::newRow("two real presses") << "p1 r50 p60 r90" << 2 << 2 << 1;
    // Detectable auto-repeat: repeated presses alone, so a release is real.
    QTest::newRow("repeats as presses alone") << "p1 P50 P80 r300" << 3 << 1 << 1;
    // Once a press has repeated without a release between, releases need no holding. That still
    // applies to the tap at 400, so both releases arrive at once.
    QTest::newRow("repeats as presses alone, then a tap") << "p1 P50 r300 p400 r450" << 3 << 2 << 2;
    // What X11 sends with detectable auto-repeat: Qt flags none of the presses.
    QTest::newRow("X11 repeats as unflagged presses alone") << "p1 p50 p80 r300" << 3 << 1 << 1;
}

void TestForms::keyFolding()
{
    QFETCH(QString, events);
    QFETCH(int, downs);
    QFETCH(int, ups);
    QFETCH(int, upsAtOnce);
    desktop::KeyFolder folder;
    int down = 0, up = 0;
    folder.onKeyDown = [&](int& key, desktop::TShiftState) { down += key == desktop::VK_SPACE; };
    folder.onKeyUp = [&](int& key, desktop::TShiftState) { up += key == desktop::VK_SPACE; };
    for (const QString& e : events.split(' ')) {
        const bool press = e[0].toLower() == 'p';
        const bool repeat = e[0].isUpper();
        // The last argument is the auto-repeat flag. The timestamp has to be set separately,
        // because the folder tells a repeat pair from two real presses by it.
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QString(),
                        repeat);
        event.setTimestamp(e.mid(1).toULongLong());
        if (press)
            folder.press(&event);
        else
            folder.release(&event);
    }
    // No event loop has run since the last event, so a release that is being held cannot have been
    // delivered yet. QTRY_COMPARE below does run the loop and gives it time to arrive.
    QCOMPARE(up, upsAtOnce);
    QTRY_COMPARE(up, ups);  // the held-back release is delivered
    QCOMPARE(down, downs);
    QCOMPARE(up, ups);
    QCOMPARE(desktop::virtualKey(Qt::Key_F10), 121);
    QCOMPARE(desktop::shiftState(Qt::AltModifier | Qt::ShiftModifier), desktop::ssAlt | desktop::ssShift);
}

void TestForms::errorBoundary_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("a handler run directly") << "direct";
    QTest::newRow("a click") << "click";
    QTest::newRow("a timer tick") << "timer";
    QTest::newRow("a click connected bare: the application's last resort") << "bare";
    QTest::newRow("memory running out in a handler") << "memory";
}

void TestForms::errorBoundary()
{
    // An error ends its handler, shows the standard error box, and the program
    // goes on; the statement after the throw never runs.
    QFETCH(QString, source);
    guitest::ModalHelper helper;
    desktop::Application::instance()->setTitle(version::ProgramTitle);
    bool after = false;
    // Captures the flag by reference, to see whether the handler ran on past the throw, and the
    // source by value. The memory row throws a standard exception instead of the program's own
    // error type.
    auto failing = [&after, source] {
        if (source == "memory")
            throw std::bad_alloc();
        throw sys::IoError(QStringLiteral("Disk full"), QStringLiteral("zintra.top"));
        after = true;
    };
    QPushButton button;
    desktop::Timer timer(10);
    // The memory row takes the direct path, since it differs in the exception and not in the way
    // the handler is started.
    if (source == "direct" || source == "memory") {
        desktop::runHandler(failing);
    } else if (source == "click" || source == "bare") {
        if (source == "click")
            desktop::connectHandler(&button, &QPushButton::clicked, &button, failing);
        else
            QObject::connect(&button, &QPushButton::clicked, failing);
        // A plain connect adds no boundary around the handler, so in the bare row the exception
        // has to be caught further out, after it has left the slot.
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
    } else {
        timer.onTimer = failing;  // a tick runs inside the boundary by itself
        timer.setEnabled(true);
        // Fires the tick directly instead of waiting for the 10 ms interval.
        timer.fire();
    }
    QVERIFY(!after);
    QCOMPARE(helper.boxes.size(), 1);
    QCOMPARE(helper.boxes[0].caption, version::ProgramTitle);
    // An IoError is shown as its message and file name joined by a colon, while std::bad_alloc
    // gets a fixed text.
    QCOMPARE(helper.boxes[0].text,
             source == "memory" ? QStringLiteral("Not enough memory") : QStringLiteral("Disk full: zintra.top"));
}

void TestForms::fileDialogKeepsCurrentDirectory_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancelled") << false;
    QTest::newRow("confirmed") << true;
}

void TestForms::fileDialogKeepsCurrentDirectory()
{
    QFETCH(bool, confirm);
    QTemporaryDir dir;
    // The relative paths below depend on this, and the directory read back into "before" is what
    // both dialog runs must leave in place.
    QDir::setCurrent(dir.path());
    QDir().mkdir("music");
    QFile f("music/song.mid");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString before = QDir::currentPath();
    desktop::OpenDialog dialog{QStringLiteral("Select file for play..."),
                               QStringLiteral("MIDI files (*.mid)|*.mid|All files (*.*)|*.*"), QStringLiteral("mid")};
    // The answer lacks its extension on purpose, so the confirmed row also checks that "song"
    // becomes "song.mid". An empty optional stands for cancelling.
    guitest::ModalHelper::answerFileDialog(confirm ? std::optional<QString>(dir.filePath("music/song")) : std::nullopt);
    const auto chosen = dialog.execute();
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(bool(chosen), confirm);
    if (confirm)
        QCOMPARE(*chosen, QFileInfo(dir.filePath("music/song.mid")).absoluteFilePath());  // the default extension added

    // A dialog that moves the current directory while browsing leaves it as it was.
    desktop::Seams seams = desktop::seams();
    // The return type nests two optionals: the outer says that this function supplied an answer,
    // the inner holds the chosen name or nothing for a cancel. Returning the inner one fills the
    // outer.
    seams.fileDialog = [](const desktop::OpenDialog&) -> std::optional<std::optional<QString>> {
        QDir::setCurrent("music");
        return std::optional<QString>(QStringLiteral("song.mid"));
    };
    // Kept in an optional so that the replacement can be ended by reset() before the end of the
    // function.
    std::optional<desktop::ScopedSeams> scope(std::in_place, std::move(seams));
    const auto moved = dialog.execute();
    scope.reset();
    QCOMPARE(QDir::currentPath(), before);
    // The relative name has to be resolved while "music" is still current. Restoring the directory
    // first would give song.mid in the parent folder, where there is no such file.
    QCOMPARE(*moved, QFileInfo(dir.filePath("music/song.mid")).absoluteFilePath());
}

void TestForms::filtersShownAsGiven_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("patterns");
    // The space before the bar in "All Files |" is trimmed from the description, and "*.*" becomes
    // "*".
    QTest::newRow("TOP10") << "Zintra TOP10 files (*.top)|*.top|All Files |*.*"
                           << QStringList{"Zintra TOP10 files (*.top)", "All Files"} << QStringList{"*.top", "*"};
    QTest::newRow("music") << "MIDI files (*.mid)|*.mid|All files (*.*)|*.*"
                           << QStringList{"MIDI files (*.mid)", "All files (*.*)"} << QStringList{"*.mid", "*"};
    QTest::newRow("icon") << "*.ico|*.ico" << QStringList{"*.ico"} << QStringList{"*.ico"};
    // Semicolons between patterns become spaces, the separator Qt uses in its name filters.
    QTest::newRow("two patterns") << "Pictures|*.bmp;*.ico" << QStringList{"Pictures"} << QStringList{"*.bmp *.ico"};
}

void TestForms::filtersShownAsGiven()
{
    // The real dialog's list of file types shows the descriptions as given,
    // never the patterns a second time; "*.*" lists names without a dot too.
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, patterns);
    desktop::OpenDialog dialog{QStringLiteral("Pick"), filter, QString()};
    QStringList seen;
    // execute() blocks until the dialog closes, so the dialog has to be read and dismissed from a
    // timer running inside its event loop. The timer repeats because an early tick may come before
    // the dialog is up.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&seen, poll] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        poll->stop();
        // The timer is deleted later because this code runs from its own timeout signal.
        poll->deleteLater();
        // Looks the list up by the object name Qt gives it. If it is not found, "seen" stays empty
        // and the comparison after execute() fails.
        if (auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i)
                seen << types->itemText(i);
        d->reject();
    });
    poll->start(10);
    QVERIFY(!dialog.execute());
    QCOMPARE(seen, shown);
    QStringList qtPatterns;
    for (const QString& f : dialog.qtFilter().split(";;"))
        qtPatterns << f.section('(', -1).chopped(1);
    QCOMPARE(qtPatterns, patterns);
    // README has no dot, so it matches "*" but would not match a literal "*.*"; with "*.ico" as
    // the last pattern it must not match.
    QVERIFY(QDir::match(qtPatterns.last(), QStringLiteral("README")) == (patterns.last() == "*"));
}

void TestForms::aTypedNameThatDoesNotExistIsHandedBack()
{
    // The caller says "File not found" in its own words; the dialog does not refuse it.
    QTemporaryDir dir;
    desktop::OpenDialog dialog{QStringLiteral("Open"), QStringLiteral("Zintra TOP10 files (*.top)|*.top"), QString()};
    guitest::ModalHelper::answerFileDialog(dir.filePath("nowhere.top"));
    const auto chosen = dialog.execute();
    // Must come before the dereference below: on failure it leaves the test instead of reading an
    // empty optional.
    QVERIFY(chosen);
    QCOMPARE(*chosen, QFileInfo(dir.filePath("nowhere.top")).absoluteFilePath());
}

void TestForms::defaultExtension()
{
    desktop::OpenDialog dialog;
    dialog.defaultExtension = QStringLiteral("ico");
    QCOMPARE(dialog.withDefaultExtension("/a/b/sheet"), QStringLiteral("/a/b/sheet.ico"));
    // A name that already has a suffix keeps it, even when it is not the default one.
    QCOMPARE(dialog.withDefaultExtension("/a/b/sheet.png"), QStringLiteral("/a/b/sheet.png"));
}

// The groove is two rectangles offset by one pixel. In 20 x 10 the dark one runs along columns 0
// and 18 and rows 0 and 8, the light one along columns 1 and 19 and rows 1 and 9.
void TestForms::frameBevelIsAGroove_data()
{
    // A lowered frame of 20 x 10: dark lines at columns/rows 0 and the last
    // but one, light lines at 1 and the last.
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QString>("colour");
    QTest::newRow("outer top left") << QPoint(0, 0) << "dark";
    QTest::newRow("inner top left") << QPoint(1, 1) << "light";
    QTest::newRow("inner right, on the last column") << QPoint(19, 5) << "light";
    QTest::newRow("inner bottom, on the last row") << QPoint(10, 9) << "light";
    QTest::newRow("outer right") << QPoint(18, 5) << "dark";
    QTest::newRow("outer bottom") << QPoint(10, 8) << "dark";
    QTest::newRow("inside") << QPoint(10, 5) << "window";
}

void TestForms::frameBevelIsAGroove()
{
    QFETCH(QPoint, pixel);
    QFETCH(QString, colour);
    QWidget parent;
    parent.resize(40, 20);
    auto* bevel = new desktop::Bevel(&parent, desktop::BevelShape::Frame);
    bevel->setGeometry(0, 0, 20, 10);
    // Grabs the parent and not the bevel, so the pixel inside the frame shows the parent's
    // background.
    const QImage image = parent.grab().toImage();
    const QPalette& pal = bevel->palette();
    const QColor expected = colour == "dark" ? pal.color(QPalette::Dark)
        : colour == "light"                  ? pal.color(QPalette::Light)
                                             : pal.color(QPalette::Window);
    QCOMPARE(image.pixel(pixel), expected.rgb());
}

void TestForms::captionedBorderIsRaised()
{
    // The 3-pixel border: light outside on the top and left, dark outside on
    // the right and bottom, on the window's own last column and row.
    desktop::Form form({desktop::Frame::Captioned, false, false});
    form.setClientSize(100, 60);
    const QImage image = form.grab().toImage();
    // The image includes the border, so it is 100 + 3 + 3 = 106 wide and the outer dark line is
    // column 105. Points halfway along each side keep clear of the corners, where two colours
    // meet.
    const int w = image.width(), h = image.height();
    const QPalette& pal = form.palette();
    QCOMPARE(image.pixel(0, h / 2), pal.color(QPalette::Midlight).rgb());
    QCOMPARE(image.pixel(w / 2, 0), pal.color(QPalette::Midlight).rgb());
    QCOMPARE(image.pixel(w - 1, h / 2), qRgb(0x40, 0x40, 0x40));
    QCOMPARE(image.pixel(w / 2, h - 1), qRgb(0x40, 0x40, 0x40));
    QCOMPARE(image.pixel(w - 2, h / 2), pal.color(QPalette::Dark).rgb());
    QCOMPARE(image.pixel(1, h / 2), pal.color(QPalette::Light).rgb());
}

namespace {
// A desktop theme's button order, as GNOME's or KDE's platform theme hands it
// to Qt.
class ButtonLayoutStyle : public QProxyStyle {
public:
    // The proxy takes ownership of the base style created here.
    explicit ButtonLayoutStyle(int layout) : QProxyStyle(QStyleFactory::create("Windows")), layout_(layout) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only the button order is replaced; other hints go to the base style.
        if (hint == SH_DialogButtonLayout)
            return layout_;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int layout_;
};
}  // namespace

void TestForms::yesNoTheSameOnEveryDesktop_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("yes");
    for (const auto& [name, layout] :
         {std::pair{"GNOME", int(QDialogButtonBox::GnomeLayout)}, std::pair{"KDE", int(QDialogButtonBox::KdeLayout)},
          std::pair{"Windows", int(QDialogButtonBox::WinLayout)}}) {
        // Each layout gets both keys, which makes six rows.
        QTest::addRow("%s order, Enter answers Yes", name) << layout << int(Qt::Key_Return) << true;
        QTest::addRow("%s order, Escape answers No", name) << layout << int(Qt::Key_Escape) << false;
    }
}

void TestForms::yesNoTheSameOnEveryDesktop()
{
    // The game asks the same question everywhere: Yes then No, Yes the
    // default, Escape for No, whatever order the desktop's theme prefers.
    QFETCH(int, layout);
    QFETCH(int, key);
    QFETCH(bool, yes);
    const QString before = QApplication::style()->name();  // the style object goes with setStyle
    // The application takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new ButtonLayoutStyle(layout));
    QStringList order;
    QString defaultButton;
    // messageBox() blocks, so this is queued beforehand and runs once the box's event loop starts.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
        // findChildren() does not promise the order on screen, so the buttons are sorted by their
        // global x position, left to right.
        std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (QPushButton* b : buttons) {
            order << b->text();
            if (b->isDefault())
                defaultButton = b->text();
        }
        // The key goes to the box, not to a button.
        QTest::keyClick(box, Qt::Key(key));
    });
    const desktop::MsgResult answer = desktop::messageBox("Clear. Are You sure?", "TOP10", desktop::MsgButtons::YesNo);
    // Put back before the comparisons, because a failing one would return and leave the altered
    // style to whatever runs next.
    QApplication::setStyle(QStyleFactory::create(before));
    QCOMPARE(order, (QStringList{"&Yes", "&No"}));
    QCOMPARE(defaultButton, QStringLiteral("&Yes"));
    QCOMPARE(answer, yes ? desktop::MsgResult::Yes : desktop::MsgResult::No);
}

ZINTRA_GUI_TEST_MAIN(TestForms)
#include "tst_forms.moc"
