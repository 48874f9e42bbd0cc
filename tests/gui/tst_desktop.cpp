// The boss key's disguise with the Boss options dialog, and the About window.

#include "GuiTest.h"

#include "ModalHelper.h"
#include "desktop/Desktop.h"

#include "Driver.h"
#include "core/codec/Archive.h"
#include "windows/About_fm.h"
#include "windows/Boss_fm.h"
#include "windows/Game_fm.h"
#include "windows/New_fm.h"
#include "windows/Pictures.h"

#include <QDesktopServices>

namespace {

// Takes the addresses the links hand to the desktop instead of opening them.
class AddressRecorder : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.scheme(); }
};

}  // namespace

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void disguise_data();
    void disguise();
    void enablingRule();
    void browse();
    void aboutWindow();
    void aboutCursors_data();
    void aboutCursors();
    void aboutLinksFollowTheMouse();
    void bossKeyFromADialog();
    void aMinimisedDialogTakesTheGame();
    void anIconMadeLaterIsRead();

private:
    QTemporaryDir dir_;
    std::unique_ptr<sim::Driver> driver_;
};

void TestDesktop::initTestCase()
{
    guitest::enterWorkDir(dir_);
    driver_ = std::make_unique<sim::Driver>(*desktop::Application::instance());
    // an icon file of our own for the disguise
    QFile::copy(ExpandFile("zinico.bmp"), "sheet.ico");
    QImage(32, 32, QImage::Format_RGB32).save("sheet.png", "PNG");
}

namespace {

// Whether the window draws as one colour.
bool plain(QWidget* window)
{
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != picture.pixel(0, 0))
                return false;
    return true;
}

}  // namespace

void TestDesktop::disguise_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("iconFile");
    QTest::addColumn<QString>("minimisedTitle");
    QTest::addColumn<QString>("icon");  // the game's own, the file's, or the plain document
    QTest::newRow("off: nothing changes") << false << "Spreadsheet"
                                          << "sheet.ico" << version::ProgramTitle << "own";
    QTest::newRow("on, default texts: the title and a plain document") << true << "MS Word - for example..."
                                                                       << "Not assigned. MSWORD.ICO - for example..."
                                                                       << "MS Word - for example..."
                                                                       << "document";
    QTest::newRow("on, an empty title") << true << ""
                                        << "missing.ico"
                                        << ""
                                        << "document";
    QTest::newRow("on, a real icon") << true << "Spreadsheet"
                                     << "sheet.ico"
                                     << "Spreadsheet"
                                     << "file";
    // Only icon files: a picture of another kind is no icon for the disguise.
    QTest::newRow("on, a PNG picture") << true << "Spreadsheet"
                                       << "sheet.png"
                                       << "Spreadsheet"
                                       << "document";
    QTest::newRow("on, a title with [*] shows as given") << true << "Draft [*] 2"
                                                         << "missing.ico"
                                                         << "Draft [*] 2"
                                                         << "document";
}

void TestDesktop::disguise()
{
    QFETCH(bool, enabled);
    QFETCH(QString, title);
    QFETCH(QString, iconFile);
    QFETCH(QString, minimisedTitle);
    QFETCH(QString, icon);
    auto* app = desktop::Application::instance();
    fmBoss->cbEnabled->setChecked(enabled);
    fmBoss->eText->setText(title);
    fmBoss->eName->setText(iconFile);
    const qint64 iconBefore = app->icon().cacheKey();
    QVERIFY(!driver_->run("key Backspace"));
    QVERIFY(app->isMinimized());
    QCOMPARE(fmGame->windowHandle()->title(), minimisedTitle);  // what the window system is told
    const qint64 worn = app->icon().cacheKey();
    const qint64 document = desktop::neutralDocumentIcon().cacheKey();
    QCOMPARE(worn == iconBefore ? "own" : worn == document ? "document" : "file", icon);
    if (icon == QLatin1String("document"))
        QCOMPARE(app->icon().availableSizes().size(), 7);  // 16 to 256 pixels
    // Disguised, the window shows a plain surface, which is what the shells
    // keep a picture of; the game again once it is back.
    QCOMPARE(plain(fmGame), enabled);
    QFile::remove("zintra.ico");
    app->restore();
    QVERIFY(!plain(fmGame));
    QCOMPARE(fmGame->windowTitle(), version::ProgramTitle);
    QCOMPARE(QFile::exists("zintra.ico"), enabled);  // the own icon, from the archive again
    QVERIFY(!app->icon().isNull());
    QCOMPARE(app->icon().availableSizes().size(), 2);  // with all its sizes
    // The dialogs wear the game's icon too.
    for (const QWidget* dialog : std::initializer_list<const QWidget*>{fmAbout, fmBoss, fmNew})
        QCOMPARE(dialog->windowIcon().cacheKey(), app->icon().cacheKey());
}

