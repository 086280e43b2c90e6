#include "frame/internal.h"

/* Until a family's implementation is built, its exports jump here: gen_exports.py names these
 * two as the slot targets of the exports that have no implementation. */
extern "C" QelStatusCode cpExportNotImplemented(void)
{
    return qelStsNotSupportedModeErr;
}

extern "C" void* cpExportNotImplementedPtr(void)
{
    return nullptr;
}
