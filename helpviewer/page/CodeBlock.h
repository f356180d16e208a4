#pragma once

#include <QList>
#include <QString>

class QTextBlock;
class QTextDocument;

// A code block of a page: what a <pre> element becomes in the text
// document, a run of lines that do not wrap, set in a fixed font. The text
// document keeps no element names, so that is how one is recognised; two
// <pre> elements with no margin between them read as one block, as they
// look like one.
struct CodeBlock
{
    int firstBlock = 0; // the text document's block numbers, both included
    int lastBlock = 0;

    // Every code block of the document, top to bottom.
    static QList<CodeBlock> findIn(const QTextDocument &document);

    // What the reader copies: every line as the page wrote it, each ending
    // in a newline, as plain text (plainText).
    QString text(const QTextDocument &document) const;

    // Text as a reader pastes it into a program: a non-breaking space
    // becomes a blank, soft hyphens and zero-width spaces go, line breaks
    // become newlines, and tabs and leading blanks stay as they are.
    static QString plainText(QString text);

    bool operator==(const CodeBlock &) const = default;

private:
    static int trailingPageBlanks(const QTextBlock &block);
};
