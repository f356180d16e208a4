#include "search/SearchRanking.h"

#include "search/SearchPostings.h"

#include <algorithm>
#include <cmath>

using SearchProximity::Closeness;
using SearchProximity::Span;

namespace {

// BM25's usual constants, and the weight of a title's word against a
// body's: the title says what the topic is about.
constexpr double kK1 = 1.2;
constexpr double kB = 0.75;
constexpr double kTitleWeight = 4.0;

// What one word of a term asks of a word of the text. A term is one word;
// a quoted phrase is several, which stand word after word in the text just
// as they stand in the folded, blank-collapsed text: the first ends a word,
// the middle ones are words, the last starts one.
struct WordTest
{
    enum Kind { Holds, EndsWith, Is, StartsWith } kind;
    SearchQuery::Term term; // Holds: found as SearchQuery::find finds it
    QString text;

    bool operator()(QStringView word) const
    {
        switch (kind) {
        case Holds:
            return SearchQuery::find(word, term) >= 0;
        case EndsWith:
            return word.endsWith(text);
        case Is:
            return word == text;
        case StartsWith:
            return word.startsWith(text);
        }
        return false;
    }
};

QList<WordTest> testsFor(const SearchQuery::Term &term)
{
    const QStringList words = term.text.split(u' ', Qt::SkipEmptyParts);
    if (words.size() <= 1)
        return {{WordTest::Holds, term, {}}};
    QList<WordTest> tests;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const WordTest::Kind kind = i == 0 ? WordTest::EndsWith
                : i + 1 == words.size()    ? WordTest::StartsWith
                                           : WordTest::Is;
        tests.append({kind, {}, words[i]});
    }
    return tests;
}

// The places in the bodies of the words that pass a test, topic by topic:
// topic i's places, in order, are places[offsets[i]] up to places[offsets[i + 1]].
struct BodyPlaces
{
    QList<int> offsets;
    QList<int> places;

    const int *begin(qsizetype topic) const { return places.constData() + offsets[topic]; }
    const int *end(qsizetype topic) const { return places.constData() + offsets[topic + 1]; }
    bool holds(qsizetype topic, int place) const
    {
        return std::binary_search(begin(topic), end(topic), place);
    }
};

BodyPlaces collect(const WordTest &test, const QStringList &words, qsizetype topics,
                   const SearchRanking::ReadList &readList, bool *failed)
{
    QList<QByteArray> read;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!test(words[i]))
            continue;
        read.append(readList(int(i)));
        if (read.back().isEmpty())
            *failed = true;
        bytes += read.back().size();
    }
    const qsizetype lists = read.size();
    QList<std::pair<int, int>> found; // topic, place
    found.reserve(bytes); // a place takes a byte at least
    for (const QByteArray &list : std::as_const(read)) {
        SearchPostings::forEach(list, [&](quint32 page, quint32 place) {
            if (page >= 1 && page <= quint32(topics))
                found.append({int(page - 1), int(place)});
        });
    }
    // Grouped by topic, keeping each list's order within a topic.
    BodyPlaces out;
    out.offsets.fill(0, topics + 1);
    for (const auto &[topic, place] : std::as_const(found))
        ++out.offsets[topic + 1];
    for (qsizetype i = 0; i < topics; ++i)
        out.offsets[i + 1] += out.offsets[i];
    out.places.resize(found.size());
    QList<int> next(out.offsets.begin(), out.offsets.end() - 1);
    for (const auto &[topic, place] : std::as_const(found))
        out.places[next[topic]++] = place;
    if (lists > 1) {
        for (qsizetype i = 0; i < topics; ++i)
            std::sort(out.places.begin() + out.offsets[i], out.places.begin() + out.offsets[i + 1]);
    }
    return out;
}

double bm25(int count, int length, double average, double idf)
{
    if (count == 0)
        return 0;
    const double norm = kK1 * (1 - kB + kB * length / average);
    return idf * count * (kK1 + 1) / (count + norm);
}

} // namespace

void SearchRanking::setTopics(QList<Topic> topics, QStringList titleWords)
{
    m_topics = std::move(topics);
    m_titleWords = std::move(titleWords);
    double title = 0;
    double body = 0;
    for (const Topic &topic : std::as_const(m_topics)) {
        title += topic.titleWords.size();
        body += topic.bodyWords;
    }
    const qsizetype n = std::max<qsizetype>(1, m_topics.size());
    m_averageTitle = std::max(1.0, title / n);
    m_averageBody = std::max(1.0, body / n);
}

int SearchRanking::tier(const Hit &hit)
{
    if (hit.title <= Closeness::Near)
        return int(hit.title);
    if (hit.body <= Closeness::Near)
        return int(Closeness::Near) + 1 + int(hit.body);
    return 2 * (int(Closeness::Near) + 1);
}

