// Machine-level access to the x87 control and status words and to MXCSR. The framework
// reaches the hardware only through qelFpuSsx4TS; the qel_* routines below are a second,
// self-contained family with their own control-word format.
#pragma once

#include <stdint.h>

// Operations of qelFpuSsx4TS. A "set" computes (old & ~mask) | (value & mask).
enum {
    FPU_SET_CW = 1,     // returns the CW before the change
    FPU_GET_CW = 2,
    FPU_GET_SW = 3,
    FPU_CLEAR = 4,      // clears the x87 exception flags; returns the SW read before
    SSX_SET = 5,        // returns the MXCSR before the change
    SSX_GET = 6,
    SSX_DESTROY = 7     // all-one bits into vector registers 0..7; returns 0
};

// One entry for all seven primitives; unknown operations change nothing and return 0.
uint32_t qelFpuSsx4TS(uint32_t op, uint32_t value, uint32_t mask);

uint32_t tb_set_cw_fpu(uint32_t value, uint32_t mask);
uint32_t tb_get_cw_fpu();
uint32_t tb_get_sw_fpu();
uint32_t tb_clear_fpu();
uint32_t tb_set_ssx(uint32_t value, uint32_t mask);
uint32_t tb_get_ssx();
uint32_t tb_destroy_ssx();

// The abstract control format of qel_control87, qel_status87 and qel_clear87.
enum {
    QEL_EM_INVALID = 0x10,
    QEL_EM_DENORMAL = 0x80000,
    QEL_EM_ZERODIVIDE = 0x8,
    QEL_EM_OVERFLOW = 0x4,
    QEL_EM_UNDERFLOW = 0x2,
    QEL_EM_INEXACT = 0x1,
    QEL_MCW_RC = 0x300,
    QEL_RC_NEAR = 0x0,
    QEL_RC_DOWN = 0x100,
    QEL_RC_UP = 0x200,
    QEL_RC_CHOP = 0x300,
    QEL_MCW_PC = 0x30000,
    QEL_PC_64 = 0x0,
    QEL_PC_53 = 0x10000,
    QEL_PC_24 = 0x20000,
    QEL_IC_AFFINE = 0x40000
};

// Conversions between the x87 CW (or the SW's flags) and the abstract format.
uint32_t qelCwToAbstract(uint32_t cw);
uint32_t qelAbstractToCw(uint32_t control);

uint32_t qel_control87(uint32_t value, uint32_t mask);
uint32_t qel_status87();
uint32_t qel_clear87();
void qel_set_cw_fpu(uint32_t cw);
void qel_set_rcpc_fpu(uint32_t value, uint32_t mask);
void qel_set_cw_ssx(uint32_t mxcsr);
void qel_set_rc_ssx(uint32_t rc);
uint32_t qel_clear_ssx();
int qel_tst_daz_ssx();
int qel_isnan(double x);
int qel_finite(double x);
