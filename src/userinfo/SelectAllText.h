#pragma once

class QObject;

namespace hexlore {

// Selects the whole text of any box that has a text and a selection, so that
// typing replaces it. The box is reached through its "selectAll" slot by name,
// so one-line and multi-line boxes alike work; anything else is left alone.
// Returns whether the box could be selected.
bool SelectAllText(QObject &box);

} // namespace hexlore
