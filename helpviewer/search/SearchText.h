#pragma once

#include <QByteArray>
#include <QString>

// A help page's text for the search index: its title and the words of its
// body, without mark-up, with entities decoded and blanks collapsed to one
// space. A small tolerant scanner rather than QTextDocument: it runs on the
// indexing thread over thousands of pages and needs no fonts.
struct SearchText
{
    QString title;
    QString body;

    static SearchText fromHtml(const QByteArray &html);
};
