// Baseline for the launcher's start: the least a Qt Widgets program does to
// show one fixed-size window of the launcher's size and kind.
//   hexlore-bench-window [--text]
// --text also shows one line of text, the launcher's baseline: a window
// without text never starts the font system, which any window with captions
// must, so the text-free window is shown for information only.
#include "firstpaint/FirstPaintProbe.h"

#include <QApplication>
#include <QLabel>
#include <cstring>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The same probe the measured programs use.
    hexlore::InstallFirstPaintProbe();

    // The launcher's window flags and client size (8220 x 3885 twips at 96 dpi).
    QWidget window(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                    | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                    | Qt::MSWindowsFixedSizeDialogHint);
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.setFixedSize(548, 259);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        (new QLabel(QStringLiteral("Done"), &window))->move(52, 230);
    window.show();
    return app.exec();
}
