#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class NoteStore;

// The reader's notes as search results of their own, for the Search pane to
// list beside the topics it finds, marked as the reader's notes. A note is
// found when its text, its passage or its topic's title holds every term of
// the query, read and folded as the Search pane reads and folds it
// (SearchQuery), so that any text is a query and finds the same words.
namespace NoteSearch
{

struct Hit
{
    QString id;
    QString title; // the topic's title
    QString text;  // the note, on one line
    QUrl url;      // the topic, to open
};

// At most limit hits, in the order the notes were written.
QList<Hit> find(NoteStore &store, const QString &query, int limit = 50);

} // namespace NoteSearch
