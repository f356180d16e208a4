/*
 * Polls the event loop with zero timers until a modal window other than the skipped one is
 * visible, then hands it to a callback. The message box variant is built on that and copies what
 * the box shows before accepting it.
 */
#include "ModalCatcher.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace hexlore::test {

void OnNextModal(std::function<void(QWidget *)> act, QWidget *skip, int tries)
{
    // Reads null once the skipped window is destroyed, so a later window at the same address is
    // not mistaken for it.
    QPointer<QWidget> skipped = skip;
    QTimer::singleShot(0, qApp, [act = std::move(act), skipped, skip, tries]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        const bool stale = skip && modal == skipped.data();
        if ((!modal || stale || !modal->isVisible()) && tries > 0) {
            OnNextModal(std::move(act), skip ? skipped.data() : nullptr, tries - 1);
            return;
        }
        if (modal && !stale)
            act(modal);
    });
}

void AcceptNextMessage(SeenMessage *seen, std::function<void()> also)
{
    OnNextModal([seen, also = std::move(also)](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            // Not what the test waited for: close it so the test fails, not hangs.
            modal->close();
            return;
        }
        seen->seen = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttons = int(box->standardButtons());
        if (also)
            also();
        box->accept();
    });
}

} // namespace hexlore::test
