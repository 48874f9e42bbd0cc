#pragma once

// The Boss options dialog: the title and icon the minimised game wears when the
// boss option is on. Its controls hold the options, from the settings read at
// start-up on; options() hands them out as a value.

#include "core/codec/Settings.h"
#include "desktop/FileDialog.h"
#include "desktop/Form.h"
#include "desktop/Widgets.h"

// The current directory while the icon file dialog is open.
extern QString SavedBrowseDir;

class TfmBoss : public desktop::Form {
    Q_OBJECT
public:
    explicit TfmBoss(const TBossOptions& initial);
    void FormCreate() override;
    void FormActivate() override;

    desktop::Label* Label1;
    QLineEdit* eText;
    desktop::Label* Label2;
    QLineEdit* eName;
    desktop::SpeedButton* sbBrowse;
    QCheckBox* cbEnabled;
    desktop::SpeedButton* sbOk;
    desktop::OpenDialog odBrowse;

    void EnableBoss();
    // The options as the dialog's controls hold them.
    TBossOptions options() const;

private:
    void cbEnabledClick();
    void sbBrowseClick();
    void sbOkClick();
    TBossOptions initial_;
};

extern TfmBoss* fmBoss;
