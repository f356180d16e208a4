#pragma once

// What the window knows of a side pane, whatever the pane is: it can take
// the keys when the reader asks for it (View menu, its shortcut).
class Pane
{
public:
    virtual ~Pane() = default;
    // Gives the keyboard to the pane's first control.
    virtual void focusPane() = 0;
};
