/*
 * Drives the real viewer from outside through short runs of xdotool, xclip and import, each waited
 * for up to the shared deadline. Viewer starts the process, gathers its standard error and kills
 * it at the end. The window functions know nothing of that object: they search the whole display
 * by class name, so those that need one window work only while exactly one viewer is visible.
 */
#include "ViewerUnderX.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace viewerx {

QString viewerProgram()
{
    return QStringLiteral(HELP_VIEWER);
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The result is not checked: a program that fails to start gives empty text, and one that
    // overruns gives what it wrote so far and is killed with the object.
    process.waitForFinished(kDeadlineMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList viewerWindows()
{
    const QString out = run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--classname"), QStringLiteral("^hexlore-help$")});
    // Without SkipEmptyParts, empty output would split into one empty string and count as a
    // window.
    return out.split(u'\n', Qt::SkipEmptyParts);
}

QString viewerWindow()
{
    const QStringList windows = viewerWindows();
    return windows.size() == 1 ? windows.first() : QString();
}

QString windowTitle(const QString &window)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
}

QString onlyWindowTitle()
{
    const QStringList windows = viewerWindows();
    // The note takes the title's place, so a failed comparison shows the count, such as "<0 viewer
    // windows>".
    if (windows.size() != 1)
        return QStringLiteral("<%1 viewer windows>").arg(windows.size());
    return windowTitle(windows.first());
}

void keys(const QStringList &names)
{
    // --sync waits until the window has the focus; the key presses sent next go to whichever
    // window holds it.
    run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), viewerWindow()});
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + names);
}

void type(const QString &text)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text});
}

QString clipboardText()
{
    // Not trimmed: blanks at either end are part of what was copied.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    xclip.waitForFinished(kDeadlineMs);
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

bool setClipboardText(const QString &text)
{
    // xclip holds the clipboard in the background until another program
    // takes it, and has taken it by the time this one ends.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard")});
    xclip.write(text.toUtf8());
    // xclip reads to the end of its input before it offers the text, so the channel must be closed
    // after the write.
    xclip.closeWriteChannel();
    return xclip.waitForFinished(kDeadlineMs) && xclip.exitStatus() == QProcess::NormalExit
            && xclip.exitCode() == 0;
}

bool saveWindow(const QString &window, const QString &path, QString *error)
{
    // An earlier picture under this path must not pass for the new one if import fails.
    QFile::remove(path);
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), window, path});
    if (!import.waitForFinished(kDeadlineMs)) {
        *error = QStringLiteral("import did not finish");
        return false;
    }
    *error = QString::fromLocal8Bit(import.readAllStandardError());
    // The error text may hold warnings even after a success, so only the return value tells the
    // outcome.
    return import.exitStatus() == QProcess::NormalExit && import.exitCode() == 0;
}

QImage windowImage(const QString &window)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("window.png"));
    QString error;
    // QImage loads the file here, before the temporary folder is deleted on return.
    return saveWindow(window, path, &error) ? QImage(path) : QImage();
}

QStringList wholeFile(const QString &helpFile)
{
    // The "--" ends the options, so a file name that starts with a dash is still taken as a file.
    return {QStringLiteral("--"), helpFile};
}

Viewer::Viewer(const QStringList &arguments, const QStringList &extraEnvironment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("hexlore.help.requests.info=true;hexlore.help.search.info=true"));
    // Inserted last, so a pair can override the settings above. Only the first "=" splits: "A=b=c"
    // sets A to "b=c".
    for (const QString &pair : extraEnvironment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    m_process.setProcessEnvironment(env);
    m_process.start(viewerProgram(), arguments);
}

Viewer::~Viewer()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Waiting after the kill makes sure the process is gone before the next test looks for
        // windows.
        m_process.kill();
        m_process.waitForFinished(kDeadlineMs);
    }
}

QString Viewer::errors()
{
    // All it wrote until now, even while the test ran no event loop.
    if (m_process.state() == QProcess::Running) {
        // waitForReadyRead watches only the current read channel, so standard error is selected
        // for the loop and the caller's channel restored afterwards. A timeout of 0 takes what is
        // there without waiting for more.
        const QProcess::ProcessChannel channel = m_process.readChannel();
        m_process.setReadChannel(QProcess::StandardError);
        while (m_process.waitForReadyRead(0)) {
        }
        m_process.setReadChannel(channel);
    }
    // Reading empties the process's buffer, so the text is kept in m_errors and repeated calls
    // return all of it.
    m_errors += QString::fromUtf8(m_process.readAllStandardError());
    return m_errors;
}

QStringList Viewer::logLines(const QString &what)
{
    QStringList out;
    for (const QString &line : errors().split(u'\n')) {
        // For what = "index", the line "x: index 42 pages" matches at 3, and the text from 3 + 5 +
        // 1 = 9 on is "42 pages".
        const qsizetype at = line.indexOf(what + u' ');
        if (at >= 0)
            out.append(line.mid(at + what.size() + 1).trimmed());
    }
    return out;
}

} // namespace viewerx