void TestDesktop::enablingRule()
{
    fmBoss->eText->setText("Kept");
    fmBoss->cbEnabled->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{fmBoss->eText, fmBoss->eName, fmBoss->sbBrowse, fmBoss->Label1,
                                                      fmBoss->Label2})
        QVERIFY(!w->isEnabled());
    QCOMPARE(fmBoss->eText->text(), QStringLiteral("Kept"));
    fmBoss->cbEnabled->setChecked(true);
    QVERIFY(fmBoss->eName->isEnabled() && fmBoss->sbBrowse->isEnabled());
}

void TestDesktop::browse()
{
    const QString cwd = QDir::currentPath();
    fmBoss->eName->setText("before");
    driver_->setFileAnswer(std::nullopt);
    fmBoss->sbBrowse->click();
    QCOMPARE(fmBoss->eName->text(), QStringLiteral("before"));
    QTemporaryDir elsewhere;
    driver_->setFileAnswer(elsewhere.filePath("word"));  // the default extension is added
    fmBoss->sbBrowse->click();
    driver_->setFileAnswer(std::nullopt);
    QCOMPARE(fmBoss->eName->text(), QFileInfo(elsewhere.filePath("word.ico")).absoluteFilePath());
    QCOMPARE(QDir::currentPath(), cwd);
    QCOMPARE(SavedBrowseDir, cwd);
}

void TestDesktop::aboutWindow()
{
    QCOMPARE(fmAbout->lbKeys1->caption().count('\r'), 8);
    QVERIFY(!fmAbout->lbKeys2->caption().endsWith('\r'));
    QCOMPARE(fmAbout->lbAbout->caption(), QStringLiteral("Zintra Classic version %1").arg(version::Number));
    QCOMPARE(TfmAbout::mailUrl("E-mail: a@b.c"), QStringLiteral("mailto:a@b.c?Subject=From ZINTRA Classic's gamer!"));
    QCOMPARE(TfmAbout::mailUrl("E-mail"), QStringLiteral("mailto:?Subject=From ZINTRA Classic's gamer!"));

    fmAbout->lbWWWMouseMove();
    QVERIFY(fmAbout->lbWWW->font().underline() && !fmAbout->lbEMail->font().underline());
    fmAbout->lbEMailMouseMove();
    QVERIFY(!fmAbout->lbWWW->font().underline() && fmAbout->lbEMail->font().underline());
    fmAbout->pnOwnerMouseMove();
    QVERIFY(!fmAbout->lbWWW->font().underline() && !fmAbout->lbEMail->font().underline());
    QVERIFY(fmAbout->lbWWW->font().bold());
    QCOMPARE(fmAbout->lbWWW->cursor().shape(), Qt::BitmapCursor);

    // Enter closes the window, since "Close" holds the focus; the flag is drawn at 1,1.
    guitest::ModalHelper helper;
    bool closeHadFocus = false;
    QImage flag;
    helper.formAnswers.push_back([&](desktop::Form*) {
        closeHadFocus = fmAbout->focusWidget() == fmAbout->bbClose;
        flag = fmAbout->pbFlag->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTest::keyClick(fmAbout->bbClose, Qt::Key_Return);
    });
    QVERIFY(!driver_->run("key F1"));
    QVERIFY(closeHadFocus);
    QVERIFY(!fmAbout->isVisible());
    QCOMPARE(flag.pixel(1 + 100, 1 + 10), FlagPicture.pixel(100, 10));
    QCOMPARE(flag.pixel(1 + 100, 1 + 90), FlagPicture.pixel(100, 90));
}

