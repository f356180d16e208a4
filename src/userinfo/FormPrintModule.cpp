// The form print module's one exported function (see FormPrintModule.h).
#include "userinfo/FormPrintModule.h"

#include "userinfo/FormPrinter.h"

extern "C" Q_DECL_EXPORT const hexlore::formprintmodule::Functions *hexlore_form_print_functions()
{
    static const hexlore::formprintmodule::Functions functions{&hexlore::FormPrinter::print};
    return &functions;
}