QList<SearchRanking::Hit> SearchRanking::rank(const SearchQuery &query, const ReadList &readList,
                                              bool *failed) const
{
    *failed = false;
    const QList<SearchQuery::Term> &terms = query.terms();
    const qsizetype k = terms.size();
    const qsizetype topics = m_topics.size();
    if (k == 0 || topics == 0)
        return {};

    // Per term, per word of it: the title words that pass, and the places
    // in the bodies.
    QList<QList<WordTest>> tests;
    QList<QList<QList<bool>>> titlePass;
    QList<QList<BodyPlaces>> bodyPlaces;
    for (const SearchQuery::Term &term : terms) {
        tests.append(testsFor(term));
        QList<QList<bool>> pass;
        QList<BodyPlaces> places;
        for (const WordTest &test : std::as_const(tests.back())) {
            QList<bool> passes(m_titleWords.size());
            for (qsizetype w = 0; w < m_titleWords.size(); ++w)
                passes[w] = test(m_titleWords[w]);
            pass.append(passes);
            places.append(collect(test, m_words, topics, readList, failed));
        }
        titlePass.append(pass);
        bodyPlaces.append(places);
    }

    // Read only from here on: no copy-on-write checks in the loop below.
    const auto &testsOf = std::as_const(tests);
    const auto &titlePassOf = std::as_const(titlePass);
    const auto &bodyPlacesOf = std::as_const(bodyPlaces);
    QList<QList<Span>> titleSpans(k);
    QList<QList<Span>> bodySpans(k);
    QList<int> documents(k, 0); // topics holding each term
    struct Candidate
    {
        Hit hit;
        qsizetype counts; // into the counts below: k title counts, k body counts
    };
    QList<Candidate> candidates;
    QList<int> counts;
    for (qsizetype i = 0; i < topics; ++i) {
        const QList<int> &title = m_topics[i].titleWords;
        bool all = true;
        int titleHits = 0;
        for (qsizetype t = 0; t < k; ++t) {
            const qsizetype n = testsOf[t].size();
            const QList<QList<bool>> &pass = titlePassOf[t];
            QList<Span> &inTitle = titleSpans[t];
            inTitle.clear();
            for (qsizetype q = 0; q + n <= title.size(); ++q) {
                qsizetype j = 0;
                while (j < n && pass[j][title[q + j]])
                    ++j;
                if (j == n)
                    inTitle.append({int(q), int(q + n)});
            }
            const QList<BodyPlaces> &places = bodyPlacesOf[t];
            QList<Span> &inBody = bodySpans[t];
            inBody.clear();
            for (const int *p = places[0].begin(i); p != places[0].end(i); ++p) {
                qsizetype j = 1;
                while (j < n && places[j].holds(i, *p + int(j)))
                    ++j;
                if (j == n)
                    inBody.append({*p, *p + int(n)});
            }
            titleHits += !inTitle.isEmpty();
            if (!inTitle.isEmpty() || !inBody.isEmpty())
                ++documents[t];
            else
                all = false;
        }
        if (!all)
            continue;
        Hit hit{i, 0, titleHits, int(title.size()), Closeness::Missing, Closeness::Missing, -1};
        if (titleHits == k)
            hit.title = SearchProximity::measure(titleSpans);
        hit.body = SearchProximity::measure(bodySpans, &hit.bodyWord);
        candidates.append({hit, counts.size()});
        for (qsizetype t = 0; t < k; ++t)
            counts.append(int(titleSpans[t].size()));
        for (qsizetype t = 0; t < k; ++t)
            counts.append(int(bodySpans[t].size()));
    }

    QList<double> idf(k);
    for (qsizetype t = 0; t < k; ++t)
        idf[t] = std::log(1 + (topics - documents[t] + 0.5) / (documents[t] + 0.5));
    QList<Hit> hits;
    hits.reserve(candidates.size());
    for (Candidate &candidate : candidates) {
        const Topic &topic = m_topics[candidate.hit.topic];
        double score = 0;
        for (qsizetype t = 0; t < k; ++t) {
            score += kTitleWeight * bm25(counts[candidate.counts + t], int(topic.titleWords.size()),
                                         m_averageTitle, idf[t]);
            score += bm25(counts[candidate.counts + k + t], topic.bodyWords, m_averageBody, idf[t]);
        }
        candidate.hit.score = score;
        hits.append(candidate.hit);
    }
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        const int aTier = tier(a);
        const int bTier = tier(b);
        if (aTier != bTier)
            return aTier < bTier;
        if (a.titleHits != b.titleHits)
            return a.titleHits > b.titleHits;
        // Among titles that hold the query, the one that is the query.
        if (aTier <= int(Closeness::Near) && a.titleLength != b.titleLength)
            return a.titleLength < b.titleLength;
        if (a.score != b.score)
            return a.score > b.score;
        return a.topic < b.topic;
    });
    return hits;
}