void TestDesktop::aboutCursors_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("outline");
    QTest::addColumn<QPoint>("inside");
    QTest::newRow("hand over the web link") << "web" << QPoint(3, 1) << QPoint(4, 1);
    QTest::newRow("hand over the mail link") << "mail" << QPoint(0, 9) << QPoint(1, 9);
    QTest::newRow("FLAG over the flag") << "flag" << QPoint(0, 0) << QPoint(1, 1);
}

void TestDesktop::aboutCursors()
{
    // A white shape with a black outline, transparent around it.
    QFETCH(QString, control);
    QFETCH(QPoint, outline);
    QFETCH(QPoint, inside);
    QWidget* w = control == "web" ? static_cast<QWidget*>(fmAbout->lbWWW)
        : control == "mail"       ? static_cast<QWidget*>(fmAbout->lbEMail)
                                  : fmAbout->pbFlag;
    const QCursor c = w->cursor();
    QCOMPARE(c.shape(), Qt::BitmapCursor);
    const QImage bits = c.bitmap().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage mask = c.mask().toImage().convertToFormat(QImage::Format_RGB32);
    auto black = [](const QImage& image, QPoint p) { return qGray(image.pixel(p)) < 128; };
    QVERIFY(black(mask, outline) && black(bits, outline));  // opaque black
    QVERIFY(black(mask, inside) && !black(bits, inside));  // opaque white
    QVERIFY(!black(mask, QPoint(30, 30)));  // transparent
}

