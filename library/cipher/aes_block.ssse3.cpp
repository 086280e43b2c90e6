/* AES on one block without a data- or key-dependent memory address or branch.
 *
 * The state is kept in the composite field GF((2^4)^2) = GF(2^4)[y]/(y^2 + y + 9), with
 * GF(2^4) = GF(2)[x]/(x^4 + x + 1): a byte a*y + b holds a in its high nibble and b in its low
 * nibble. Every byte operation splits into nibble operations, and every nibble function is a
 * 16-entry table applied to all 16 bytes at once by a byte shuffle whose table is a register.
 * The S-box inversion is two nibble reciprocals of sums of nibble reciprocals (see inverse()):
 * it leaves in each nibble the reciprocal of the nibble of the inverse, and every table read
 * with the inversion's output is indexed accordingly. A reciprocal of 0 is 0x80, whose top
 * bit survives the sums it enters, so the next shuffle returns 0 for it without a branch.
 *
 * The linear steps are merged where the algebra allows: nibble tables commute with byte
 * permutations, so ShiftRows and the column rotations of (Inv)MixColumns become shuffles
 * applied to the output of the S-box tables; encryption takes s, 2 s and (one block at a
 * time) 3 s from the affine tables (several blocks: 3 s = s + 2 s), and the affine constant,
 * which MixColumns maps to itself, is added once per round; decryption carries its
 * InvMixColumns products through the next round's inverse affine map. One block at a time
 * (the serial modes) keeps the shortest chain of dependent instructions, one shuffle per
 * MixColumns term; several blocks at a time keep the fewest instructions (see the
 * multi-block form below). The results are those of FIPS-197 round by round, up to the byte
 * order of the multi-block form. The tables come from aes_composite_tables.py. */
#include <tmmintrin.h>
#include "cipher/aes_block.h"
#include "cipher/cipher_blocks.h"
#include "frame/constant_time.h"

