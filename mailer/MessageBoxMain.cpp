#include "MessageBoxMain.h"

#include "png/HexloreIcon.h"

#include <QApplication>
#include <QMessageBox>

int hexlore_mail_show_message(const char *argv0, const char *title, const char *text)
{
    // QApplication keeps references to both for its whole life.
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(argv0), nullptr};
    // Never deleted: Qt 6.4's Wayland display, torn down, can wait for ever
    // for its event thread. The program ends right after the message and
    // owns nothing (no clipboard, no settings) that a teardown would hand on.
    auto *app = new QApplication(argc, argv);
    Q_UNUSED(app);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("minimal")))
        return 1;

    // Hexlore's own entry and icon: the mail program has no window but this.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brindlecote.Hexlore"));
    QApplication::setWindowIcon(hexlore::HexloreIcon());
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(title), QString::fromUtf8(text),
                    QMessageBox::Ok);
    // The address in the text is there to be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
    return 0;
}
