// The print module's one exported function (see PrintModule.h).
#include "printing/PrintModule.h"

#include "printing/TopicPrintout.h"

extern "C" Q_DECL_EXPORT const printmodule::Functions *hexlore_help_print_functions()
{
    static const printmodule::Functions functions{&TopicPrintout::print, &TopicPrintout::preview,
                                                  &TopicPrintout::render};
    return &functions;
}
