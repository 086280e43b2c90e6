// What the two AES-XTS benchmark sources share: the parameters "aesKeyLen" (bits of each of
// the two AES keys) and "dataLen" (bytes of the data unit, which every call processes whole
// from its first block under a zero tweak) and the vectors of one combination. Each source
// keeps its own XtsUnit.
#pragma once

#include <limits.h>

#include "foundation/tb_iterator.h"
#include "foundation/tb_list.h"
#include "foundation/tb_parameter.h"
#include "layer/lxvector.h"

struct XtsUnit {
    enum { TWEAK_LEN = 16 };

    lxVector key{lx8u};  // data key, then tweak key
    lxVector src{lx8u};
    lxVector dst{lx8u};
    lxVector twk{lx8u};
    tbIterator<int> aesKeyLenBit;
    tbIterator<int> dataLen;

    void installParms(tbList<tbParameter*>& parms)
    {
        parms.push_back(&aesKeyLenBit);
        aesKeyLenBit.init("aesKeyLen");
        aesKeyLenBit.add(128);
        aesKeyLenBit.add(256);
        parms.push_back(&dataLen);
        dataLen.init("dataLen");
        static const int lengths[] = {512, 1024, 1536, 2048, 4096, 8192};
        for (int v : lengths)
            dataLen.add(v);
    }

    // The library takes the key length of both keys and the data length in bits, as ints: a
    // combination whose bit counts do not fit is refused here rather than passed on wrapped.
    bool bitCountsFit() const
    {
        return 2LL * aesKeyLenBit.value() <= INT_MAX && 8LL * dataLen.value() <= INT_MAX;
    }
    int keyBits() const { return 2 * aesKeyLenBit.value(); }
    int dataBits() const { return 8 * dataLen.value(); }

    int bytes() const { return dataLen.value(); }

    // The vectors of the current combination, in this order; false at the first that cannot
    // be created (after the vector layer's message).
    bool create()
    {
        return key.createVector(2 * (aesKeyLenBit.value() / 8), SET_RANDOM, 0, 255) &&
               src.createVector(dataLen.value(), SET_RANDOM, 0, 255) &&
               dst.createVector(dataLen.value(), SET_ZERO, 0, 0) && twk.createVector(TWEAK_LEN, SET_ZERO, 0, 0);
    }

    void destroy()
    {
        key.deleteVector();
        src.deleteVector();
        dst.deleteVector();
        twk.deleteVector();
    }
};
