#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace hexlore {

// The newsletter web page, handed to the desktop's browser.
inline constexpr char kNewsletterHost[] = "www.brindlecote.example";
QString NewsletterPageUrl();

// What "Start Hexlore" asks the help viewer for, from the two stored settings.
struct NewsletterChoice {
    enum class Show { Message, NewIssue, WholeFile } show;
    qint32 context; // for Message and NewIssue
};
NewsletterChoice ChooseNewsletterPage(const QString &newMessage, const QString &readNewIssue);

// Click handlers of the two button arrays; window is the main window.
void cmdNews_Click(QWidget &window, qint16 Index);
void cmdEMail_Click(QWidget &window, qint16 Index);

} // namespace hexlore
