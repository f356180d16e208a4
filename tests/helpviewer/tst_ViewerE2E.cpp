// The real hexlore-help with the real newsletter under an X server (the test
// runs under tests/common/with-x-server.sh), driven as ViewerUnderX says.
// The viewer's request log (the "hexlore.help.requests" category) tells which
// requests it carried out, in order.
#include "TestEnvironment.h"
#include "ViewerUnderX.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <vector>

using namespace viewerx;

namespace {

const QString kNewsletter = QStringLiteral(NEWSLETTER);

QString titleOf(qint32 context)
{
    static const QHash<qint32, QString> titles{
            {1107, QStringLiteral("The New Issue")},
            {1166, QStringLiteral("Subscription Order and Renewal Form")},
            {129, QStringLiteral("Book Order Form")},
            {1200, QStringLiteral("A Message for You")},
    };
    return titles.value(context) + QStringLiteral(" - Hexlore Newsletter");
}

QStringList topic(qint32 context, const QString &file = kNewsletter)
{
    return {QStringLiteral("--owner"), QStringLiteral("4194311"), QStringLiteral("--context"),
            QString::number(context), QStringLiteral("--"), file};
}

// A process whose main thread sleeps, as one that waits for a lock held by
// another does between its tries (Linux: the kernel's wait channel).
bool sleepsBetweenTries(const QProcess &process)
{
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(process.processId()));
    return wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("nanosleep");
}

QString socketFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
            + QStringLiteral("/hexlore-help.socket");
}

} // namespace

class HelpViewerE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void secondStartForwards();
    void killedViewerDoesNotBlock();
    void fourStartedAtOnce();
    void badArguments_data();
    void badArguments();
    void screenshots();

private:
    void screenshot(const QString &window, const QString &name);
};

void HelpViewerE2E::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under xvfb-run");
    QVERIFY(QFile::exists(viewerProgram()));
    QVERIFY(QFile::exists(kNewsletter));
    QVERIFY(viewerWindows().isEmpty());
}

void HelpViewerE2E::cleanup()
{
    // Viewers end with their Viewer objects; wait until their windows are gone.
    QTRY_VERIFY_WITH_TIMEOUT(viewerWindows().isEmpty(), kDeadlineMs);
}

void HelpViewerE2E::secondStartForwards()
{
    Viewer first(topic(1107));
    QTRY_COMPARE_WITH_TIMEOUT(onlyWindowTitle(), titleOf(1107), kDeadlineMs);
    const QString window = viewerWindows().first();

    // Each later start hands over its request, exits 0 and leaves one window.
    const struct {
        QStringList arguments;
        QString title;
    } later[] = {
            {topic(1166), titleOf(1166)},
            // The whole file that is already shown: the reader's place stays.
            {{QStringLiteral("--"), kNewsletter}, titleOf(1166)},
            {topic(4242), QStringLiteral("Topic not found - Hexlore Newsletter")},
            {topic(1200, QStringLiteral("nosuch.bch")),
             QStringLiteral("Cannot find the help file - nosuch.bch")},
            {topic(129), titleOf(129)},
    };
    for (const auto &next : later) {
        Viewer second(next.arguments);
        QVERIFY(second.process().waitForFinished(kDeadlineMs));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.process().exitCode() == 0, qPrintable(second.errors()));
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(window), next.title, kDeadlineMs);
        QCOMPARE(viewerWindows(), QStringList{window});
    }
    QVERIFY(first.running());
    // A relative name was made absolute by the process that was started.
    const QString relative = QStringLiteral("context 1200 of %1")
                                     .arg(QDir::current().absoluteFilePath(QStringLiteral("nosuch.bch")));
    QTRY_VERIFY_WITH_TIMEOUT(first.logLines(QStringLiteral("showing")).contains(relative), kDeadlineMs);
}

