// The download half's entry point, in the module libhexlore-issuegrab-net.so.
#include "GrabSettings.h"
#include "GrabView.h"
#include "Grabber.h"
#include "ViewerStart.h"
#include "messages/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace hexlore::issuegrab {

namespace {

class Run : public GrabRun
{
public:
    explicit Run(GrabView *view) : m_view(view)
    {
        QObject::connect(&m_grabber, &Grabber::found, [this](int v, int n, qint64 bytes) {
            m_view->showFound(v, n, bytes);
        });
        QObject::connect(&m_grabber, &Grabber::progress, [this](qint64 r, qint64 t, double rate) {
            m_view->showProgress(r, t, rate);
        });
        QObject::connect(&m_grabber, &Grabber::installed,
                         [this](int v, int n) { m_view->showInstalled(v, n); });
        QObject::connect(&m_grabber, &Grabber::latest,
                         [this](int v, int n) { m_view->showLatest(v, n); });
        QObject::connect(&m_grabber, &Grabber::failed,
                         [this](const Failure &failure) { m_view->showFailure(failure); });
        // The settings store reports a file it cannot write in a box, which
        // only the window's thread may show; the run's thread does not wait
        // for it.
        SetMessageReporter([](MessageIcon icon, const QString &title, const QString &text) {
            const auto show = [icon, title, text] {
                QMessageBox box(icon == MessageIcon::Critical ? QMessageBox::Critical
                                                              : QMessageBox::Warning,
                                title, text, QMessageBox::Ok, QApplication::activeWindow());
                box.exec();
            };
            if (QThread::currentThread() == qApp->thread())
                show();
            else
                QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
        });
    }

    void start() override { m_grabber.start(); }
    void cancel() override { m_grabber.cancel(); }

    bool readNow() override
    {
        QString error;
        if (!StartViewerOnNewIssue(&error)) {
            m_view->showNote(error);
            return false;
        }
        MarkIssueRead();
        return true;
    }

private:
    GrabView *m_view;
    Grabber m_grabber;
};

} // namespace

} // namespace hexlore::issuegrab

extern "C" Q_DECL_EXPORT hexlore::issuegrab::GrabRun *
hexlore_issuegrab_create(hexlore::issuegrab::GrabView *view)
{
    return new hexlore::issuegrab::Run(view);
}