namespace {

/* Tables read by both directions come first in each block, at the same indices. */
enum {
    kTransFwdLO, kTransFwdHI, kTransInvLO, kTransInvHI,
    kCsize, kInv, kInv9, kMul9,
    kShared,
    /* encryption */
    kFwdAffineLO = kShared, kFwdAffineHI, kFwdAffineCnt, kFwdAffine2xLO, kFwdAffine2xHI,
    kFwdAffineNativeLO, kFwdAffineNativeHI, kFwdAffine3xLO, kFwdAffine3xHI,
    kFwdShiftRows, kFwdShiftRowsROR1, kFwdShiftRowsROR2, kFwdShiftRowsROR3,
    kFwdTau, kFwdTau3 = kFwdTau + 4, kFwdKeyOrder = kFwdTau3 + 4, kFwdLast = kFwdKeyOrder + 4,
    kEncodeCount = kFwdLast + 4,
    /* decryption */
    kInvAffineLO = kShared, kInvAffineHI, kInvAffineCnt, kInvAffineTransLO, kInvAffineTransHI,
    kInvOutTransLO, kInvOutTransHI,
    kInvShiftRows, kInvShiftRowsROR1, kInvShiftRowsROR2, kInvShiftRowsROR3,
    kInvAffMulE_Lo, kInvAffMulE_Hi, kInvAffMulB_Lo, kInvAffMulB_Hi,
    kInvAffMulD_Lo, kInvAffMulD_Hi, kInvAffMul9_Lo, kInvAffMul9_Hi,
    kInvTau, kInvKeyOrder = kInvTau + 4, kInvLast = kInvKeyOrder + 4,
    kDecodeCount = kInvLast + 4
};

#define SHARED_TABLES                                                                                  \
    /* TransFwdLO */ {0x00, 0x01, 0x2E, 0x2F, 0x49, 0x48, 0x67, 0x66, 0x43, 0x42, 0x6D, 0x6C, 0x0A, 0x0B, 0x24, 0x25}, \
    /* TransFwdHI */ {0x00, 0x35, 0xD0, 0xE5, 0x3D, 0x08, 0xED, 0xD8, 0xE9, 0xDC, 0x39, 0x0C, 0xD4, 0xE1, 0x04, 0x31}, \
    /* TransInvLO */ {0x00, 0x01, 0x5C, 0x5D, 0xE0, 0xE1, 0xBC, 0xBD, 0x50, 0x51, 0x0C, 0x0D, 0xB0, 0xB1, 0xEC, 0xED}, \
    /* TransInvHI */ {0x00, 0x1F, 0xEE, 0xF1, 0x55, 0x4A, 0xBB, 0xA4, 0x6A, 0x75, 0x84, 0x9B, 0x3F, 0x20, 0xD1, 0xCE}, \
    /* GF16_csize */ {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}, \
    /* GF16_inv */ {0x80, 0x01, 0x09, 0x0E, 0x0D, 0x0B, 0x07, 0x06, 0x0F, 0x02, 0x0C, 0x05, 0x0A, 0x04, 0x03, 0x08}, \
    /* GF16_inv9 */ {0x80, 0x02, 0x01, 0x0F, 0x09, 0x05, 0x0E, 0x0C, 0x0D, 0x04, 0x0B, 0x0A, 0x07, 0x08, 0x06, 0x03}, \
    /* GF16_mul9 */ {0x00, 0x09, 0x01, 0x08, 0x02, 0x0B, 0x03, 0x0A, 0x04, 0x0D, 0x05, 0x0C, 0x06, 0x0F, 0x07, 0x0E}

alignas(16) const uint8_t ENCODE_DATA[kEncodeCount][16] = {
    SHARED_TABLES,
    /* FwdAffineLO */ {0x00, 0x10, 0x92, 0xF5, 0xC7, 0xB0, 0x67, 0x77, 0xE5, 0x22, 0xD7, 0x45, 0xA0, 0x55, 0x32, 0x82},
    /* FwdAffineHI */ {0x00, 0x41, 0x6B, 0x5E, 0x2B, 0x5F, 0x35, 0x74, 0x1F, 0x34, 0x6A, 0x01, 0x1E, 0x40, 0x75, 0x2A},
    /* FwdAffineCnt */ {0xC2, 0xC2, 0xC2, 0xC2, 0xC2, 0xC2, 0xC2, 0xC2, 0xC2, 0xC2, 0xC2, 0xC2, 0xC2, 0xC2, 0xC2, 0xC2},
    /* FwdAffine2xLO: T(0x02) FwdAffineLO */ {0x00, 0xC1, 0x26, 0x2C, 0x10, 0xDB, 0x0A, 0xCB, 0xED, 0xFD, 0xD1, 0xF7, 0x1A, 0x36, 0x3C, 0xE7},
    /* FwdAffine2xHI: T(0x02) FwdAffineHI */ {0x00, 0x7A, 0xBE, 0x6E, 0xEA, 0x40, 0xD0, 0xAA, 0x14, 0xFE, 0x90, 0x2E, 0x3A, 0x54, 0x84, 0xC4},
    /* FwdAffineNativeLO: T^-1 FwdAffineLO */ {0x00, 0x1F, 0x29, 0x2F, 0x82, 0x9B, 0x06, 0x19, 0x30, 0xB2, 0x9D, 0xB4, 0x84, 0xAB, 0xAD, 0x36},
    /* FwdAffineNativeHI: T^-1 FwdAffineHI */ {0x00, 0x54, 0xB6, 0xA6, 0xE3, 0xA7, 0x10, 0x44, 0xF2, 0x11, 0xB7, 0x01, 0xF3, 0x55, 0x45, 0xE2},
    /* FwdAffine3xLO: T(0x03) FwdAffineLO */ {0x00, 0xD1, 0xB4, 0xD9, 0xD7, 0x6B, 0x6D, 0xBC, 0x08, 0xDF, 0x06, 0xB2, 0xBA, 0x63, 0x0E, 0x65},
    /* FwdAffine3xHI: T(0x03) FwdAffineHI */ {0x00, 0x3B, 0xD5, 0x30, 0xC1, 0x1F, 0xE5, 0xDE, 0x0B, 0xCA, 0xFA, 0x2F, 0x24, 0x14, 0xF1, 0xEE},
    /* FwdShiftRows */ {0x00, 0x05, 0x0A, 0x0F, 0x04, 0x09, 0x0E, 0x03, 0x08, 0x0D, 0x02, 0x07, 0x0C, 0x01, 0x06, 0x0B},
    /* FwdShiftRows, then the columns rotated by 1, 2, 3 bytes (ColumnROR applied k times) */
    {0x05, 0x0A, 0x0F, 0x00, 0x09, 0x0E, 0x03, 0x04, 0x0D, 0x02, 0x07, 0x08, 0x01, 0x06, 0x0B, 0x0C},
    {0x0A, 0x0F, 0x00, 0x05, 0x0E, 0x03, 0x04, 0x09, 0x02, 0x07, 0x08, 0x0D, 0x06, 0x0B, 0x0C, 0x01},
    {0x0F, 0x00, 0x05, 0x0A, 0x03, 0x04, 0x09, 0x0E, 0x07, 0x08, 0x0D, 0x02, 0x0B, 0x0C, 0x01, 0x06},
    /* The multi-block form (frame_tables in aes_composite_tables.py): tau_f, tau_f^3, the round
     * key order P_f and the last ShiftRows from frame f, for f = 0 to 3 each. */
    {0x05, 0x06, 0x07, 0x04, 0x09, 0x0A, 0x0B, 0x08, 0x0D, 0x0E, 0x0F, 0x0C, 0x01, 0x02, 0x03, 0x00},
    {0x09, 0x0A, 0x0B, 0x08, 0x0D, 0x0E, 0x0F, 0x0C, 0x01, 0x02, 0x03, 0x00, 0x05, 0x06, 0x07, 0x04},
    {0x0D, 0x0E, 0x0F, 0x0C, 0x01, 0x02, 0x03, 0x00, 0x05, 0x06, 0x07, 0x04, 0x09, 0x0A, 0x0B, 0x08},
    {0x01, 0x02, 0x03, 0x00, 0x05, 0x06, 0x07, 0x04, 0x09, 0x0A, 0x0B, 0x08, 0x0D, 0x0E, 0x0F, 0x0C},
    {0x0F, 0x0C, 0x0D, 0x0E, 0x03, 0x00, 0x01, 0x02, 0x07, 0x04, 0x05, 0x06, 0x0B, 0x08, 0x09, 0x0A},
    {0x0B, 0x08, 0x09, 0x0A, 0x0F, 0x0C, 0x0D, 0x0E, 0x03, 0x00, 0x01, 0x02, 0x07, 0x04, 0x05, 0x06},
    {0x07, 0x04, 0x05, 0x06, 0x0B, 0x08, 0x09, 0x0A, 0x0F, 0x0C, 0x0D, 0x0E, 0x03, 0x00, 0x01, 0x02},
    {0x03, 0x00, 0x01, 0x02, 0x07, 0x04, 0x05, 0x06, 0x0B, 0x08, 0x09, 0x0A, 0x0F, 0x0C, 0x0D, 0x0E},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F},
    {0x00, 0x0D, 0x0A, 0x07, 0x04, 0x01, 0x0E, 0x0B, 0x08, 0x05, 0x02, 0x0F, 0x0C, 0x09, 0x06, 0x03},
    {0x00, 0x09, 0x02, 0x0B, 0x04, 0x0D, 0x06, 0x0F, 0x08, 0x01, 0x0A, 0x03, 0x0C, 0x05, 0x0E, 0x07},
    {0x00, 0x05, 0x0A, 0x0F, 0x04, 0x09, 0x0E, 0x03, 0x08, 0x0D, 0x02, 0x07, 0x0C, 0x01, 0x06, 0x0B},
    {0x00, 0x05, 0x0A, 0x0F, 0x04, 0x09, 0x0E, 0x03, 0x08, 0x0D, 0x02, 0x07, 0x0C, 0x01, 0x06, 0x0B},
    {0x00, 0x09, 0x02, 0x0B, 0x04, 0x0D, 0x06, 0x0F, 0x08, 0x01, 0x0A, 0x03, 0x0C, 0x05, 0x0E, 0x07},
    {0x00, 0x0D, 0x0A, 0x07, 0x04, 0x01, 0x0E, 0x0B, 0x08, 0x05, 0x02, 0x0F, 0x0C, 0x09, 0x06, 0x03},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F},
};

