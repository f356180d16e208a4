#pragma once

// The panes and tools: Contents, Index, Search and Bookmarks beside the page,
// the find bar and zoom, one class each. They know the document, search and
// the store, never the window, which reaches each pane through this one
// small interface.
//
// What the window knows of a side pane, whatever the pane is: it can take
// the keys when the reader asks for it (View menu, its shortcut).
class Pane
{
public:
    virtual ~Pane() = default;
    // Gives the keyboard to the pane's first control.
    virtual void focusPane() = 0;
};
