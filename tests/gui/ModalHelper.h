#pragma once

// Answers the program's modal windows, message boxes and file dialogs in tests,
// without sleeps: each answer runs from inside the window's own event loop.

#include "desktop/FileDialog.h"
#include "desktop/Form.h"
#include "desktop/MessageBox.h"
#include "desktop/Seams.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

namespace guitest {

class ModalHelper {
public:
    ModalHelper() : scope_(answering(this)) {}

    // Answers to the next modal windows, in order; a window with no answer queued is closed.
    std::deque<std::function<void(desktop::Form*)>> formAnswers;
    std::deque<desktop::MsgResult> boxAnswers;
    QStringList shownForms;
    QList<desktop::MessageBoxInfo> boxes;

private:
    // The seams in force (the headless driver's, say) with windows and boxes
    // answered here; the previous ones come back when the helper goes.
    static desktop::Seams answering(ModalHelper* self)
    {
        desktop::Seams seams = desktop::seams();
        seams.modal = [self](desktop::Form* form) {
            auto& shownForms = self->shownForms;
            auto& formAnswers = self->formAnswers;
            shownForms << form->caption();
            if (formAnswers.empty()) {
                form->close();
                return;
            }
            auto answer = std::move(formAnswers.front());
            formAnswers.pop_front();
            answer(form);
        };
        seams.messageBox = [self](const desktop::MessageBoxInfo& box) -> std::optional<desktop::MsgResult> {
            auto& boxes = self->boxes;
            auto& boxAnswers = self->boxAnswers;
            boxes.push_back(box);
            if (boxAnswers.empty())
                return box.buttons == desktop::MsgButtons::YesNo ? desktop::MsgResult::Yes : desktop::MsgResult::Ok;
            const auto answer = boxAnswers.front();
            boxAnswers.pop_front();
            return answer;
        };
        return seams;
    }
    desktop::ScopedSeams scope_;

public:
    // Answers the next Qt file dialog: types the path and accepts, or
    // rejects it when there is no path. Gives up (and the test fails on the
    // dialog that never closes) if none opens within 30 seconds.
    static void answerFileDialog(std::optional<QString> path)
    {
        auto* poll = new QTimer;
        auto deadline = std::make_shared<QDeadlineTimer>(30000);
        QObject::connect(poll, &QTimer::timeout, [poll, path, deadline] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (deadline->hasExpired()) {
                    qWarning("answerFileDialog: no file dialog opened");
                    poll->stop();
                    poll->deleteLater();
                }
                return;
            }
            poll->stop();
            poll->deleteLater();
            if (!path) {
                dialog->reject();
                return;
            }
            // Typed into the name field, as a player would: QFileDialog's own
            // selectFile() does not accept a name without its suffix, which the
            // dialog completes, as typing does.
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(*path);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        poll->start(10);
    }
};

}  // namespace guitest
