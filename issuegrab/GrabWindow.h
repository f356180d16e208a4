#pragma once

#include "Failure.h"
#include "GrabView.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace hexlore::issuegrab {

// The program's one small window. It shows what the run is doing and how it
// ended, and offers what the reader can do next; it knows nothing of the
// network. Controls carry object and accessible names, so tests and screen
// readers find them.
class GrabWindow : public QDialog, public GrabView
{
    Q_OBJECT

public:
    explicit GrabWindow(QWidget *parent = nullptr);

    void showChecking();
    void showFound(int volume, int number, qint64 bytes) override;
    void showProgress(qint64 received, qint64 total, double bytesPerSecond) override;
    void showInstalled(int volume, int number) override;
    void showLatest(int volume, int number) override;
    void showFailure(const Failure &failure) override;
    // A message under the outcome (the viewer could not be started, say).
    void showNote(const QString &text) override;
    // Brings the window to the front (a second start asked for it).
    void bringToFront();
    // Told of every failure shown (the program's exit status comes from it).
    void setFailureListener(std::function<void(const Failure &)> listener)
    {
        m_failureListener = std::move(listener);
    }
    // Escape and the close box: Cancel while working, Close after.
    void reject() override;

Q_SIGNALS:
    void cancelRequested();
    void readRequested();
    void closeRequested();


private:
    void setStatus(const QString &text);
    void showEnd(bool canRead);

    QLabel *m_lblStatus;
    QProgressBar *m_barProgress;
    QLabel *m_lblProgress;
    QLabel *m_lblNote;
    QPushButton *m_cmdCancel;
    QPushButton *m_cmdRead;
    QPushButton *m_cmdClose;
    std::function<void(const Failure &)> m_failureListener;
    QElapsedTimer m_progressShown;
    bool m_working = true;
};

} // namespace hexlore::issuegrab
