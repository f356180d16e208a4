#pragma once

#include "document/HelpFile.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <functional>

// Every page of a help file with its bytes, once each, for the search index:
// the pages the table of contents leads to, in its order, without anchors,
// then the other pages the file holds, in file order.
// Reads through HelpFile, the one reader of the file's tables.
namespace HelpFilePages {

// The pages' addresses, each once.
QList<QUrl> list(const HelpFile &file);

// Calls visit(url, bytes) for each page of list(); stops early when visit
// returns false, and returns false then. A page the file cannot give is
// passed over.
bool forEach(const HelpFile &file, const QList<QUrl> &pages,
             const std::function<bool(const QUrl &url, const QByteArray &bytes)> &visit);

} // namespace HelpFilePages
