// Baseline for the viewer's start: a bare QTextBrowser showing one page from
// a file, with its style sheet and pictures beside it.
//   hexlore-bench-browser PAGE.html
#include "firstpaint/FirstPaintProbe.h"

#include <QApplication>
#include <QTextBrowser>
#include <QUrl>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    // The same probe the measured programs use.
    hexlore::InstallFirstPaintProbe();

    QTextBrowser browser;
    // The viewer window's size; its text pane is a part of it.
    browser.resize(960, 680);
    browser.setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    browser.show();
    return app.exec();
}
