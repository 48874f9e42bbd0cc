#pragma once

// The TOP10 table window: the ten rows, Clear (rows 4 to 10) and Association
// (merging another TOP10 file).

#include "core/codec/Top10.h"
#include "desktop/FileDialog.h"
#include "desktop/Form.h"
#include "desktop/Widgets.h"

namespace sound {
class GameSound;
}

class TfmTable : public desktop::Form {
    Q_OBJECT
public:
    explicit TfmTable(sound::GameSound& sound);
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;

    void TableInit();
    void bbClearClick();
    void bbAddClick();

    desktop::PaintBox* pbTop;
    desktop::Label* lbYour;
    desktop::Label* lbNumber;
    desktop::Label* lbName;
    desktop::Label* lbScore;
    QPushButton* bbOk;
    QPushButton* bbClear;
    QPushButton* bbAdd;
    desktop::OpenDialog odOpen;
    // The row that game over has just entered and written, marked ">>" in this
    // showing; 0 when no row was entered.
    int enteredRow = 0;

private:
    void pbTopPaint();
    void showRows(const codec::top10::Table& table, int entered);
    sound::GameSound& sound_;
    QPoint pictureOrigin_;
};

extern TfmTable* fmTable;
