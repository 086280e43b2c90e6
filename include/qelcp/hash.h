#ifndef QELCP_HASH_H
#define QELCP_HASH_H

#include "qelcp/core.h"

QEL_EXTERN_C_BEGIN

QEL_EXTERN_C_END

#endif
