#include "windows/Boss_fm.h"

#include "core/system/CurrentDir.h"
#include "core/system/IoError.h"
#include "desktop/Caption.h"
#include "desktop/EventBoundary.h"

#include <QDir>

QString SavedBrowseDir;
TfmBoss* fmBoss = nullptr;

using desktop::place;

TfmBoss::TfmBoss(const TBossOptions& initial) : Form({desktop::Frame::Captioned, false, false}), initial_(initial)
{
    setClientSize(279, 131);
    QWidget* c = client();
    setFont(desktop::windowFont(11));
    place(new desktop::Bevel(c, desktop::BevelShape::Frame), 0, 0, 279, 131);

    Label1 = new desktop::Label(c, QStringLiteral("ZINTRA Title (on minimize)"));
    place(Label1, 6, 6, 125, 13);
    eText = new QLineEdit(c);
    // The form's font; the desktop's own font for edit fields would be larger.
    eText->setFont(font());
    place(eText, 6, 20, 267, 21);
    Label2 = new desktop::Label(c, QStringLiteral("ZINTRA Icon (on minimize)"));
    place(Label2, 6, 52, 126, 13);
    // Our font is a little wider than the one the dialog was drawn for: the two
    // captions take the width they need rather than being cut.
    Label1->adjustSize();
    Label2->adjustSize();
    eName = new QLineEdit(c);
    eName->setFont(font());
    place(eName, 6, 66, 225, 21);
    sbBrowse = new desktop::SpeedButton(c);
    sbBrowse->setText(QStringLiteral("Browse"));
    sbBrowse->setFlat(true);
    place(sbBrowse, 232, 66, 41, 21);
    cbEnabled = new QCheckBox(QStringLiteral("Enabled Boss"), c);
    place(cbEnabled, 7, 102, 87, 17);
    auto* panel = new desktop::Panel(c, desktop::BevelKind::None, desktop::BevelKind::None, true);
    place(panel, 203, 96, 70, 29);
    sbOk = new desktop::SpeedButton(panel);
    sbOk->setText(QStringLiteral("Ok"));
    sbOk->setFont(desktop::windowFont(11, true));
    place(sbOk, 2, 2, 66, 25);

    setTabOrder(eText, eName);
    setTabOrder(eName, cbEnabled);

    odBrowse.filter = QStringLiteral("*.ico|*.ico");
    odBrowse.defaultExtension = QStringLiteral("ico");

    desktop::connectHandler(cbEnabled, &QCheckBox::toggled, this, &TfmBoss::cbEnabledClick);
    desktop::connectHandler(sbBrowse, &QAbstractButton::clicked, this, &TfmBoss::sbBrowseClick);
    desktop::connectHandler(sbOk, &QAbstractButton::clicked, this, &TfmBoss::sbOkClick);
}

void TfmBoss::FormCreate()
{
    new desktop::TMSOfficeCaption(this);
    setCaption(QStringLiteral("Boss options"));
    cbEnabled->setEnabled(true);
    cbEnabled->setChecked(initial_.BossEnabled);
    eText->setText(initial_.BossTitle);
    eName->setText(initial_.BossIconFile);
    EnableBoss();
}

void TfmBoss::FormActivate()
{
    EnableBoss();
}

void TfmBoss::EnableBoss()
{
    const bool on = cbEnabled->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{eText, eName, sbBrowse, Label1, Label2})
        w->setEnabled(on);
}

TBossOptions TfmBoss::options() const
{
    return {cbEnabled->isChecked(), eText->text(), eName->text()};
}

void TfmBoss::cbEnabledClick()
{
    EnableBoss();
}

void TfmBoss::sbBrowseClick()
{
    // SavedBrowseDir records the folder by name; the return to it goes by the
    // folder itself, which works for any name, and a failure is reported.
    sys::CurrentDirGuard guard;
    SavedBrowseDir = QDir::currentPath();
    const auto chosen = odBrowse.execute();
    guard.restore();
    if (chosen)
        eName->setText(*chosen);
}

void TfmBoss::sbOkClick()
{
    close();
}
