// Shows one topic of a help file in the viewer's browser and prints it, or
// opens its print preview, through TopicPrinter, as the viewer's File menu
// does. Run by test_topic_print.py under an X server, which answers the
// dialogs with real key presses.
//
//   helpviewer_print_driver print|preview HELPFILE CONTEXT
//
// Writes "returned" once TopicPrinter is done; the window then stays open,
// still usable, until Ctrl+Q.
#include "page/HelpBrowser.h"
#include "document/HelpDocument.h"
#include "printing/TopicPrinter.h"

#include <QApplication>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4 || (arguments[1] != u"print" && arguments[1] != u"preview")) {
        QTextStream(stderr) << "usage: helpviewer_print_driver print|preview HELPFILE CONTEXT\n";
        return 2;
    }
    HelpDocument document(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                          QStringLiteral("/collection.qhc"));
    QString reason;
    if (!document.open(arguments[2], &reason)) {
        QTextStream(stderr) << reason << '\n';
        return 1;
    }
    const QUrl topic = document.topicUrl(arguments[3].toInt());
    if (topic.isEmpty()) {
        QTextStream(stderr) << "no topic " << arguments[3] << '\n';
        return 1;
    }
    HelpBrowser browser(&document);
    browser.setWindowTitle(QStringLiteral("Topic print driver"));
    browser.resize(700, 500);
    browser.showPage(topic);
    new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), &browser, &QApplication::quit);
    browser.show();

    const bool preview = arguments[1] == u"preview";
    QTimer::singleShot(0, &browser, [&browser, preview] {
        if (preview)
            TopicPrinter::preview(&browser, browser.document(), browser.documentTitle());
        else
            TopicPrinter::print(&browser, browser.document(), browser.documentTitle());
        QTextStream(stdout) << "returned" << Qt::endl;
    });
    return app.exec();
}
