// What the AES-CCM and AES-GCM benchmark sources share: the parameters "len" (bytes per
// measured call) and "keyLen" (AES key bytes), the random key, nonce, associated data, input
// and zeroed output of one combination. Each source keeps its own AesMessage.
#pragma once

#include "foundation/tb_list.h"
#include "foundation/tb_parameter.h"
#include "foundation/tb_stepiterator.h"
#include "layer/lxvector.h"

struct AesMessage {
    enum { IV_LEN = 12, AD_LEN = 16, TAG_LEN = 16 };

    lxVector key{lx8u};
    lxVector iv{lx8u};
    lxVector ad{lx8u};
    lxVector src{lx8u};
    lxVector dst{lx8u};
    tbIterator<int> keyLen;
    tbStepIterator<int> len;

    // Appends "len" (16 to 4096, doubling) and "keyLen" (16, 24, 32) to the test's list.
    void installParms(tbList<tbParameter*>& parms)
    {
        parms.push_back(&len);
        len.initRange("len", 16, 4096, '*', 2);
        parms.push_back(&keyLen);
        keyLen.init("keyLen");
        keyLen.add(16);
        keyLen.add(24);
        keyLen.add(32);
    }

    int bytes() const { return len.value(); }

    // The vectors of the current combination, in this order; false at the first that cannot
    // be created (after the vector layer's message).
    bool create()
    {
        return key.createVector(keyLen.value(), SET_RANDOM, 0, 255) && iv.createVector(IV_LEN, SET_RANDOM, 0, 255) &&
               ad.createVector(AD_LEN, SET_RANDOM, 0, 255) && src.createVector(len.value(), SET_RANDOM, 0, 255) &&
               dst.createVector(len.value(), SET_ZERO, 0, 0);
    }

    void destroy()
    {
        dst.deleteVector();
        src.deleteVector();
        ad.deleteVector();
        iv.deleteVector();
        key.deleteVector();
    }
};
