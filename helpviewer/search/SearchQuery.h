#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// What the reader typed into the search field, as terms the index can look up.
//
// Any text is a query: nothing the reader types is ever handed to the index
// as syntax. Words are split at blanks and kept as written apart from
// punctuation around them, so "C++17", "std::vector", "--help" and "#include"
// stay whole; "a quoted phrase" is one term; a trailing * asks for a prefix.
// Control characters, broken UTF-16 and replacement characters count as
// blanks, and an overlong query is cut short, so the worst a query can give
// is no results.
class SearchQuery
{
public:
    struct Term
    {
        QString text;   // folded (see fold()), blanks collapsed
        QString typed;  // as the reader wrote it, for marking hits on a page
        bool phrase = false;
        bool prefix = false;
    };

    // More would only narrow the results further; an overlong query is cut.
    static constexpr int kMaxTerms = 16;
    static constexpr int kMaxTermLength = 64;
    static constexpr int kMaxInputLength = 1024;
    // Terms shorter than this match whole words only (the start of one for
    // a prefix); longer ones match inside words too.
    static constexpr int kMinIndexedLength = 3;

    static SearchQuery parse(QStringView input);

    const QList<Term> &terms() const { return m_terms; }
    bool isEmpty() const { return m_terms.isEmpty(); }

    // The full-text expression over the terms the index can look up: each a
    // quoted string literal, joined by AND. Empty when there is none.
    QString matchExpression() const;
    // The terms too short for the index.
    QList<Term> shortTerms() const;
    // The terms as typed, for marking them on the opened page.
    QStringList typedTerms() const;

    // Case and accents folded as the find bar folds them (TextFolding).
    static QString fold(QStringView text);
    // Where term occurs in folded text from `from` on, or -1. Short terms
    // must stand as a whole word (the start of one for a prefix).
    static qsizetype find(QStringView foldedText, const Term &term, qsizetype from = 0);
    static bool isShort(const Term &term);
    // What a word is made of, for the whole-word rule of short terms.
    static bool isWordCharacter(QChar c);

private:
    QList<Term> m_terms;
};