alignas(16) const uint8_t DECODE_DATA[kDecodeCount][16] = {
    SHARED_TABLES,
    /* InvAffineLO */ {0x00, 0x50, 0x36, 0x66, 0x15, 0x45, 0x23, 0x73, 0x82, 0xD2, 0xB4, 0xE4, 0x97, 0xC7, 0xA1, 0xF1},
    /* InvAffineHI */ {0x00, 0x01, 0x34, 0x35, 0x40, 0x41, 0x74, 0x75, 0x3E, 0x3F, 0x0A, 0x0B, 0x7E, 0x7F, 0x4A, 0x4B},
    /* InvAffineCnt */ {0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48},
    /* InvAffineTransLO: InvAffine of TransFwdLO */ {0x00, 0x50, 0x95, 0xC5, 0x92, 0xC2, 0x07, 0x57, 0x26, 0x76, 0xB3, 0xE3, 0xB4, 0xE4, 0x21, 0x71},
    /* InvAffineTransHI: InvAffine of TransFwdHI */ {0x00, 0x70, 0x7F, 0x0F, 0xF2, 0x82, 0x8D, 0xFD, 0x98, 0xE8, 0xE7, 0x97, 0x6A, 0x1A, 0x15, 0x65},
    /* InvOutTransLO: TransInvLO of the inversion's nibble */ {0x00, 0x01, 0x51, 0xEC, 0xB1, 0x0D, 0xBD, 0xBC, 0xED, 0x5C, 0xB0, 0xE1, 0x0C, 0xE0, 0x5D, 0x50},
    /* InvOutTransHI: TransInvHI of the inversion's nibble */ {0x00, 0x1F, 0x75, 0xD1, 0x20, 0x9B, 0xA4, 0xBB, 0xCE, 0xEE, 0x3F, 0x4A, 0x84, 0x55, 0xF1, 0x6A},
    /* InvShiftRows */ {0x00, 0x0D, 0x0A, 0x07, 0x04, 0x01, 0x0E, 0x0B, 0x08, 0x05, 0x02, 0x0F, 0x0C, 0x09, 0x06, 0x03},
    /* InvShiftRows, then the columns rotated by 1, 2, 3 bytes (ColumnROR applied k times) */
    {0x0D, 0x0A, 0x07, 0x00, 0x01, 0x0E, 0x0B, 0x04, 0x05, 0x02, 0x0F, 0x08, 0x09, 0x06, 0x03, 0x0C},
    {0x0A, 0x07, 0x00, 0x0D, 0x0E, 0x0B, 0x04, 0x01, 0x02, 0x0F, 0x08, 0x05, 0x06, 0x03, 0x0C, 0x09},
    {0x07, 0x00, 0x0D, 0x0A, 0x0B, 0x04, 0x01, 0x0E, 0x0F, 0x08, 0x05, 0x02, 0x03, 0x0C, 0x09, 0x06},
    /* The InvMixColumns products carried through the next round's inverse affine map L:
     * L(GF16mul_4_2x), L(GF16mul_1_6x) (0x0E), L(GF16mul_C_6x), L(GF16mul_3_Ax) (0x0B),
     * L(GF16mul_B_0x), L(GF16mul_0_Bx) (0x0D), L(GF16mul_2_4x), L(GF16mul_2_6x) (0x09). */
    {0x00, 0x21, 0x37, 0x8C, 0x6F, 0xF5, 0xBB, 0x9A, 0xAD, 0xC2, 0x4E, 0x79, 0xD4, 0x58, 0xE3, 0x16},
    {0x00, 0x24, 0xE7, 0x95, 0xF9, 0xAF, 0x72, 0x56, 0xB1, 0x48, 0xDD, 0x3A, 0x8B, 0x1E, 0x6C, 0xC3},
    {0x00, 0xE3, 0x16, 0x21, 0x58, 0x8C, 0x37, 0xD4, 0xC2, 0x9A, 0xBB, 0xAD, 0x6F, 0x4E, 0x79, 0xF5},
    {0x00, 0x6C, 0xC3, 0x24, 0x1E, 0x95, 0xE7, 0x8B, 0x48, 0x56, 0x72, 0xB1, 0xF9, 0xDD, 0x3A, 0xAF},
    {0x00, 0xE4, 0x97, 0x82, 0x23, 0xD2, 0x15, 0xF1, 0x66, 0x45, 0xC7, 0x50, 0x36, 0xB4, 0xA1, 0x73},
    {0x00, 0x0B, 0x7E, 0x3E, 0x74, 0x3F, 0x40, 0x4B, 0x35, 0x41, 0x7F, 0x01, 0x34, 0x0A, 0x4A, 0x75},
    {0x00, 0x76, 0x64, 0x8E, 0xD3, 0x4F, 0xEA, 0x9C, 0xF8, 0x2B, 0xA5, 0xC1, 0x39, 0xB7, 0x5D, 0x12},
    {0x00, 0x42, 0x65, 0xC5, 0xEC, 0x0E, 0xA0, 0xE2, 0x87, 0x6B, 0xAE, 0xCB, 0x4C, 0x89, 0x29, 0x27},
    /* The multi-block form: tau_f, the round key order P_f and the last InvShiftRows from
     * frame f, for f = 0 to 3 each. */
    {0x0D, 0x0E, 0x0F, 0x0C, 0x01, 0x02, 0x03, 0x00, 0x05, 0x06, 0x07, 0x04, 0x09, 0x0A, 0x0B, 0x08},
    {0x09, 0x0A, 0x0B, 0x08, 0x0D, 0x0E, 0x0F, 0x0C, 0x01, 0x02, 0x03, 0x00, 0x05, 0x06, 0x07, 0x04},
    {0x05, 0x06, 0x07, 0x04, 0x09, 0x0A, 0x0B, 0x08, 0x0D, 0x0E, 0x0F, 0x0C, 0x01, 0x02, 0x03, 0x00},
    {0x01, 0x02, 0x03, 0x00, 0x05, 0x06, 0x07, 0x04, 0x09, 0x0A, 0x0B, 0x08, 0x0D, 0x0E, 0x0F, 0x0C},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F},
    {0x00, 0x05, 0x0A, 0x0F, 0x04, 0x09, 0x0E, 0x03, 0x08, 0x0D, 0x02, 0x07, 0x0C, 0x01, 0x06, 0x0B},
    {0x00, 0x09, 0x02, 0x0B, 0x04, 0x0D, 0x06, 0x0F, 0x08, 0x01, 0x0A, 0x03, 0x0C, 0x05, 0x0E, 0x07},
    {0x00, 0x0D, 0x0A, 0x07, 0x04, 0x01, 0x0E, 0x0B, 0x08, 0x05, 0x02, 0x0F, 0x0C, 0x09, 0x06, 0x03},
    {0x00, 0x0D, 0x0A, 0x07, 0x04, 0x01, 0x0E, 0x0B, 0x08, 0x05, 0x02, 0x0F, 0x0C, 0x09, 0x06, 0x03},
    {0x00, 0x09, 0x02, 0x0B, 0x04, 0x0D, 0x06, 0x0F, 0x08, 0x01, 0x0A, 0x03, 0x0C, 0x05, 0x0E, 0x07},
    {0x00, 0x05, 0x0A, 0x0F, 0x04, 0x09, 0x0E, 0x03, 0x08, 0x0D, 0x02, 0x07, 0x0C, 0x01, 0x06, 0x0B},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F},
};

/* CTR groups of four counter blocks that differ in byte 15 only (ctr_tables in
 * aes_composite_tables.py): pack, the block increments, the step to the next group, rest,
 * unpack 0 to 3, then for blocks 0 to 3 the round 2 shuffles of A and of 2 A. */
