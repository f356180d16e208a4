/*
 * Finds the notes that match a search text by going through the store's notes in order, looking
 * for each parsed term in a note's folded text until limit hits are collected.
 */
#include "panes/NoteSearch.h"

#include "search/SearchQuery.h"
#include "store/NoteStore.h"

namespace NoteSearch
{

QList<Hit> find(NoteStore &store, const QString &query, int limit)
{
    QList<Hit> hits;
    const SearchQuery parsed = SearchQuery::parse(query);
    if (parsed.isEmpty())
        return hits;
    for (const Note &note : store.notes()) {
        // The three fields are searched as one text, so one term may match in the note and another
        // in the title. The newline keeps the end of one field from joining the start of the next.
        const QString text = SearchQuery::fold(
            QStringList{note.text, note.quote, note.title}.join(QLatin1Char('\n')));
        bool all = true;
        for (const SearchQuery::Term &term : parsed.terms()) {
            if (SearchQuery::find(text, term) < 0) {
                all = false;
                break;
            }
        }
        if (!all)
            continue;
        hits.append({note.id, note.title, note.text.simplified(), note.url()});
        if (hits.size() >= limit)
            break;
    }
    return hits;
}

} // namespace NoteSearch
