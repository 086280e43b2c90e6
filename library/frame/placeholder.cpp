#include "frame/internal.h"

/* Until a family's implementation is built, its exports jump here. */
QelStatusCode cpExportNotImplemented(void)
{
    return qelStsNotSupportedModeErr;
}

void* cpExportNotImplementedPtr(void)
{
    return nullptr;
}