void HelpViewerE2E::killedViewerDoesNotBlock()
{
    {
        Viewer killed(topic(1107));
        QTRY_COMPARE_WITH_TIMEOUT(onlyWindowTitle(), titleOf(1107), kDeadlineMs);
        killed.process().kill(); // SIGKILL: no chance to clean up
        QVERIFY(killed.process().waitForFinished(kDeadlineMs));
    }
    QVERIFY2(QFile::exists(socketFile()), "a killed viewer leaves its socket file");

    // A lock file left by a process killed while holding it, as happens when
    // a viewer dies in the short moment of starting to listen.
    const QString lockPath = QFileInfo(socketFile()).absolutePath() + "/hexlore-help.lock";
    {
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), lockPath});
        QVERIFY(holder.waitForReadyRead(kDeadlineMs));
        holder.kill();
        QVERIFY(holder.waitForFinished(kDeadlineMs));
    }
    QVERIFY(QFile::exists(lockPath));

    Viewer next(topic(1166));
    QTRY_COMPARE_WITH_TIMEOUT(onlyWindowTitle(), titleOf(1166), kDeadlineMs);
    QVERIFY2(!next.errors().contains(QStringLiteral("hexlore-help:")), qPrintable(next.errors()));

    // And it serves: the start after it forwards.
    Viewer after(topic(129));
    QVERIFY(after.process().waitForFinished(kDeadlineMs));
    QCOMPARE(after.process().exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(onlyWindowTitle(), titleOf(129), kDeadlineMs);
    QVERIFY(next.running());
}

void HelpViewerE2E::fourStartedAtOnce()
{
    const qint32 contexts[] = {1107, 1166, 129, 1200};
    const QString lockPath = QFileInfo(socketFile()).absolutePath() + "/hexlore-help.lock";
    // Free starts first; which start wins differs from round to round. The
    // moment between looking for a viewer and listening is short, so the
    // last round holds the viewers' lock while they start and lets go once
    // they all wait for it: all four have found no viewer, one takes the
    // lock and listens, and the others must find it when they get the lock.
    for (const bool gated : {false, false, true}) {
        QProcess gate;
        if (gated) {
            gate.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), lockPath});
            QVERIFY(gate.waitForReadyRead(kDeadlineMs));
        }
        std::vector<std::unique_ptr<Viewer>> viewers;
        for (qint32 context : contexts)
            viewers.push_back(std::make_unique<Viewer>(topic(context)));
        if (gated) {
            // Each waits for the lock, trying again after a sleep, until the
            // holder lets go; none can have become the viewer meanwhile.
            for (const auto &viewer : viewers)
                QTRY_VERIFY_WITH_TIMEOUT(sleepsBetweenTries(viewer->process()), kDeadlineMs);
            QVERIFY(viewerWindows().isEmpty());
            gate.closeWriteChannel();
            QVERIFY(gate.waitForFinished(kDeadlineMs));
            QCOMPARE(gate.exitCode(), 0);
        }

        // Exactly one stays: the others handed over their requests and ended well.
        const auto stillRunning = [&] {
            return std::count_if(viewers.begin(), viewers.end(),
                                 [](const auto &v) { return !v->finished(); });
        };
        QTRY_COMPARE_WITH_TIMEOUT(stillRunning(), 1, kDeadlineMs);
        Viewer *server = nullptr;
        for (const auto &viewer : viewers) {
            if (viewer->running()) {
                server = viewer.get();
                continue;
            }
            QCOMPARE(viewer->process().exitStatus(), QProcess::NormalExit);
            QVERIFY2(viewer->process().exitCode() == 0, qPrintable(viewer->errors()));
        }

        // All four requests reached it; its one window shows the last.
        QTRY_COMPARE_WITH_TIMEOUT(server->logLines(QStringLiteral("showing")).size(), 4, kDeadlineMs);
        const QString last = server->logLines(QStringLiteral("showing")).constLast();
        qint32 lastContext = 0;
        for (qint32 context : contexts)
            if (last == QStringLiteral("context %1 of %2").arg(context).arg(kNewsletter))
                lastContext = context;
        QVERIFY2(lastContext != 0, qPrintable(last));
        QTRY_COMPARE_WITH_TIMEOUT(onlyWindowTitle(), titleOf(lastContext), kDeadlineMs);
        QCOMPARE(stillRunning(), 1);

        viewers.clear();
        QTRY_VERIFY_WITH_TIMEOUT(viewerWindows().isEmpty(), kDeadlineMs);
    }
}

void HelpViewerE2E::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    using L = QStringList;
    QTest::newRow("no file") << L{"--context", "1107"} << "no help file";
    QTest::newRow("no arguments") << L{} << "no help file";
    QTest::newRow("context not a number") << L{"--context", "x1107", kNewsletter} << "x1107";
    QTest::newRow("context out of range") << L{"--context", "99999999999", kNewsletter}
                                          << "99999999999";
    QTest::newRow("unknown option") << L{"--bogus", kNewsletter} << "bogus";
}

