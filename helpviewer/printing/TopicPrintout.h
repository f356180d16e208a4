#pragma once

#include <QString>

#include <memory>

class QPrinter;
class QTextDocument;
class QWidget;

// The print module's side of TopicPrinter (see TopicPrinter.h): the topic
// laid out on paper the way QTextDocument::print() lays it out, text drawn as
// text, with the topic's title and the page number on every page.
class TopicPrintout
{
public:
    static void print(QWidget *parent, const QTextDocument *page, const QString &title);
    static void preview(QWidget *parent, const QTextDocument *page, const QString &title);
    static bool render(const QTextDocument *page, const QString &title, QPrinter *printer,
                       QString *error);

private:
    // A copy of the page that needs nothing from the browser it came from:
    // it holds the pictures the page had loaded, and the page may change or
    // go while a dialog is open.
    static std::unique_ptr<QTextDocument> snapshot(const QTextDocument *page);
    // Prints the copy: may lay it out again for this printer.
    static bool renderCopy(QTextDocument &copy, const QString &title, QPrinter *printer,
                           QString *error);
    static void setUp(QPrinter *printer, const QString &title);
};
