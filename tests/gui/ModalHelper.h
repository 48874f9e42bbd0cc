#pragma once

// Answers the program's modal windows, message boxes and file dialogs in tests,
// without sleeps: each answer runs from inside the window's own event loop.

#include "platform/FileDialog.h"
#include "platform/Form.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <deque>
#include <functional>

namespace guitest {

class ModalHelper {
public:
    ModalHelper()
    {
        previousModal_ = platform::setModalHook([this](platform::Form* form) {
            shownForms << form->caption();
            if (formAnswers.empty()) {
                form->close();
                return;
            }
            auto answer = std::move(formAnswers.front());
            formAnswers.pop_front();
            answer(form);
        });
        previousBox_ = platform::setMessageBoxHook([this](const platform::MessageBoxInfo& box) -> std::optional<platform::MsgResult> {
            boxes.push_back(box);
            if (boxAnswers.empty())
                return box.buttons == platform::MsgButtons::YesNo ? platform::MsgResult::Yes : platform::MsgResult::Ok;
            const auto answer = boxAnswers.front();
            boxAnswers.pop_front();
            return answer;
        });
    }
    // Puts back the hooks that were there before (the headless driver's, say).
    ~ModalHelper()
    {
        platform::setModalHook(std::move(previousModal_));
        platform::setMessageBoxHook(std::move(previousBox_));
    }

    // Answers to the next modal windows, in order; a window with no answer queued is closed.
    std::deque<std::function<void(platform::Form*)>> formAnswers;
    std::deque<platform::MsgResult> boxAnswers;
    QStringList shownForms;
    QList<platform::MessageBoxInfo> boxes;

private:
    platform::ModalHook previousModal_;
    platform::MessageBoxHook previousBox_;

public:

    // Answers the next Qt file dialog: types the path into its name field and
    // accepts, or rejects it when there is no path.
    static void answerFileDialog(std::optional<QString> path)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, path] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll->stop();
            poll->deleteLater();
            if (!path) {
                dialog->reject();
                return;
            }
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(*path);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        poll->start(10);
    }
};

}  // namespace guitest