enum { kCtrPack, kCtrIncrements, kCtrStep, kCtrRest, kCtrUnpack, kCtrSpread = kCtrUnpack + 4, kCtrCount = kCtrSpread + 8 };
alignas(16) const uint8_t CTR_DATA[kCtrCount][16] = {
    {0x00, 0x00, 0x00, 0x00, 0x05, 0x05, 0x05, 0x05, 0x0A, 0x0A, 0x0A, 0x0A, 0x0F, 0x0F, 0x0F, 0x0F},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x04, 0x04},
    {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},
    {0x00, 0x80, 0x80, 0x80, 0x80, 0x05, 0x80, 0x80, 0x80, 0x80, 0x0A, 0x80, 0x80, 0x80, 0x80, 0x0F},
    {0x01, 0x80, 0x80, 0x80, 0x80, 0x06, 0x80, 0x80, 0x80, 0x80, 0x0B, 0x80, 0x80, 0x80, 0x80, 0x0C},
    {0x02, 0x80, 0x80, 0x80, 0x80, 0x07, 0x80, 0x80, 0x80, 0x80, 0x08, 0x80, 0x80, 0x80, 0x80, 0x0D},
    {0x03, 0x80, 0x80, 0x80, 0x80, 0x04, 0x80, 0x80, 0x80, 0x80, 0x09, 0x80, 0x80, 0x80, 0x80, 0x0E},
    {0x80, 0x0A, 0x00, 0x0A, 0x0F, 0x80, 0x0F, 0x05, 0x0A, 0x00, 0x80, 0x00, 0x05, 0x0F, 0x05, 0x80},
    {0x00, 0x0A, 0x80, 0x80, 0x80, 0x05, 0x0F, 0x80, 0x80, 0x80, 0x0A, 0x00, 0x05, 0x80, 0x80, 0x0F},
    {0x80, 0x0B, 0x01, 0x0B, 0x0C, 0x80, 0x0C, 0x06, 0x0B, 0x01, 0x80, 0x01, 0x06, 0x0C, 0x06, 0x80},
    {0x01, 0x0B, 0x80, 0x80, 0x80, 0x06, 0x0C, 0x80, 0x80, 0x80, 0x0B, 0x01, 0x06, 0x80, 0x80, 0x0C},
    {0x80, 0x08, 0x02, 0x08, 0x0D, 0x80, 0x0D, 0x07, 0x08, 0x02, 0x80, 0x02, 0x07, 0x0D, 0x07, 0x80},
    {0x02, 0x08, 0x80, 0x80, 0x80, 0x07, 0x0D, 0x80, 0x80, 0x80, 0x08, 0x02, 0x07, 0x80, 0x80, 0x0D},
    {0x80, 0x09, 0x03, 0x09, 0x0E, 0x80, 0x0E, 0x04, 0x09, 0x03, 0x80, 0x03, 0x04, 0x0E, 0x04, 0x80},
    {0x03, 0x09, 0x80, 0x80, 0x80, 0x04, 0x0E, 0x80, 0x80, 0x80, 0x09, 0x03, 0x04, 0x80, 0x80, 0x0E},
};

#undef SHARED_TABLES

#define AES_INLINE static inline __attribute__((always_inline))

AES_INLINE __m128i load(const uint8_t (*block)[16], int index)
{
    return _mm_load_si128((const __m128i*)block[index]);
}
AES_INLINE __m128i lookup(__m128i table, __m128i index) { return _mm_shuffle_epi8(table, index); }
AES_INLINE __m128i loNibbles(__m128i s, __m128i mask) { return _mm_and_si128(s, mask); }
/* The high nibbles are masked before the shift: the compiler then keeps the two masked halves
 * and forms their sum with one XOR instead of masking the sum again. */
AES_INLINE __m128i hiNibbles(__m128i s, __m128i mask) { return _mm_srli_epi16(_mm_andnot_si128(mask, s), 4); }

/* The nibble tables of the field arithmetic, loaded once per block. */
struct GF16Tables {
    __m128i mask, inv, inv9, mul9;
};

AES_INLINE GF16Tables loadGF16(const uint8_t (*block)[16])
{
    GF16Tables t = {load(block, kCsize), load(block, kInv), load(block, kInv9), load(block, kMul9)};
    return t;
}

/* The inverse of every byte a y + b (0 for 0) as two nibble vectors that hold the
 * reciprocals of its nibbles. With j = a + b and D = 9 a^2 + a b + b^2 the inverse is
 * (a y + j) / D, and
 *   D / a = j b / a + 9 a = 1 / (1/j + 1/b) + 9 a,
 *   D / j = 9 a b / j + 9 a + b = 1 / (1/(9 a) + 1/(9 b)) + 9 a + b.
 * The reciprocal tables give 0x80 for 0: a sum holding it keeps its top bit and its
 * reciprocal is read as 0, the value of the fraction then; a nibble of the inverse that is 0
 * (a = 0 for the high one, j = 0 for the low one) comes out with its top bit set, and every
 * table read with it gives 0. Four shuffles and three XORs on the longest path, where the
 * logarithm form needed twice as many steps. */
AES_INLINE void inverse(const GF16Tables& t, __m128i s, __m128i* pLo, __m128i* pHi)
{
    const __m128i a = hiNibbles(s, t.mask);
    const __m128i b = loNibbles(s, t.mask);
    const __m128i a9 = lookup(t.mul9, a);
    const __m128i hi = lookup(t.inv, _mm_xor_si128(lookup(t.inv, _mm_xor_si128(a, b)), lookup(t.inv, b)));
    const __m128i lo = lookup(t.inv, _mm_xor_si128(lookup(t.inv9, a), lookup(t.inv9, b)));
    *pHi = _mm_xor_si128(hi, a9);
    *pLo = _mm_xor_si128(lo, _mm_xor_si128(a9, b));
}

AES_INLINE __m128i basisChange(__m128i s, __m128i mask, __m128i tableLo, __m128i tableHi)
{
    return _mm_xor_si128(lookup(tableLo, loNibbles(s, mask)), lookup(tableHi, hiNibbles(s, mask)));
}

AES_INLINE __m128i roundKey(const uint32_t* pKeys, int r)
{
    return _mm_load_si128((const __m128i*)(pKeys + 4 * r));
}

/* One block, shortest chain first: ShiftRows is merged into the shuffle of every MixColumns
 * term, so the four terms are independent (the serial modes wait for each block). */
