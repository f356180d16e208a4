#include "window/ViewerNotices.h"

#include "messages/Messages.h"

#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

ViewerNotices::ViewerNotices(QWidget *window, const QString &title)
    : m_window(window), m_title(title)
{
    hexlore::SetMessageReporter(
            [this](hexlore::MessageIcon icon, const QString &, const QString &text) {
                report(text, icon == hexlore::MessageIcon::Critical);
            });
}

ViewerNotices::~ViewerNotices()
{
    hexlore::SetMessageReporter(nullptr);
}

void ViewerNotices::report(const QString &text, bool critical)
{
    // The same trouble on every save would otherwise repeat itself.
    if (m_shown.contains(text))
        return;
    m_shown.insert(text);
    QTextStream(stderr) << "hexlore-help: " << text << '\n';

    auto *box = new QMessageBox(critical ? QMessageBox::Critical : QMessageBox::Warning,
                                m_title, text, QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("viewerNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (m_closing) {
        box->exec();
        return;
    }
    box->setWindowModality(Qt::NonModal);
    // After the events at hand, when the window is shown: the topic first,
    // then the note beside it.
    QTimer::singleShot(0, box, &QWidget::show);
}
