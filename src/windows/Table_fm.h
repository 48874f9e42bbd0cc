#pragma once

// The TOP10 table window: the ten rows, Clear (rows 4 to 10) and Association
// (merging another TOP10 file).

#include "core/codec/Top10.h"
#include "desktop/FileDialog.h"
#include "desktop/Form.h"
#include "desktop/Widgets.h"

class GameSound;

class TfmTable : public platform::Form {
    Q_OBJECT
public:
    explicit TfmTable(GameSound& sound);
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;

    void TableInit();
    void bbClearClick();
    void bbAddClick();

    platform::PaintBox* pbTop;
    platform::Label* lbYour;
    platform::Label* lbNumber;
    platform::Label* lbName;
    platform::Label* lbScore;
    QPushButton* bbOk;
    QPushButton* bbClear;
    QPushButton* bbAdd;
    platform::OpenDialog odOpen;
    // The row that game over has just entered and written, marked ">>" in this
    // showing; 0 when no row was entered.
    int enteredRow = 0;

private:
    void pbTopPaint();
    void showRows(const top10::Table& table, int entered);
    GameSound& sound_;
    QPoint pictureOrigin_;
};

extern TfmTable* fmTable;
