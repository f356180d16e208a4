#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

class ContentsModel;

// Where each page sits in the table of contents, as the reader would say
// it: "Volume 7 › Number 3" for an article of that issue. The titles of the
// entries above the page's first entry, leaving out a single top entry that
// only names the whole file.
class SearchPlaces
{
public:
    void build(const ContentsModel *model);
    bool isEmpty() const { return m_places.isEmpty(); }
    QString placeOf(const QUrl &url) const;

private:
    QHash<QString, QString> m_places; // page URL without fragment → place
};
