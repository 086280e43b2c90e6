/* qelCP: cryptographic primitives. One header for the whole interface. */
#ifndef QELCP_H
#define QELCP_H

#include "qelcp/core.h"
#include "qelcp/bignum.h"
#include "qelcp/montgomery.h"
#include "qelcp/rsa.h"
#include "qelcp/dlp.h"
#include "qelcp/prng.h"
#include "qelcp/prime.h"
#include "qelcp/field.h"
#include "qelcp/ecc.h"
#include "qelcp/hash.h"
#include "qelcp/aes.h"
#include "qelcp/aes_aead.h"
#include "qelcp/sms4.h"
#include "qelcp/cts.h"
#include "qelcp/ccm.h"
#include "qelcp/des.h"
#include "qelcp/arcfour.h"

#endif
