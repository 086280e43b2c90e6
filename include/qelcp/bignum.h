#ifndef QELCP_BIGNUM_H
#define QELCP_BIGNUM_H

#include "qelcp/core.h"

QEL_EXTERN_C_BEGIN

QEL_EXTERN_C_END

#endif