AES_INLINE void encryptOne(__m128i* s, int rounds, const uint32_t* pKeys)
{
    const GF16Tables t = loadGF16(ENCODE_DATA);
    const __m128i affineLo = load(ENCODE_DATA, kFwdAffineLO), affineHi = load(ENCODE_DATA, kFwdAffineHI);
    const __m128i affine2Lo = load(ENCODE_DATA, kFwdAffine2xLO), affine2Hi = load(ENCODE_DATA, kFwdAffine2xHI);
    const __m128i affine3Lo = load(ENCODE_DATA, kFwdAffine3xLO), affine3Hi = load(ENCODE_DATA, kFwdAffine3xHI);
    const __m128i affineCnt = load(ENCODE_DATA, kFwdAffineCnt);

    *s = _mm_xor_si128(basisChange(*s, t.mask, load(ENCODE_DATA, kTransFwdLO), load(ENCODE_DATA, kTransFwdHI)),
                       roundKey(pKeys, 0));
    __m128i lo, hi;
    for (int r = 1; r < rounds; r++) {
        const __m128i k = _mm_xor_si128(roundKey(pKeys, r), affineCnt);
        inverse(t, *s, &lo, &hi);
        /* a = the S-box output without its constant; with R the rotation of every column by
         * one byte, MixColumns(ShiftRows(a)) = 2 s + 3 R(s) + R^2(s) + R^3(s) for
         * s = ShiftRows(a), with 2 a and 3 a from tables of their own; the constant vector
         * passes MixColumns unchanged (2 + 3 + 1 + 1 = 1). */
        __m128i a = _mm_xor_si128(lookup(affineLo, lo), lookup(affineHi, hi));
        __m128i a2 = _mm_xor_si128(lookup(affine2Lo, lo), lookup(affine2Hi, hi));
        __m128i a3 = _mm_xor_si128(lookup(affine3Lo, lo), lookup(affine3Hi, hi));
        __m128i x = _mm_xor_si128(lookup(a, load(ENCODE_DATA, kFwdShiftRowsROR2)),
                                  lookup(a, load(ENCODE_DATA, kFwdShiftRowsROR3)));
        __m128i y = _mm_xor_si128(lookup(a2, load(ENCODE_DATA, kFwdShiftRows)),
                                  lookup(a3, load(ENCODE_DATA, kFwdShiftRowsROR1)));
        *s = _mm_xor_si128(_mm_xor_si128(x, k), y);
    }
    inverse(t, *s, &lo, &hi);
    __m128i a = _mm_xor_si128(_mm_xor_si128(lookup(affineLo, lo), lookup(affineHi, hi)), affineCnt);
    a = _mm_xor_si128(lookup(a, load(ENCODE_DATA, kFwdShiftRows)), roundKey(pKeys, rounds));
    *s = basisChange(a, t.mask, load(ENCODE_DATA, kTransInvLO), load(ENCODE_DATA, kTransInvHI));
}

/* The state between rounds is kept after the next round's inverse affine map (the map is
 * affine, so it passes through the sums: the products come from tables carried through it,
 * and the round key is mapped once per round). */
AES_INLINE void decryptOne(__m128i* s, int rounds, const uint32_t* pKeys)
{
    const GF16Tables t = loadGF16(DECODE_DATA);
    const __m128i affineLo = load(DECODE_DATA, kInvAffineLO), affineHi = load(DECODE_DATA, kInvAffineHI);
    const __m128i affineCnt = load(DECODE_DATA, kInvAffineCnt);

    *s = _mm_xor_si128(basisChange(*s, t.mask, load(DECODE_DATA, kTransFwdLO), load(DECODE_DATA, kTransFwdHI)),
                       roundKey(pKeys, rounds));
    *s = _mm_xor_si128(basisChange(*s, t.mask, affineLo, affineHi), affineCnt);
    __m128i lo, hi;
    for (int r = rounds - 1; r > 0; r--) {
        const __m128i k = _mm_xor_si128(basisChange(roundKey(pKeys, r), t.mask, affineLo, affineHi), affineCnt);
        inverse(t, *s, &lo, &hi);
        /* InvMixColumns(InvShiftRows(v)) = the sum over k of R^k(InvShiftRows(c_k v)) with
         * c = (0E, 0B, 0D, 09) and R the rotation of every column by one byte. */
        __m128i x0 = _mm_xor_si128(lookup(load(DECODE_DATA, kInvAffMulE_Lo), lo), lookup(load(DECODE_DATA, kInvAffMulE_Hi), hi));
        __m128i x1 = _mm_xor_si128(lookup(load(DECODE_DATA, kInvAffMulB_Lo), lo), lookup(load(DECODE_DATA, kInvAffMulB_Hi), hi));
        __m128i x2 = _mm_xor_si128(lookup(load(DECODE_DATA, kInvAffMulD_Lo), lo), lookup(load(DECODE_DATA, kInvAffMulD_Hi), hi));
        __m128i x3 = _mm_xor_si128(lookup(load(DECODE_DATA, kInvAffMul9_Lo), lo), lookup(load(DECODE_DATA, kInvAffMul9_Hi), hi));
        __m128i x = _mm_xor_si128(lookup(x0, load(DECODE_DATA, kInvShiftRows)), lookup(x1, load(DECODE_DATA, kInvShiftRowsROR1)));
        __m128i y = _mm_xor_si128(lookup(x2, load(DECODE_DATA, kInvShiftRowsROR2)), lookup(x3, load(DECODE_DATA, kInvShiftRowsROR3)));
        *s = _mm_xor_si128(_mm_xor_si128(x, k), y);
    }
    /* The last round in the AES basis: the inverse goes there through the tables, round key
     * 0 through the basis change. */
    const __m128i k0 = basisChange(roundKey(pKeys, 0), t.mask, load(DECODE_DATA, kTransInvLO), load(DECODE_DATA, kTransInvHI));
    inverse(t, *s, &lo, &hi);
    __m128i v = _mm_xor_si128(lookup(load(DECODE_DATA, kInvOutTransLO), lo), lookup(load(DECODE_DATA, kInvOutTransHI), hi));
    *s = _mm_xor_si128(lookup(v, load(DECODE_DATA, kInvShiftRows)), k0);
}

/* The multi-block form. ShiftRows is left out of the middle rounds: after round r the state
 * is kept with its bytes in the order P_(r mod 4) (P_0 the identity, each next order with one
 * more ShiftRows left out), so the shuffles of the MixColumns terms become the powers of one
 * column rotation tau and the terms share their shuffles (three per round instead of four),
 * the round keys are put in the order of their round once per call, and the last round puts
 * the bytes back. The tables and the proof of the powers are in aes_composite_tables.py.
 * Four lanes: eight measured no faster on x86_64 (the rounds are bound by vector operations,
 * not by latency, from four lanes on) and do not fit the registers of i386. */
enum { kLanes = 4 };

struct LaneKeys {
    __m128i k[15]; /* round 0 to rounds, as the lanes add them */
};

AES_INLINE void prepareEncryptKeys(LaneKeys* K, int rounds, const uint32_t* pKeys)
{
    const __m128i affineCnt = load(ENCODE_DATA, kFwdAffineCnt);
    K->k[0] = roundKey(pKeys, 0);
    for (int r = 1; r < rounds; r++)
        K->k[r] = lookup(_mm_xor_si128(roundKey(pKeys, r), affineCnt), load(ENCODE_DATA, kFwdKeyOrder + (r & 3)));
    /* The last round works in the AES basis: the basis change is linear and commutes with the
     * byte order, so it is folded into the affine tables and this key. */
    K->k[rounds] = basisChange(_mm_xor_si128(roundKey(pKeys, rounds), affineCnt), load(ENCODE_DATA, kCsize),
                               load(ENCODE_DATA, kTransInvLO), load(ENCODE_DATA, kTransInvHI));
}

