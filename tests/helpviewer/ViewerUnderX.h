#pragma once

// The real hexlore-help under an X server, as its end-to-end tests start and
// drive it. Windows are found and read with xdotool and keys are real key
// presses, the same way a person would look at the screen and type; the
// clipboard is read by another program, as a paste would. Every wait that
// uses these polls with a deadline.

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace viewerx {

// Generous: sanitizer builds start slowly, and CI machines are busy.
constexpr int kDeadlineMs = 60000;

// The hexlore-help under test.
QString viewerProgram();

// Runs a program to its end; its standard output, trimmed.
QString run(const QString &program, const QStringList &arguments);

// Visible top-level windows of the viewer program, by WM_CLASS.
QStringList viewerWindows();
// The one viewer window, or empty when there is none or more than one.
QString viewerWindow();
QString windowTitle(const QString &window);
// The one viewer window's title, or a note saying how many there are.
QString onlyWindowTitle();

// Key presses (xdotool names, such as "ctrl+shift+f") into the one viewer
// window, which gets the keyboard focus first.
void keys(const QStringList &names);
// Text typed as key presses into the window that has the focus.
void type(const QString &text);

// The clipboard's text as another program pastes it; empty when nobody
// holds it.
QString clipboardText();
// Puts text on the clipboard as another program copies it.
bool setClipboardText(const QString &text);

// Saves a picture of the window as the screen shows it; false with the
// reason when that failed.
bool saveWindow(const QString &window, const QString &path, QString *error);
// The window as the screen shows it (a null image when that failed).
QImage windowImage(const QString &window);

// Arguments that show a whole help file.
QStringList wholeFile(const QString &helpFile);

// A hexlore-help process on the X server, with its logs of requests
// ("hexlore.help.requests") and of the Search pane ("hexlore.help.search")
// switched on. Ends with the object.
class Viewer
{
public:
    // extraEnvironment: NAME=value pairs on top of the test's environment.
    explicit Viewer(const QStringList &arguments, const QStringList &extraEnvironment = {});
    ~Viewer();
    Viewer(const Viewer &) = delete;
    Viewer &operator=(const Viewer &) = delete;

    QProcess &process() { return m_process; }
    bool running() const { return m_process.state() == QProcess::Running; }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }

    // Everything it wrote to standard error so far.
    QString errors();
    // Its log lines that hold `what` and a blank, in order: what follows.
    QStringList logLines(const QString &what);

private:
    QProcess m_process;
    QString m_errors;
};

} // namespace viewerx
