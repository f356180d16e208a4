#pragma once

#include <QtGlobal>

// The viewer's main(), in the module libhexlore-help-viewer; main.cpp looks
// it up by this name. Parses the command line in full, tries the hand-over
// once more (a viewer may have started meanwhile), then becomes the viewer.
extern "C" Q_DECL_EXPORT int hexlore_help_viewer_main(int argc, char **argv);
