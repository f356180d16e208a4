// Baseline for the mail program's start: the least a Qt program does to read
// the clipboard's text, and end.
//   hexlore-bench-clipboard
// Ends with 0 when it read some text, 1 when the clipboard held none, so the
// benchmark knows the read really happened.
#include <QClipboard>
#include <QGuiApplication>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    return QGuiApplication::clipboard()->text().isEmpty() ? 1 : 0;
}