/* Round r (1 to rounds - 1) reads frame (r - 1) mod 4 and writes frame r mod 4: with A and
 * 2 A the S-box outputs, MixColumns is 2 A + 3 tau A + tau^2 A + tau^3 A
 * = C + tau C + tau^3 A for C = 2 A + tau A. */
AES_INLINE __m128i encryptRound(const GF16Tables& t, __m128i s, __m128i k, int f)
{
    __m128i lo, hi;
    inverse(t, s, &lo, &hi);
    __m128i a = _mm_xor_si128(lookup(load(ENCODE_DATA, kFwdAffineLO), lo), lookup(load(ENCODE_DATA, kFwdAffineHI), hi));
    __m128i a2 = _mm_xor_si128(lookup(load(ENCODE_DATA, kFwdAffine2xLO), lo), lookup(load(ENCODE_DATA, kFwdAffine2xHI), hi));
    __m128i x = _mm_xor_si128(lookup(a, load(ENCODE_DATA, kFwdTau3 + f)), k);
    __m128i c = _mm_xor_si128(lookup(a, load(ENCODE_DATA, kFwdTau + f)), a2);
    return _mm_xor_si128(_mm_xor_si128(lookup(c, load(ENCODE_DATA, kFwdTau + f)), c), x);
}

/* The basis change and round key 0 (k0, in the order of the block), then the first middle round. */
AES_INLINE __m128i encryptFirstRound(const GF16Tables& t, __m128i s, __m128i k0, __m128i k1)
{
    s = _mm_xor_si128(basisChange(s, t.mask, load(ENCODE_DATA, kTransFwdLO), load(ENCODE_DATA, kTransFwdHI)), k0);
    return encryptRound(t, s, k1, 0);
}

/* Rounds `first` to `rounds` of N lanes. */
template <int N>
AES_INLINE void encryptRoundsFrom(__m128i* s, int first, int rounds, const LaneKeys& K)
{
    const GF16Tables t = loadGF16(ENCODE_DATA);
    for (int r = first; r < rounds; r++) {
        const int f = (r - 1) & 3;
        const __m128i k = K.k[r];
        for (int i = 0; i < N; i++)
            s[i] = encryptRound(t, s[i], k, f);
    }
    const int f = (rounds - 1) & 3;
    const __m128i nativeLo = load(ENCODE_DATA, kFwdAffineNativeLO), nativeHi = load(ENCODE_DATA, kFwdAffineNativeHI);
    for (int i = 0; i < N; i++) {
        __m128i lo, hi;
        inverse(t, s[i], &lo, &hi);
        __m128i a = _mm_xor_si128(lookup(nativeLo, lo), lookup(nativeHi, hi));
        s[i] = _mm_xor_si128(lookup(a, load(ENCODE_DATA, kFwdLast + f)), K.k[rounds]);
    }
}

template <int N>
AES_INLINE void encryptLanes(__m128i* s, int rounds, const LaneKeys& K)
{
    const GF16Tables t = loadGF16(ENCODE_DATA);
    const __m128i transLo = load(ENCODE_DATA, kTransFwdLO), transHi = load(ENCODE_DATA, kTransFwdHI);
    for (int i = 0; i < N; i++)
        s[i] = _mm_xor_si128(basisChange(s[i], t.mask, transLo, transHi), K.k[0]);
    encryptRoundsFrom<N>(s, 1, rounds, K);
}

/* The middle rounds in decryption order: step j = rounds - 1 - r writes frame (j + 1) mod 4;
 * each round key is mapped through the inverse affine map and put in that order. */
AES_INLINE void prepareDecryptKeys(LaneKeys* K, int rounds, const uint32_t* pKeys)
{
    const __m128i mask = load(DECODE_DATA, kCsize), affineCnt = load(DECODE_DATA, kInvAffineCnt);
    const __m128i affineLo = load(DECODE_DATA, kInvAffineLO), affineHi = load(DECODE_DATA, kInvAffineHI);
    /* The first and last rounds fold their basis changes into tables: the first key is mapped
     * through the inverse affine map, the last one back to the AES basis. */
    K->k[rounds] = _mm_xor_si128(basisChange(roundKey(pKeys, rounds), mask, affineLo, affineHi), affineCnt);
    for (int r = rounds - 1; r > 0; r--) {
        const __m128i k = _mm_xor_si128(basisChange(roundKey(pKeys, r), mask, affineLo, affineHi), affineCnt);
        K->k[r] = lookup(k, load(DECODE_DATA, kInvKeyOrder + ((rounds - r) & 3)));
    }
    K->k[0] = basisChange(roundKey(pKeys, 0), mask, load(DECODE_DATA, kTransInvLO), load(DECODE_DATA, kTransInvHI));
}

/* InvMixColumns is X0 + tau (X1 + tau (X2 + tau X3)) with X_k the products by 0E, 0B, 0D, 09. */
template <int N>
AES_INLINE void decryptLanes(__m128i* s, int rounds, const LaneKeys& K)
{
    const GF16Tables t = loadGF16(DECODE_DATA);
    const __m128i transLo = load(DECODE_DATA, kInvAffineTransLO), transHi = load(DECODE_DATA, kInvAffineTransHI);
    for (int i = 0; i < N; i++)
        s[i] = _mm_xor_si128(basisChange(s[i], t.mask, transLo, transHi), K.k[rounds]);

    __m128i lo[N], hi[N];
    for (int r = rounds - 1; r > 0; r--) {
        const int f = (rounds - 1 - r) & 3;
        const __m128i k = K.k[r];
        for (int i = 0; i < N; i++) {
            inverse(t, s[i], &lo[i], &hi[i]);
            __m128i y = _mm_xor_si128(lookup(load(DECODE_DATA, kInvAffMul9_Lo), lo[i]), lookup(load(DECODE_DATA, kInvAffMul9_Hi), hi[i]));
            y = _mm_xor_si128(lookup(y, load(DECODE_DATA, kInvTau + f)), lookup(load(DECODE_DATA, kInvAffMulD_Lo), lo[i]));
            y = _mm_xor_si128(y, lookup(load(DECODE_DATA, kInvAffMulD_Hi), hi[i]));
            y = _mm_xor_si128(lookup(y, load(DECODE_DATA, kInvTau + f)), lookup(load(DECODE_DATA, kInvAffMulB_Lo), lo[i]));
            y = _mm_xor_si128(y, lookup(load(DECODE_DATA, kInvAffMulB_Hi), hi[i]));
            y = _mm_xor_si128(lookup(y, load(DECODE_DATA, kInvTau + f)), lookup(load(DECODE_DATA, kInvAffMulE_Lo), lo[i]));
            s[i] = _mm_xor_si128(_mm_xor_si128(y, k), lookup(load(DECODE_DATA, kInvAffMulE_Hi), hi[i]));
        }
    }
    const int f = (rounds - 1) & 3;
    const __m128i invLo = load(DECODE_DATA, kInvOutTransLO), invHi = load(DECODE_DATA, kInvOutTransHI);
    for (int i = 0; i < N; i++) {
        inverse(t, s[i], &lo[i], &hi[i]);
        __m128i v = _mm_xor_si128(lookup(invLo, lo[i]), lookup(invHi, hi[i]));
        s[i] = _mm_xor_si128(lookup(v, load(DECODE_DATA, kInvLast + f)), K.k[0]);
    }
}