void HelpViewerE2E::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    // A viewer is running: a bad start must not disturb it either.
    Viewer running(topic(1107));
    QTRY_COMPARE_WITH_TIMEOUT(onlyWindowTitle(), titleOf(1107), kDeadlineMs);

    Viewer bad(arguments);
    QVERIFY(bad.process().waitForFinished(kDeadlineMs));
    QCOMPARE(bad.process().exitStatus(), QProcess::NormalExit);
    QVERIFY(bad.process().exitCode() != 0);
    QVERIFY2(bad.errors().contains(message), qPrintable(bad.errors()));
    QVERIFY2(bad.errors().contains(QStringLiteral("Usage: hexlore-help")), qPrintable(bad.errors()));

    // Nothing reached the viewer: the next good request is the second it sees.
    Viewer good(topic(129));
    QVERIFY(good.process().waitForFinished(kDeadlineMs));
    QTRY_COMPARE_WITH_TIMEOUT(onlyWindowTitle(), titleOf(129), kDeadlineMs);
    QTRY_COMPARE_WITH_TIMEOUT(running.logLines(QStringLiteral("showing")).size(), 2, kDeadlineMs);
    QCOMPARE(running.logLines(QStringLiteral("showing")).constLast(), QStringLiteral("context 129 of %1").arg(kNewsletter));

    // --help is not a mistake.
    Viewer help({QStringLiteral("--help")});
    QVERIFY(help.process().waitForFinished(kDeadlineMs));
    QCOMPARE(help.process().exitCode(), 0);
    QVERIFY(help.process().readAllStandardOutput().contains("--context <N>"));
}

void HelpViewerE2E::screenshots()
{
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    {
        Viewer viewer(topic(1107));
        QTRY_COMPARE_WITH_TIMEOUT(onlyWindowTitle(), titleOf(1107), kDeadlineMs);
        const QString window = viewerWindows().first();
        screenshot(window, QStringLiteral("helpviewer-1107.png"));

        Viewer unknown(topic(4242));
        QVERIFY(unknown.process().waitForFinished(kDeadlineMs));
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(window),
                                  QStringLiteral("Topic not found - Hexlore Newsletter"),
                                  kDeadlineMs);
        screenshot(window, QStringLiteral("helpviewer-unknown-topic.png"));

        Viewer picture(topic(1108));
        QVERIFY(picture.process().waitForFinished(kDeadlineMs));
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(window),
                                  QStringLiteral("Ring Buffers Without Tears - Hexlore Newsletter"),
                                  kDeadlineMs);
        screenshot(window, QStringLiteral("helpviewer-1108.png"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(viewerWindows().isEmpty(), kDeadlineMs);

    // The same at 200 %.
    Viewer large(topic(1107), {QStringLiteral("QT_SCALE_FACTOR=2")});
    QTRY_COMPARE_WITH_TIMEOUT(onlyWindowTitle(), titleOf(1107), kDeadlineMs);
    screenshot(viewerWindows().first(), QStringLiteral("helpviewer-1107-200.png"));
}

void HelpViewerE2E::screenshot(const QString &window, const QString &name)
{
    // Let the window finish painting the page it just switched to.
    QTest::qWait(500);
    const QString path = QStringLiteral(SCREENSHOT_DIR "/") + name;
    QString error;
    QVERIFY2(saveWindow(window, path, &error), qPrintable(error));
    QImage shot(path);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.width() >= 400 && shot.height() >= 300);
}

int main(int argc, char **argv)
{
    // Helper mode: take the viewers' lock and keep it until standard input
    // closes (or the process is killed).
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0) {
        QCoreApplication app(argc, argv);
        QLockFile lock(QString::fromLocal8Bit(argv[2]));
        if (!lock.tryLock(kDeadlineMs))
            return 1;
        fputs("locked\n", stdout);
        fflush(stdout);
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly))
            in.readAll();
        return 0;
    }
    hexlore::test::isolateUserDirs();
    QCoreApplication app(argc, argv);
    HelpViewerE2E tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_ViewerE2E.moc"