void TestDesktop::aboutLinksFollowTheMouse()
{
    AddressRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    guitest::ModalHelper helper;
    QStringList styles;
    QImage plain, hovered;
    auto note = [&] {
        styles << QStringLiteral("%1%2").arg(fmAbout->lbWWW->font().underline() ? "W" : "w",
                                             fmAbout->lbEMail->font().underline() ? "M" : "m");
    };
    helper.formAnswers.push_back([&](desktop::Form*) {
        // Real events through the window, routed to the control under the mouse.
        QWindow* window = fmAbout->windowHandle();
        auto at = [](QWidget* w, QPoint p) { return w->mapTo(fmAbout, p); };
        auto move = [&](QWidget* w, QPoint p) { QTest::mouseMove(window, at(w, p)); };
        QWidget* panel = fmAbout->pnOwner;
        move(panel, QPoint(2, 205));  // bare panel
        note();
        plain = fmAbout->lbWWW->grab().toImage();
        move(fmAbout->lbWWW, fmAbout->lbWWW->rect().center());
        note();
        hovered = fmAbout->lbWWW->grab().toImage();
        move(panel, QPoint(100, 198));  // the separator
        note();
        move(fmAbout->pbFlag, QPoint(50, 50));
        note();
        move(fmAbout->lbEMail, fmAbout->lbEMail->rect().center());
        note();
        move(fmAbout->lbKeys1, QPoint(10, 10));
        note();
        move(fmAbout->lbAbout, QPoint(10, 5));
        note();
        // Only a left click released over the link opens it.
        const QPoint on = at(fmAbout->lbWWW, fmAbout->lbWWW->rect().center());
        QTest::mouseClick(window, Qt::RightButton, {}, on);
        QTest::mousePress(window, Qt::LeftButton, {}, on);
        QTest::mouseRelease(window, Qt::LeftButton, {}, on + QPoint(0, 40));
        QTest::mouseClick(window, Qt::LeftButton, {}, on);
        QTest::mouseClick(window, Qt::LeftButton, {}, at(fmAbout->lbEMail, fmAbout->lbEMail->rect().center()));
        fmAbout->close();
    });
    QVERIFY(!driver_->run("key F1"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(styles, (QStringList{"wm", "Wm", "Wm", "Wm", "wM", "wM", "wm"}));
    QVERIFY(plain != hovered);  // the underline shows on screen
    QCOMPARE(recorder.opened, (QStringList{"https", "mailto"}));
}

void TestDesktop::bossKeyFromADialog()
{
    // Backspace hides the game from any of its windows; in an edit field it edits.
    auto* app = desktop::Application::instance();
    fmBoss->cbEnabled->setChecked(false);
    guitest::ModalHelper helper;
    bool minimisedFromAbout = false;
    helper.formAnswers.push_back([&](desktop::Form*) {
        QTest::keyClick(fmAbout->bbClose, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        minimisedFromAbout = app->isMinimized() && (fmGame->windowState() & Qt::WindowMinimized);
        app->restore();
        fmAbout->bbClose->click();
    });
    QVERIFY(!driver_->run("key F1"));
    QVERIFY(minimisedFromAbout);
    QVERIFY(!app->isMinimized());

    fmBoss->eText->setText(QStringLiteral("Report"));
    fmBoss->cbEnabled->setChecked(true);  // the title field takes input
    helper.formAnswers.push_back([&](desktop::Form*) {
        fmBoss->eText->setFocus();
        fmBoss->eText->end(false);
        QTest::keyClick(fmBoss->eText, Qt::Key_Backspace);
        fmBoss->sbOk->click();
    });
    QVERIFY(!driver_->run("key F11"));
    QCOMPARE(fmBoss->eText->text(), QStringLiteral("Repor"));
    QVERIFY(!app->isMinimized());
    fmBoss->cbEnabled->setChecked(false);

    // Before the game window shows (a start-up box), the boss key hides
    // nothing: there would be no named entry to bring the game back by.
    fmGame->hide();
    app->minimize();
    QVERIFY(!app->isMinimized());
    fmGame->show();
}

void TestDesktop::aMinimisedDialogTakesTheGame()
{
    // A dialog minimised by the window manager's own button minimises the
    // whole game, as the boss key does, and brings it back with itself.
    auto* app = desktop::Application::instance();
    guitest::ModalHelper helper;
    bool gameWent = false, gameCame = false;
    helper.formAnswers.push_back([&](desktop::Form*) {
        fmAbout->setWindowState(fmAbout->windowState() | Qt::WindowMinimized);
        gameWent =
            QTest::qWaitFor([&] { return app->isMinimized() && (fmGame->windowState() & Qt::WindowMinimized); }, 10000);
        fmAbout->setWindowState(fmAbout->windowState() & ~Qt::WindowMinimized);
        gameCame = QTest::qWaitFor(
            [&] { return !app->isMinimized() && !(fmGame->windowState() & Qt::WindowMinimized); }, 10000);
        fmAbout->bbClose->click();
    });
    QVERIFY(!driver_->run("key F1"));
    QVERIFY(gameWent);
    QVERIFY(gameCame);
}

void TestDesktop::anIconMadeLaterIsRead()
{
    // The icon file named in the dialog is made (or replaced) after a boss key
    // found none: the next boss key wears it.
    auto* app = desktop::Application::instance();
    QFile::remove("later.ico");
    fmBoss->cbEnabled->setChecked(true);
    fmBoss->eText->setText("Spreadsheet");
    fmBoss->eName->setText("later.ico");
    QVERIFY(!driver_->run("key Backspace"));
    QCOMPARE(app->icon().cacheKey(), desktop::neutralDocumentIcon().cacheKey());
    app->restore();
    QVERIFY(QFile::copy("sheet.ico", "later.ico"));
    const qint64 iconRestored = app->icon().cacheKey();
    QVERIFY(!driver_->run("key Backspace"));
    QVERIFY(app->icon().cacheKey() != iconRestored);
    app->restore();
    fmBoss->cbEnabled->setChecked(false);
    QFile::remove("zintra.ico");
}

ZINTRA_GUI_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
