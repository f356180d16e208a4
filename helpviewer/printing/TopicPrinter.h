#pragma once

#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

// Printing: the loader of the print module, and the module itself
// (PrintModule, TopicPrintout). Knows only Qt's text documents.
//
// Prints the topic the viewer shows: its text as text, its pictures, 20 mm
// margins, the topic's title at the head of every page and "Page n of m" at
// its foot.
//
// The work is done by the print module, libhexlore-help-print beside the
// viewer's module, loaded on first use: Qt's print support is not needed to
// show a topic, and loading it at every start would slow the viewer down.
// When the module cannot be loaded, print() and preview() say so in a message
// and render() fails with that reason.
class TopicPrinter
{
public:
    // The system's print dialog, then the print. Without any printer, or
    // without a running print system, a message says so and what to do.
    static void print(QWidget *parent, const QTextDocument *page, const QString &title);
    // The print preview, from which the reader can also print.
    static void preview(QWidget *parent, const QTextDocument *page, const QString &title);
    // Lays the page out for the printer (already set up: a file, in tests)
    // and prints the pages of its print range. False with a reason the
    // reader can understand when the printer cannot take the job.
    static bool render(const QTextDocument *page, const QString &title, QPrinter *printer,
                       QString *error);
};
