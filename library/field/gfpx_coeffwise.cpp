/* The slots of an extension field's table that need no polynomial: the root field's slot of the
 * same name applied to each of the D root values of the operands in turn. No temporaries of the
 * extension; each root value is read before its own result is written, so any operand may be
 * the result. */
#include "field/gfpx.h"

static uint32_t* eachUnary(uint32_t* pR, const uint32_t* pA, gsModEngine* e, gsModUnary (*slot)(const gsModMethod*))
{
    gsModEngine* root = gfpRootEngine(e);
    const gsModUnary op = slot(root->method);
    const int n = root->modLen;
    const int count = gfpTotalDegree(e);
    for (int k = 0; k < count; k++)
        op(pR + k * n, pA + k * n, root);
    return pR;
}

static uint32_t* eachBinary(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e,
                            gsModBinary (*slot)(const gsModMethod*))
{
    gsModEngine* root = gfpRootEngine(e);
    const gsModBinary op = slot(root->method);
    const int n = root->modLen;
    const int count = gfpTotalDegree(e);
    for (int k = 0; k < count; k++)
        op(pR + k * n, pA + k * n, pB + k * n, root);
    return pR;
}

static gsModUnary encodeOf(const gsModMethod* m) { return m->encode; }
static gsModUnary decodeOf(const gsModMethod* m) { return m->decode; }
static gsModUnary negOf(const gsModMethod* m) { return m->neg; }
static gsModUnary div2Of(const gsModMethod* m) { return m->div2; }
static gsModUnary mul2Of(const gsModMethod* m) { return m->mul2; }
static gsModUnary mul3Of(const gsModMethod* m) { return m->mul3; }
static gsModBinary addOf(const gsModMethod* m) { return m->add; }
static gsModBinary subOf(const gsModMethod* m) { return m->sub; }

uint32_t* cpGFpxEncode_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return eachUnary(pR, pA, e, encodeOf); }
uint32_t* cpGFpxDecode_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return eachUnary(pR, pA, e, decodeOf); }
uint32_t* cpGFpxNeg_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return eachUnary(pR, pA, e, negOf); }
uint32_t* cpGFpxNeg(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return eachUnary(pR, pA, e, negOf); }
uint32_t* cpGFpxDiv2_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return eachUnary(pR, pA, e, div2Of); }
uint32_t* cpGFpxMul2_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return eachUnary(pR, pA, e, mul2Of); }
uint32_t* cpGFpxMul3_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return eachUnary(pR, pA, e, mul3Of); }

uint32_t* cpGFpxAdd_com(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e)
{
    return eachBinary(pR, pA, pB, e, addOf);
}
uint32_t* cpGFpxSub_com(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e)
{
    return eachBinary(pR, pA, pB, e, subOf);
}