__attribute__((noinline)) QEL_HOT_KERNEL void encryptWide(__m128i* s, int rounds, const LaneKeys& K)
{
    encryptLanes<kLanes>(s, rounds, K);
}
__attribute__((noinline)) QEL_HOT_KERNEL void encryptWideFrom3(__m128i* s, int rounds, const LaneKeys& K)
{
    encryptRoundsFrom<kLanes>(s, 3, rounds, K);
}
__attribute__((noinline)) QEL_HOT_KERNEL void decryptWide(__m128i* s, int rounds, const LaneKeys& K)
{
    decryptLanes<kLanes>(s, rounds, K);
}

}  // namespace

extern "C" const cpAesBlockSet cpAesBlocks = {SafeEncrypt_RIJ128, SafeDecrypt_RIJ128, nullptr, nullptr, 0};

extern "C" QEL_HOT_KERNEL void SafeEncrypt_RIJ128(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                                                  const void* /* pTable */)
{
    __m128i s = _mm_loadu_si128((const __m128i*)pIn);
    encryptOne(&s, rounds, pKeys);
    _mm_storeu_si128((__m128i*)pOut, s);
}

extern "C" QEL_HOT_KERNEL void SafeDecrypt_RIJ128(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                                                  const void* /* pTable */)
{
    __m128i s = _mm_loadu_si128((const __m128i*)pIn);
    decryptOne(&s, rounds, pKeys);
    _mm_storeu_si128((__m128i*)pOut, s);
}

/* Whole groups of kLanes blocks in the multi-block form, then the rest one at a time. */
extern "C" QEL_HOT_KERNEL void SafeEncryptBlocks_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds,
                                                        const uint32_t* pKeys)
{
    if (blocks >= kLanes) {
        LaneKeys K;
        prepareEncryptKeys(&K, rounds, pKeys);
        for (; blocks >= kLanes; blocks -= kLanes, pIn += 16 * kLanes, pOut += 16 * kLanes) {
            __m128i s[kLanes];
            for (int i = 0; i < kLanes; i++)
                s[i] = _mm_loadu_si128((const __m128i*)(pIn + 16 * i));
            encryptWide(s, rounds, K);
            for (int i = 0; i < kLanes; i++)
                _mm_storeu_si128((__m128i*)(pOut + 16 * i), s[i]);
        }
        cpCtWipe(&K, sizeof(K)); /* round keys and values derived from them */
    }
    for (; blocks > 0; blocks--, pIn += 16, pOut += 16)
        SafeEncrypt_RIJ128(pIn, pOut, rounds, pKeys, nullptr);
}

extern "C" QEL_HOT_KERNEL void SafeDecryptBlocks_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds,
                                                        const uint32_t* pKeys)
{
    if (blocks >= kLanes) {
        LaneKeys K;
        prepareDecryptKeys(&K, rounds, pKeys);
        __m128i s[kLanes];
        for (; blocks >= kLanes; blocks -= kLanes, pIn += 16 * kLanes, pOut += 16 * kLanes) {
            for (int i = 0; i < kLanes; i++)
                s[i] = _mm_loadu_si128((const __m128i*)(pIn + 16 * i));
            decryptWide(s, rounds, K);
            for (int i = 0; i < kLanes; i++)
                _mm_storeu_si128((__m128i*)(pOut + 16 * i), s[i]);
        }
        cpCtWipe(s, sizeof s); /* the last plaintext blocks */
        cpCtWipe(&K, sizeof(K)); /* round keys and values derived from them */
    }
    for (; blocks > 0; blocks--, pIn += 16, pOut += 16)
        SafeDecrypt_RIJ128(pIn, pOut, rounds, pKeys, nullptr);
}

extern "C" void TransformNative2Composite(uint8_t* pOut, const uint8_t* pIn)
{
    const __m128i mask = load(DECODE_DATA, kCsize);
    __m128i s = _mm_loadu_si128((const __m128i*)pIn);
    s = basisChange(s, mask, load(DECODE_DATA, kTransFwdLO), load(DECODE_DATA, kTransFwdHI));
    _mm_storeu_si128((__m128i*)pOut, s);
}

extern "C" void ConvertRoundKeys_RIJ128(uint32_t* pEncKeys, uint32_t* pDecKeys, int rounds)
{
    for (int r = 0; r <= rounds; r++) {
        TransformNative2Composite((uint8_t*)(pEncKeys + 4 * r), (const uint8_t*)(pEncKeys + 4 * r));
        TransformNative2Composite((uint8_t*)(pDecKeys + 4 * r), (const uint8_t*)(pDecKeys + 4 * r));
    }
}

/* The S-box as the block functions compute it: into the composite basis, the inversion, and
 * the affine map with its way back to the AES basis folded into the tables; then the constant. */
extern "C" uint32_t SubWord_RIJ128(uint32_t w)
{
    const GF16Tables t = loadGF16(ENCODE_DATA);
    __m128i s = basisChange(_mm_cvtsi32_si128((int)w), t.mask, load(ENCODE_DATA, kTransFwdLO),
                            load(ENCODE_DATA, kTransFwdHI));
    __m128i lo, hi;
    inverse(t, s, &lo, &hi);
    s = _mm_xor_si128(lookup(load(ENCODE_DATA, kFwdAffineNativeLO), lo), lookup(load(ENCODE_DATA, kFwdAffineNativeHI), hi));
    return (uint32_t)_mm_cvtsi128_si32(s) ^ 0x63636363u;
}

