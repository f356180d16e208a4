// The Search pane in the real hexlore-help, under an X server, over the small
// generated archive and the sample help files. Keys are real key presses
// (xdotool); the window title tells which topic is shown, and the pane's log
// (the "hexlore.help.search" category) what it found and opened.
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kViewer = QStringLiteral(HELP_VIEWER);
const QString kArchive = QStringLiteral(SEARCH_ARCHIVE "/archive.bch");
const QString kManifest = QStringLiteral(SEARCH_ARCHIVE "/manifest.json");
const QString kSample = QStringLiteral(SAMPLE_HELP_FILE);
const QString kSecond = QStringLiteral(SECOND_HELP_FILE);
constexpr int kDeadlineMs = 60000;

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(kDeadlineMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString viewerWindow()
{
    const QStringList windows =
            run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--classname"),
                                            QStringLiteral("^hexlore-help$")})
                    .split(u'\n', Qt::SkipEmptyParts);
    return windows.size() == 1 ? windows.first() : QString();
}

QString windowTitle()
{
    const QString window = viewerWindow();
    return window.isEmpty() ? QString()
                            : run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
}

// Real key presses into the viewer's window.
void keys(const QStringList &names)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), viewerWindow()});
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + names);
}

void type(const QString &text)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text});
}

QJsonObject planted(const QString &query)
{
    QFile file(kManifest);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray items = QJsonDocument::fromJson(file.readAll())
                                     .object()
                                     .value(QStringLiteral("relevance"))
                                     .toArray();
    for (const QJsonValue &item : items) {
        if (item.toObject().value(QStringLiteral("query")).toString() == query)
            return item.toObject();
    }
    return {};
}

class Viewer
{
public:
    explicit Viewer(const QString &file)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("hexlore.help.search.info=true"));
        m_process.setProcessEnvironment(env);
        m_process.start(kViewer, {QStringLiteral("--"), file});
    }
    ~Viewer()
    {
        m_process.kill();
        m_process.waitForFinished(kDeadlineMs);
    }
    QString log()
    {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    // The pane's log lines that start with `what`, in order.
    QStringList lines(const QString &what)
    {
        QStringList out;
        for (const QString &line : log().split(u'\n')) {
            const qsizetype at = line.indexOf(what + u' ');
            if (at >= 0)
                out.append(line.mid(at + what.size() + 1).trimmed());
        }
        return out;
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
    QString m_log;
};

// Opens the Search pane with its key and types a query into the field.
void search(const QString &text)
{
    keys({QStringLiteral("ctrl+shift+f")});
    keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    type(text);
}

// The viewer's index files, wherever in the private cache folder it keeps them.
QStringList indexFiles()
{
    QStringList out;
    QDirIterator it(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                    {QStringLiteral("*.fts")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(it.next());
    return out;
}

} // namespace

class SearchE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheArticle();
    void findsProgrammersTokens();
    void openingMarksHits();
    void hostileQueries();
    void rebuiltFileIsIndexedAgain();
    void deletedIndexIsRebuilt();
    void searchBeforeTheIndexIsReady();

private:
    void openFirst(Viewer &viewer, const QString &query);
};

void SearchE2E::openFirst(Viewer &viewer, const QString &query)
{
    const QJsonObject item = planted(query);
    QVERIFY2(!item.isEmpty(), qPrintable(query));
    const qsizetype opened = viewer.lines(QStringLiteral("opened")).size();
    search(query);
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.lines(QStringLiteral("results")).isEmpty(), kDeadlineMs);
    keys({QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(viewer.lines(QStringLiteral("opened")).size(), opened + 1, kDeadlineMs);
    QVERIFY(viewer.lines(QStringLiteral("opened")).last().endsWith(item.value(QStringLiteral("page")).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(windowTitle(),
                              item.value(QStringLiteral("title")).toString()
                                      + QStringLiteral(" - Hexlore Archive"),
                              kDeadlineMs);
}

void SearchE2E::findsTheArticle()
{
    Viewer viewer(kArchive);
    QTRY_VERIFY_WITH_TIMEOUT(windowTitle().endsWith(QStringLiteral("Hexlore Archive")), kDeadlineMs);
    openFirst(viewer, QStringLiteral("quillibrant"));
}

void SearchE2E::findsProgrammersTokens()
{
    Viewer viewer(kArchive);
    QTRY_VERIFY_WITH_TIMEOUT(windowTitle().endsWith(QStringLiteral("Hexlore Archive")), kDeadlineMs);
    openFirst(viewer, QStringLiteral("C++17"));
    openFirst(viewer, QStringLiteral("0x1F"));
}

// Pixels of the find bar's mark colour in a screenshot of the viewer.
int markedPixels()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("window.png"));
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), viewerWindow(), path});
    import.waitForFinished(kDeadlineMs);
    const QImage shot(path);
    const QColor mark(0xff, 0xe4, 0x5c);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            count += shot.pixelColor(x, y) == mark;
    }
    return count;
}

