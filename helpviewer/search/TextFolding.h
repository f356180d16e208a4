#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The one folding of case and accents, for search and the find bar alike, so
// that a search hit and the find bar's marks agree on every page.
//
// Case is folded; accents are dropped whether the text spells them as one
// precomposed letter or as a letter and a combining mark; ligatures open up
// into their letters ("ﬁ" is "fi"); non-breaking and line-separator spaces
// are plain spaces, as the reader types them.
namespace TextFolding {

struct Folded
{
    QString text;
    // For each character of text, the index in the original it came from.
    QList<qsizetype> from;

    // The original range [start, end) that folded range [begin, end) covers,
    // with the accents that follow its last letter.
    std::pair<qsizetype, qsizetype> original(QStringView source, qsizetype begin,
                                             qsizetype end) const;
};

Folded foldMapped(QStringView text);
QString fold(QStringView text);

} // namespace TextFolding
