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
    // Shows the table until the player closes it, with `row` (1..10) marked as
    // the one game over has just entered and written; 0 marks none.
    void showEntered(int row);
    // The row marked while the table shows; 0 otherwise.
    int enteredRow() const { return enteredRow_; }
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

private:
    void pbTopPaint();
    void showRows(const codec::top10::Table& table, int entered);
    sound::GameSound& sound_;
    QPoint pictureOrigin_;
    int enteredRow_ = 0;
};

extern TfmTable* fmTable;
