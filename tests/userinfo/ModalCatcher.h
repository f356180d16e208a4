#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace hexlore::test {

// Acts on the next modal window once its own event loop runs: the code under
// test blocks in exec() meanwhile, so the action is queued before the call.
// Zero timers are re-queued until a modal window other than `skip` is up, at
// most `tries` times, so a missing window fails the test instead of hanging.
void OnNextModal(std::function<void(QWidget *modal)> act, QWidget *skip = nullptr,
                 int tries = 2000);

// What a message box showed, recorded before it is accepted.
struct SeenMessage {
    bool seen = false;
    QString title;
    QString text;
    int icon = 0;    // QMessageBox::Icon
    int buttons = 0; // QMessageBox::StandardButtons
};

// Records and accepts the next message box; `also` runs while it is still open.
void AcceptNextMessage(SeenMessage *seen, std::function<void()> also = {});

} // namespace hexlore::test