namespace {

/* Rounds 1 and 2 of the CTR groups. In round 1 the columns other than the orbit of byte 15
 * are the same for the four blocks of a group, and the four copies of that column go through
 * one vector. Round 2 is linear after its S-box, and its input is the shared columns plus one
 * column of each block: the shared part goes through the round once, and every block adds the
 * MixColumns of its own column, spread from A and 2 A of the copies. The shared parts are kept
 * while counter bytes 0 to 14 stay. */
struct CtrFirstRounds {
    __m128i k0, k1;     /* round keys 0 and 1 packed like the column copies */
    __m128i shared;     /* round 2 output of the shared columns, round key 2 included */
    uint64_t hi, lo;    /* counter bytes 0 to 14 it belongs to (lo without its last byte) */
    bool valid;
};

/* kCtrGroups groups of four blocks at once, their column copies side by side. */
enum { kCtrGroups = 4 };

__attribute__((noinline)) QEL_HOT_KERNEL void ctrFirstRounds(CtrFirstRounds* c, const cpCounter16* counter,
                                                             const LaneKeys& K, __m128i (*s)[kLanes])
{
    const GF16Tables t = loadGF16(ENCODE_DATA);
    const __m128i block = cpCounter16Block(counter);
    if (!c->valid || c->hi != counter->hi || c->lo != (counter->lo >> 8)) {
        const __m128i rest = _mm_and_si128(encryptFirstRound(t, block, K.k[0], K.k[1]), load(CTR_DATA, kCtrRest));
        c->shared = encryptRound(t, rest, K.k[2], 1);
        c->hi = counter->hi;
        c->lo = counter->lo >> 8;
        c->valid = true;
    }
    __m128i z[kCtrGroups];
    z[0] = _mm_add_epi8(lookup(block, load(CTR_DATA, kCtrPack)), load(CTR_DATA, kCtrIncrements));
    for (int g = 1; g < kCtrGroups; g++)
        z[g] = _mm_add_epi8(z[g - 1], load(CTR_DATA, kCtrStep));
    for (int g = 0; g < kCtrGroups; g++) {
        __m128i lo, hi;
        inverse(t, encryptFirstRound(t, z[g], c->k0, c->k1), &lo, &hi);
        __m128i a = _mm_xor_si128(lookup(load(ENCODE_DATA, kFwdAffineLO), lo), lookup(load(ENCODE_DATA, kFwdAffineHI), hi));
        __m128i a2 = _mm_xor_si128(lookup(load(ENCODE_DATA, kFwdAffine2xLO), lo), lookup(load(ENCODE_DATA, kFwdAffine2xHI), hi));
        for (int m = 0; m < 4; m++) {
            __m128i x = _mm_xor_si128(lookup(a, load(CTR_DATA, kCtrSpread + 2 * m)), lookup(a2, load(CTR_DATA, kCtrSpread + 2 * m + 1)));
            s[g][m] = _mm_xor_si128(c->shared, x);
        }
    }
}

}  // namespace

extern "C" QEL_HOT_KERNEL void SafeEncryptCTR_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds,
                                                     const uint32_t* pKeys, uint8_t* pCounter, int ctrBits)
{
    cpCounter16 counter;
    cpCounter16Load(&counter, pCounter, ctrBits);
    /* The counter blocks are made in registers, kLanes at a time, and go straight to the lanes;
     * kCtrGroups groups whose blocks differ in their last byte only (a field of 8 bits or more
     * and no carry out of that byte) share most of the first two rounds. */
    static_assert(kLanes == 4, "the CTR groups are the four column copies of one vector");
    if (blocks >= kLanes) {
        LaneKeys K;
        prepareEncryptKeys(&K, rounds, pKeys);
        CtrFirstRounds first;
        first.k0 = lookup(K.k[0], load(CTR_DATA, kCtrPack));
        first.k1 = lookup(K.k[1], load(CTR_DATA, kCtrPack));
        first.valid = false;
        const int batch = kCtrGroups * kLanes;
        __m128i groups[kCtrGroups][kLanes], s[kLanes];
        while (blocks >= kLanes) {
            if (blocks >= batch && ctrBits >= 8 && (counter.lo & 0xFF) <= 0xFF - (batch - 1)) {
                ctrFirstRounds(&first, &counter, K, groups);
                for (int g = 0; g < kCtrGroups; g++) {
                    encryptWideFrom3(groups[g], rounds, K);
                    for (int i = 0; i < kLanes; i++) {
                        __m128i x = _mm_xor_si128(groups[g][i], _mm_loadu_si128((const __m128i*)(pIn + 16 * i)));
                        _mm_storeu_si128((__m128i*)(pOut + 16 * i), x);
                        cpCounter16Step(&counter);
                    }
                    blocks -= kLanes;
                    pIn += 16 * kLanes;
                    pOut += 16 * kLanes;
                }
                continue;
            }
            for (int i = 0; i < kLanes; i++) {
                s[i] = cpCounter16Block(&counter);
                cpCounter16Step(&counter);
            }
            encryptWide(s, rounds, K);
            for (int i = 0; i < kLanes; i++) {
                __m128i x = _mm_xor_si128(s[i], _mm_loadu_si128((const __m128i*)(pIn + 16 * i)));
                _mm_storeu_si128((__m128i*)(pOut + 16 * i), x);
            }
            blocks -= kLanes;
            pIn += 16 * kLanes;
            pOut += 16 * kLanes;
        }
        cpCtWipe(groups, sizeof groups); /* keystream */
        cpCtWipe(s, sizeof s);
        cpCtWipe(&first, sizeof(first));
        cpCtWipe(&K, sizeof(K)); /* round keys and values derived from them */
    }
    for (; blocks > 0; blocks--, pIn += 16, pOut += 16) {
        __m128i s = cpCounter16Block(&counter);
        cpCounter16Step(&counter);
        encryptOne(&s, rounds, pKeys);
        _mm_storeu_si128((__m128i*)pOut, _mm_xor_si128(s, _mm_loadu_si128((const __m128i*)pIn)));
    }
    _mm_storeu_si128((__m128i*)pCounter, cpCounter16Block(&counter));
}

extern "C" QEL_HOT_KERNEL void SafeDecryptCBC_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds,
                                                     const uint32_t* pKeys, uint8_t* pChain)
{
    __m128i prev = _mm_loadu_si128((const __m128i*)pChain);
    /* Every ciphertext block of a group is read before any output of the group is written, so
     * out may equal in. */
    if (blocks >= kLanes) {
        LaneKeys K;
        prepareDecryptKeys(&K, rounds, pKeys);
        __m128i c[kLanes], s[kLanes];
        for (; blocks >= kLanes; blocks -= kLanes, pIn += 16 * kLanes, pOut += 16 * kLanes) {
            for (int i = 0; i < kLanes; i++)
                s[i] = c[i] = _mm_loadu_si128((const __m128i*)(pIn + 16 * i));
            decryptWide(s, rounds, K);
            _mm_storeu_si128((__m128i*)pOut, _mm_xor_si128(s[0], prev));
            for (int i = 1; i < kLanes; i++)
                _mm_storeu_si128((__m128i*)(pOut + 16 * i), _mm_xor_si128(s[i], c[i - 1]));
            prev = c[kLanes - 1];
        }
        cpCtWipe(s, sizeof s); /* the last blocks before the chaining XOR */
        cpCtWipe(&K, sizeof(K)); /* round keys and values derived from them */
    }
    for (; blocks > 0; blocks--, pIn += 16, pOut += 16) {
        const __m128i c = _mm_loadu_si128((const __m128i*)pIn);
        __m128i s = c;
        decryptOne(&s, rounds, pKeys);
        _mm_storeu_si128((__m128i*)pOut, _mm_xor_si128(s, prev));
        prev = c;
    }
    _mm_storeu_si128((__m128i*)pChain, prev);
}