void SearchE2E::openingMarksHits()
{
    // An everyday word: the best topic has it many times, on screen around
    // the first (which is the current match, shown as the selection).
    Viewer viewer(kArchive);
    QTRY_VERIFY_WITH_TIMEOUT(windowTitle().endsWith(QStringLiteral("Hexlore Archive")), kDeadlineMs);
    QTest::qWait(500);
    QCOMPARE(markedPixels(), 0);
    const QString before = windowTitle();
    search(QStringLiteral("buffers"));
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.lines(QStringLiteral("results")).isEmpty(), kDeadlineMs);
    keys({QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(viewer.lines(QStringLiteral("opened")).size(), 1, kDeadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(windowTitle() != before, kDeadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(markedPixels() > 100, kDeadlineMs);
}

void SearchE2E::hostileQueries()
{
    Viewer viewer(kArchive);
    QTRY_VERIFY_WITH_TIMEOUT(windowTitle().endsWith(QStringLiteral("Hexlore Archive")), kDeadlineMs);
    const QStringList queries = {
            QStringLiteral("NOT AND OR NEAR( zzqq"), QStringLiteral("{title}: * ^ -zzqq"),
            QStringLiteral("\"zzqq unbalanced"), QStringLiteral("'); DROP TABLE topics; --"),
            QString(600, u'q'), QStringLiteral("\u00e9\u0301\u202e zzqq"),
    };
    for (const QString &query : queries) {
        const qsizetype before = viewer.lines(QStringLiteral("results")).size();
        search(query);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.lines(QStringLiteral("results")).size() > before, kDeadlineMs);
        QVERIFY2(viewer.lines(QStringLiteral("results")).last().startsWith(u'0'), qPrintable(query));
        QVERIFY(viewer.running());
        QVERIFY(!viewer.log().contains(QStringLiteral("QSqlQuery")));
    }
    // Still searching afterwards.
    openFirst(viewer, QStringLiteral("quillibrant"));
}

void SearchE2E::rebuiltFileIsIndexedAgain()
{
    QTemporaryDir folder;
    const QString help = folder.filePath(QStringLiteral("help.hlp"));
    QVERIFY(QFile::copy(kSample, help));
    {
        Viewer viewer(help);
        QTRY_VERIFY_WITH_TIMEOUT(!windowTitle().isEmpty(), kDeadlineMs);
        search(QStringLiteral("edition"));
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.lines(QStringLiteral("results")).isEmpty(), kDeadlineMs);
        QVERIFY(viewer.lines(QStringLiteral("results")).last().startsWith(u'0'));
    }
    QTRY_VERIFY_WITH_TIMEOUT(viewerWindow().isEmpty(), kDeadlineMs);
    QVERIFY(QFile::remove(help));
    QVERIFY(QFile::copy(kSecond, help));
    Viewer viewer(help);
    QTRY_VERIFY_WITH_TIMEOUT(!windowTitle().isEmpty(), kDeadlineMs);
    search(QStringLiteral("edition"));
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.lines(QStringLiteral("results")).isEmpty(), kDeadlineMs);
    QVERIFY2(viewer.lines(QStringLiteral("results")).last().startsWith(QStringLiteral("1 ")),
             qPrintable(viewer.log()));
}

void SearchE2E::deletedIndexIsRebuilt()
{
    {
        Viewer viewer(kArchive);
        QTRY_VERIFY_WITH_TIMEOUT(windowTitle().endsWith(QStringLiteral("Hexlore Archive")), kDeadlineMs);
        openFirst(viewer, QStringLiteral("quillibrant"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(viewerWindow().isEmpty(), kDeadlineMs);
    const QStringList files = indexFiles();
    QCOMPARE(files.size(), 1);
    QVERIFY(QFile::remove(files.first()));

    Viewer viewer(kArchive);
    QTRY_VERIFY_WITH_TIMEOUT(windowTitle().endsWith(QStringLiteral("Hexlore Archive")), kDeadlineMs);
    openFirst(viewer, QStringLiteral("quillibrant"));
    QVERIFY(QFile::exists(files.first()));
}

void SearchE2E::searchBeforeTheIndexIsReady()
{
    // A fresh cache: the index is built when the pane is first shown, and
    // the search is typed and entered at once. Whether the small archive's
    // index is ready before Enter depends on the machine (the pane's own
    // test holds the build back); either way Enter must open the article.
    for (const QString &file : indexFiles())
        QFile::remove(file);
    Viewer viewer(kArchive);
    QTRY_VERIFY_WITH_TIMEOUT(windowTitle().endsWith(QStringLiteral("Hexlore Archive")), kDeadlineMs);
    const QJsonObject item = planted(QStringLiteral("quillibrant"));
    keys({QStringLiteral("ctrl+shift+f")});
    type(QStringLiteral("quillibrant"));
    keys({QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(viewer.lines(QStringLiteral("opened")).size(), 1, kDeadlineMs);
    if (!viewer.log().contains(QStringLiteral("waiting for the index")))
        qInfo("the index was ready before Enter");
    QTRY_COMPARE_WITH_TIMEOUT(windowTitle(),
                              item.value(QStringLiteral("title")).toString()
                                      + QStringLiteral(" - Hexlore Archive"),
                              kDeadlineMs);
    QCOMPARE(indexFiles().size(), 1);
}

int main(int argc, char **argv)
{
    hexlore::test::isolateUserDirs();
    QCoreApplication app(argc, argv);
    SearchE2E tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_SearchE2E.moc"
