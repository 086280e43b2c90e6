/* The thirteen standard parameter sets as the library declares them, with the shape each one
 * must have: bits of p, words of p, of a, b, gx and gy, of the order, and the cofactor. */
#ifndef QEL_TEST_CURVES_H
#define QEL_TEST_CURVES_H

#include <gtest/gtest.h>
#include <stdint.h>
#include <string>
#include <vector>
#include "ecc/data/curve_params.h"

namespace curvetest {

typedef std::vector<uint32_t> Words;

struct CurveRow {
    const char* name;
    int pBits, pWords, coefWords, rWords;
    uint32_t cofactor;
    const uint32_t *p, *a, *b, *gx, *gy, *r, *h;
    size_t pSize, aSize, bSize, gxSize, gySize, rSize, hSize; /* bytes as declared */
};

#define QEL_CURVE_ROW(c, bits, pw, cw, rw, cof)                                                     \
    {#c, bits, pw, cw, rw, cof, c##_p, c##_a, c##_b, c##_gx, c##_gy, c##_r, c##_h, sizeof(c##_p), \
     sizeof(c##_a), sizeof(c##_b), sizeof(c##_gx), sizeof(c##_gy), sizeof(c##_r), sizeof(c##_h)}

inline const std::vector<CurveRow>& curves()
{
    static const std::vector<CurveRow> all = {
        QEL_CURVE_ROW(secp112r1, 112, 4, 4, 4, 1),    QEL_CURVE_ROW(secp112r2, 112, 4, 4, 4, 4),
        QEL_CURVE_ROW(secp128r1, 128, 4, 4, 4, 1),    QEL_CURVE_ROW(secp128r2, 128, 4, 4, 4, 4),
        QEL_CURVE_ROW(secp160r1, 160, 5, 5, 6, 1),    QEL_CURVE_ROW(secp160r2, 160, 5, 5, 6, 1),
        QEL_CURVE_ROW(secp192r1, 192, 6, 6, 6, 1),    QEL_CURVE_ROW(secp224r1, 224, 7, 7, 7, 1),
        QEL_CURVE_ROW(secp256r1, 256, 8, 8, 8, 1),    QEL_CURVE_ROW(secp384r1, 384, 12, 12, 12, 1),
        QEL_CURVE_ROW(secp521r1, 521, 17, 17, 17, 1), QEL_CURVE_ROW(tpmSM2_p256, 256, 8, 8, 8, 1),
        QEL_CURVE_ROW(tpmBN_p256p, 256, 8, 1, 8, 1),
    };
    return all;
}
#undef QEL_CURVE_ROW

inline const CurveRow& curve(const std::string& name)
{
    for (const CurveRow& c : curves())
        if (c.name == name)
            return c;
    ADD_FAILURE() << "no curve " << name;
    return curves()[0];
}

/* Words of a parameter array zero-extended to n words. */
inline Words widen(const uint32_t* v, int words, int n)
{
    Words w(v, v + words);
    w.resize(n, 0);
    return w;
}

}  // namespace curvetest

#endif
