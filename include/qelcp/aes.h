#ifndef QELCP_AES_H
#define QELCP_AES_H

#include "qelcp/core.h"

QEL_EXTERN_C_BEGIN

QEL_EXTERN_C_END

#endif
