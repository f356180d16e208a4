// Measures the viewer's full-text search on a help file, in-process:
//
//   hexlore-bench-search [--engine own|qthelp] HELP_FILE MANIFEST.json
//
// Prints one JSON object: index build time and the longest stall of the
// event loop meanwhile (a 2 ms timer probe), query times over the manifest's
// fixed timing set, the rank of the expected topic for each relevance query,
// and peak RSS. MANIFEST comes from make_archive.py; with "-" only the build
// and memory are measured, with a few everyday queries (the sample
// newsletter has no manifest).
//
// --engine qthelp measures QtHelp's own QHelpSearchEngine the same way, for
// the choice between the two.
#include "document/HelpDocument.h"
#include "search/SearchIndex.h"
#include "page/HelpBrowser.h"
#include "panes/FindBar.h"
#include "panes/SearchPane.h"
#include "search/SearchPlaces.h"
#include "search/SearchQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHelpEngine>
#include <QHelpSearchEngine>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <functional>

namespace {

// The longest gap between ticks of a fast timer while `work` runs the loop.
struct StallProbe
{
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;

    StallProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        timer.start();
    }
    double longestMs() const { return longest / 1e6; }
};

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype i = std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size()));
    return values[i];
}

double cpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

long peakRssKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// One search engine behind the same three calls.
struct Engine
{
    std::function<void()> startBuild;
    std::function<bool()> built;
    std::function<QList<QUrl>(const QString &)> search;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString engineName = QStringLiteral("own");
    if (args.size() >= 2 && args[0] == u"--engine") {
        engineName = args[1];
        args = args.mid(2);
    }
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: hexlore-bench-search [--engine own|qthelp] HELP_FILE "
                               "MANIFEST.json|-\n";
        return 2;
    }
    QJsonObject manifest;
    if (args[1] != u"-") {
        QFile file(args[1]);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        manifest = QJsonDocument::fromJson(file.readAll()).object();
    }

    QTemporaryDir cache;
    HelpDocument document(cache.path() + QStringLiteral("/collection.qhc"));
    QString reason;
    if (!document.open(args[0], &reason)) {
        QTextStream(stderr) << reason << '\n';
        return 2;
    }
    waitFor([&] { return document.hasContents(); }, 30000);

    Engine engine;
    SearchIndex index(&document);
    // QtHelp's engine over a collection of its own with the same file.
    QHelpEngine qtHelp(cache.path() + QStringLiteral("/qthelp.qhc"));
    qtHelp.setReadOnly(false);
    qtHelp.setupData();
    qtHelp.registerDocumentation(document.fileName());
    qtHelp.setupData();
    QHelpSearchEngine *qtSearch = qtHelp.searchEngine();
    bool qtIndexed = false;
    if (engineName == u"qthelp") {
        QObject::connect(qtSearch, &QHelpSearchEngine::indexingFinished, [&] { qtIndexed = true; });
        engine.startBuild = [&] { qtSearch->reindexDocumentation(); };
        engine.built = [&] { return qtIndexed; };
        engine.search = [&](const QString &text) {
            bool done = false;
            auto connection = QObject::connect(qtSearch, &QHelpSearchEngine::searchingFinished,
                                               [&] { done = true; });
            qtSearch->search(text);
            waitFor([&] { return done; }, 10000);
            QObject::disconnect(connection);
            QList<QUrl> urls;
            for (const QHelpSearchResult &result : qtSearch->searchResults(0, 10))
                urls.append(result.url());
            return urls;
        };
    } else {
        engine.startBuild = [&] { index.update(); };
        engine.built = [&] { return index.isReady(); };
        engine.search = [&](const QString &text) {
            QList<QUrl> urls;
            for (const SearchIndex::Result &result :
                 index.search(SearchQuery::parse(text), 50))
                urls.append(result.url);
            return urls;
        };
    }

    QJsonObject out;
    out[QStringLiteral("engine")] = engineName;
    out[QStringLiteral("peak_rss_open_kib")] = qint64(peakRssKib());
    {
        StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        const double cpu = cpuMs(RUSAGE_SELF);
        const double guiCpu = threadCpuMs();
        engine.startBuild();
        if (!waitFor(engine.built, 120000)) {
            QTextStream(stderr) << "index not built\n";
            return 1;
        }
        out[QStringLiteral("build_ms")] = clock.nsecsElapsed() / 1e6;
        // CPU time of all threads: what the build costs on an idle machine.
        // (less this thread's, which only runs the probe).
        out[QStringLiteral("build_cpu_ms")] = cpuMs(RUSAGE_SELF) - cpu - (threadCpuMs() - guiCpu);
        out[QStringLiteral("build_max_stall_ms")] = probe.longestMs();
    }
    {
        // The same probe over an idle loop for as long: what the machine
        // alone costs the probe (a busy machine stalls any process).
        StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        const qint64 span = qint64(out[QStringLiteral("build_ms")].toDouble());
        waitFor([&] { return clock.elapsed() >= span; }, int(span) + 1000);
        out[QStringLiteral("idle_max_stall_ms")] = probe.longestMs();
    }
    out[QStringLiteral("peak_rss_built_kib")] = qint64(peakRssKib());
    if (engineName == u"own") {
        // The next start: the stored index is opened on the window's thread.
        const double cpu = threadCpuMs();
        SearchIndex again(&document);
        again.update();
        out[QStringLiteral("reopen_cpu_ms")] = threadCpuMs() - cpu;
        out[QStringLiteral("reopen_ready")] = again.isReady();
    }
    if (engineName == u"own")
        out[QStringLiteral("index_bytes")] = QFileInfo(index.indexFile()).size();

    // Query time as the pane spends it: the search plus the places of the
    // results shown.
    SearchPlaces places;
    places.build(document.contentModel());
    QList<double> times;
    QList<double> cpuTimes;
    QList<std::pair<double, QString>> slowest;
    // Without a manifest (the sample newsletter), a few everyday words, so
    // that both files' memory figures include searching and showing results.
    const QJsonArray timing = manifest.isEmpty()
            ? QJsonArray{QStringLiteral("ring"), QStringLiteral("buffer"), QStringLiteral("the"),
                         QStringLiteral("issue"), QStringLiteral("form"), QStringLiteral("hex*")}
            : manifest.value(QStringLiteral("timing")).toArray();
    for (int round = 0; round < 3; ++round) {
        for (const QJsonValue &query : timing) {
            QElapsedTimer clock;
            clock.start();
            const double cpu = threadCpuMs();
            const QList<QUrl> urls = engine.search(query.toString());
            for (const QUrl &url : urls)
                (void)places.placeOf(url);
            if (round > 0) { // the first round warms the caches
                times.append(clock.nsecsElapsed() / 1e6);
                cpuTimes.append(threadCpuMs() - cpu);
                slowest.append({cpuTimes.back(), query.toString()});
            }
        }
    }
    // The same through the Search pane, as the reader sees it: from Enter in
    // the field to the result list laid out and painted.
    QList<double> paneTimes;
    QList<double> paneCpu;
    if (engineName == u"own") {
        SearchPane pane(&document);
        pane.resize(320, 680);
        pane.show();
        auto *field = pane.findChild<QLineEdit *>(QStringLiteral("searchField"));
        for (int round = 0; round < 2; ++round) {
            for (const QJsonValue &query : timing) {
                QElapsedTimer clock;
                clock.start();
                const double cpu = threadCpuMs();
                field->setText(query.toString());
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(field, &enter);
                (void)pane.grab();
                if (round > 0) {
                    paneTimes.append(clock.nsecsElapsed() / 1e6);
                    paneCpu.append(threadCpuMs() - cpu);
                }
            }
        }
    }
    // The viewer's own figure, from Return in the field to the best topic
    // shown: the Search pane beside the page and its find bar, wired as the
    // window wires them (the page checked, shown, the hits marked), and the
    // whole painted.
    QList<double> shownTimes;
    QList<double> shownCpu;
    if (engineName == u"own") {
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *pane = new SearchPane(&document);
        auto *page = new HelpBrowser(&document);
        auto *findBar = new FindBar(page);
        auto *right = new QVBoxLayout;
        right->addWidget(page, 1);
        right->addWidget(findBar);
        layout->addWidget(pane);
        layout->addLayout(right, 1);
        QObject::connect(pane, &SearchPane::resultOpened, &window,
                         [&](const QUrl &url, const QStringList &terms) {
                             if (document.data(url.adjusted(QUrl::RemoveFragment)).isEmpty())
                                 return;
                             page->showPage(url);
                             findBar->markTerms(terms);
                         });
        window.resize(1100, 700);
        window.show();
        waitFor([&] { return pane->index()->isReady(); }, 60000);
        auto *field = pane->findChild<QLineEdit *>(QStringLiteral("searchField"));
        for (int round = 0; round < 2; ++round) {
            for (const QJsonValue &query : timing) {
                // From another topic each time, as a reader searching on.
                page->showPage(document.defaultTopicUrl());
                (void)window.grab();
                QElapsedTimer clock;
                clock.start();
                const double cpu = threadCpuMs();
                field->setText(query.toString());
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(field, &enter);
                (void)window.grab();
                if (round > 0) {
                    shownTimes.append(clock.nsecsElapsed() / 1e6);
                    shownCpu.append(threadCpuMs() - cpu);
                }
            }
        }
    }
    out[QStringLiteral("shown_p50_ms")] = percentile(shownTimes, 0.5);
    out[QStringLiteral("shown_p95_ms")] = percentile(shownTimes, 0.95);
    out[QStringLiteral("shown_cpu_p95_ms")] = percentile(shownCpu, 0.95);
    out[QStringLiteral("pane_p95_ms")] = percentile(paneTimes, 0.95);
    out[QStringLiteral("pane_cpu_p95_ms")] = percentile(paneCpu, 0.95);
    out[QStringLiteral("queries")] = int(timing.size());
    out[QStringLiteral("query_p50_ms")] = percentile(times, 0.5);
    out[QStringLiteral("query_p95_ms")] = percentile(times, 0.95);
    out[QStringLiteral("query_max_ms")] = percentile(times, 1.0);
    out[QStringLiteral("query_cpu_p95_ms")] = percentile(cpuTimes, 0.95);
    std::sort(slowest.begin(), slowest.end(), std::greater<>());
    QJsonArray slow;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, slowest.size()); ++i)
        slow.append(QStringLiteral("%1 ms %2").arg(slowest[i].first, 0, 'f', 1).arg(slowest[i].second));
    out[QStringLiteral("query_slowest_cpu")] = slow;

    int first = 0, top3 = 0, scored = 0;
    QJsonArray misses;
    QJsonObject byKind; // kind → [first, queries]
    for (const QJsonValue &value : manifest.value(QStringLiteral("relevance")).toArray()) {
        const QJsonObject item = value.toObject();
        const QString page = item.value(QStringLiteral("page")).toString();
        const QList<QUrl> urls = engine.search(item.value(QStringLiteral("query")).toString());
        qsizetype rank = -1;
        for (qsizetype i = 0; i < urls.size(); ++i) {
            if (urls[i].path().endsWith(u'/' + page)) {
                rank = i;
                break;
            }
        }
        ++scored;
        first += rank == 0;
        const QString kind = item.value(QStringLiteral("kind")).toString();
        const QJsonArray counts = byKind.value(kind).toArray();
        byKind[kind] = QJsonArray{counts.at(0).toInt() + (rank == 0), counts.at(1).toInt() + 1};
        top3 += rank >= 0 && rank < 3;
        if (rank != 0) {
            misses.append(QJsonObject{{QStringLiteral("query"), item.value(QStringLiteral("query"))},
                                      {QStringLiteral("rank"), int(rank)}});
        }
    }
    out[QStringLiteral("relevance_queries")] = scored;
    out[QStringLiteral("relevance_first")] = first;
    out[QStringLiteral("relevance_top3")] = top3;
    out[QStringLiteral("relevance_misses")] = misses;
    out[QStringLiteral("relevance_by_kind")] = byKind;
    out[QStringLiteral("peak_rss_kib")] = qint64(peakRssKib());
    QTextStream(stdout) << QJsonDocument(out).toJson(QJsonDocument::Compact) << '\n';
    return 0;
}
