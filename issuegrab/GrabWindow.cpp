/*
 * Draws the state of a download run in one fixed dialog by changing texts and hiding or showing
 * rows. It opens in the checking state; a found issue brings up the bar, progress calls move it,
 * and an installed, latest or failed outcome goes through showEnd(), which swaps Cancel for Close.
 * The buttons act only by emitting signals, so whoever owns the window decides what they do. The
 * m_working flag records which side of the ending the window is on.
 */
#include "GrabWindow.h"

#include "IssueText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace hexlore::issuegrab {

namespace {

// Returns the widget it was given, so that the constructor's initializer list can create, name and
// store each control in one expression.
template <typename W> W *named(W *widget, const char *objectName, const QString &description)
{
    widget->setObjectName(QLatin1String(objectName));
    // A label's accessible name stays its text, which a screen reader reads
    // out and announces when it changes; the description says what it is.
    widget->setAccessibleDescription(description);
    return widget;
}

} // namespace

GrabWindow::GrabWindow(QWidget *parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_lblStatus(named(new QLabel(this), "lblStatus", tr("Status")))
    , m_barProgress(named(new QProgressBar(this), "barProgress", tr("Download progress")))
    , m_lblProgress(named(new QLabel(this), "lblProgress", tr("Bytes, rate and time left")))
    , m_lblNote(named(new QLabel(this), "lblNote", tr("Note")))
    , m_cmdCancel(named(new QPushButton(tr("Cancel"), this), "cmdCancel",
                             tr("Stops the download; the next start goes on from there")))
    , m_cmdRead(named(new QPushButton(tr("Read It Now"), this), "cmdRead",
                           tr("Opens the new issue's first page")))
    , m_cmdClose(named(new QPushButton(tr("Close"), this), "cmdClose", tr("Ends the program")))
{
    setWindowTitle(tr("Download New Issue"));
    setObjectName(QStringLiteral("frmIssueGrab"));
    // The bar shows no text that could serve as its name, so unlike the labels it is given one.
    m_barProgress->setAccessibleName(tr("Download progress"));

    // Long failure texts wrap within a width that reads well at any scale;
    // the layout, not fixed pixels, sizes the window.
    for (QLabel *label : {m_lblStatus, m_lblProgress, m_lblNote}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // The width follows the font: 52 average characters, whatever the scale. Without a minimum,
    // wrapped labels could make the window very narrow.
    m_lblStatus->setMinimumWidth(fontMetrics().averageCharWidth() * 52);
    m_barProgress->setTextVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {m_cmdRead, m_cmdClose, m_cmdCancel})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblStatus);
    layout->addWidget(m_barProgress);
    layout->addWidget(m_lblProgress);
    layout->addWidget(m_lblNote);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Ties the window to its layout's size hint: it grows and shrinks as rows are shown or hidden,
    // and the reader cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_cmdCancel, &QPushButton::clicked, this, &GrabWindow::cancelRequested);
    connect(m_cmdRead, &QPushButton::clicked, this, &GrabWindow::readRequested);
    connect(m_cmdClose, &QPushButton::clicked, this, &GrabWindow::closeRequested);
    showChecking();
}

void GrabWindow::setStatus(const QString &text)
{
    m_lblStatus->setText(text);
}

void GrabWindow::showChecking()
{
    m_working = true;
    setStatus(CheckingText());
    m_barProgress->hide();
    m_lblProgress->hide();
    m_lblNote->hide();
    m_cmdRead->hide();
    m_cmdClose->hide();
    m_cmdCancel->show();
    m_cmdCancel->setDefault(true);
    m_cmdCancel->setFocus();
}

void GrabWindow::showFound(int volume, int number, qint64 bytes)
{
    setStatus(IssueLine(volume, number, bytes));
    // The bar counts in thousandths because it takes int values, while byte counts are 64-bit.
    m_barProgress->setRange(0, 1000);
    m_barProgress->setValue(0);
    m_barProgress->show();
    m_lblProgress->setText(ProgressText(0, bytes, 0));
    m_lblProgress->show();
}

// Calls less than 200 ms after the last one drawn are dropped, except one with received at total,
// so the final state is not lost. The first call passes because the timer has not been started
// yet.
void GrabWindow::showProgress(qint64 received, qint64 total, double bytesPerSecond)
{
    // A fast download brings thousands of pieces a second; a few updates a
    // second read better and cost the download nothing.
    if (m_progressShown.isValid() && m_progressShown.elapsed() < 200 && received < total)
        return;
    m_progressShown.start();
    // Multiplied before dividing, since the plain quotient would stay 0 until the end: 3,000,000
    // of 12,000,000 bytes gives 250. A total of 0 skips the division.
    if (total > 0)
        m_barProgress->setValue(int(received * 1000 / total));
    m_lblProgress->setText(ProgressText(received, total, bytesPerSecond));
}

// Shared last step of the three outcomes. Clearing m_working makes Escape and the close box ask to
// close instead of to cancel; Enter and the focus go to Read It Now if there is an issue to read,
// otherwise to Close.
void GrabWindow::showEnd(bool canRead)
{
    m_working = false;
    m_barProgress->hide();
    m_lblProgress->hide();
    m_cmdCancel->hide();
    m_cmdClose->show();
    m_cmdRead->setVisible(canRead);
    QPushButton *first = canRead ? m_cmdRead : m_cmdClose;
    first->setDefault(true);
    first->setFocus();
}

void GrabWindow::showInstalled(int volume, int number)
{
    setStatus(ReadyText(volume, number));
    showEnd(true);
}

void GrabWindow::showLatest(int volume, int number)
{
    setStatus(LatestText(volume, number));
    showEnd(false);
}

void GrabWindow::showFailure(const Failure &failure)
{
    // Told before Close appears, so the listener knows of the failure by the time the reader can
    // end the program.
    if (m_failureListener)
        m_failureListener(failure);
    setStatus(failure.text);
    showEnd(false);
}

void GrabWindow::showNote(const QString &text)
{
    // Leaves the status and the buttons as they are; a later note replaces this one.
    m_lblNote->setText(text);
    m_lblNote->show();
}

void GrabWindow::bringToFront()
{
    // show() alone would leave a minimized window minimized.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// The base class's reject() is not called because it would hide the dialog. As the window is still
// visible afterwards, QDialog ignores the close event.
void GrabWindow::reject()
{
    // The window stays until the program ends on the reader's answer.
    if (m_working)
        Q_EMIT cancelRequested();
    else
        Q_EMIT closeRequested();
}

} // namespace hexlore::issuegrab
