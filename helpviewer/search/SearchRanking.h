#pragma once

#include "search/SearchProximity.h"
#include "search/SearchQuery.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The topics that hold every term of a query, best first, from the words of
// the index (see SearchPostings) and the topics' titles; the order is the
// one SearchIndex.h describes. Plain data in, plain data out: the index
// reads the file, this decides.
class SearchRanking
{
public:
    struct Topic
    {
        QList<int> titleWords; // numbers into titleWords(), in title order
        int bodyWords = 0;     // the body's length in words
    };

    struct Hit
    {
        qsizetype topic; // index into the topics
        double score;    // BM25, higher is better
        int titleHits;   // terms found in the title
        int titleLength; // the title's words
        SearchProximity::Closeness title;
        SearchProximity::Closeness body;
        int bodyWord; // where the snippet shows the body: the terms together,
                      // else the first of them; -1 when only the title has them
    };

    // Topics in the index's order: the place lists number them from 1.
    void setTopics(QList<Topic> topics, QStringList titleWords);
    // Every distinct word of the bodies; a word's number is its place here.
    void setWords(QStringList words) { m_words = std::move(words); }

    // The pages list of a word, by number; empty when it cannot be read.
    using ReadList = std::function<QByteArray(int word)>;

    // Every topic that holds all the terms, in title or body, best first.
    // *failed is set when a list could not be read (a damaged index).
    QList<Hit> rank(const SearchQuery &query, const ReadList &readList, bool *failed) const;

    // The tier of a topic in the order; lower is better.
    static int tier(const Hit &hit);

private:
    QList<Topic> m_topics;
    QStringList m_titleWords;
    QStringList m_words;
    double m_averageTitle = 1;
    double m_averageBody = 1;
};
