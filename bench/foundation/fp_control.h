// The floating-point state watched around every timed run: the x87 control and status
// words (tb87, global g_ctrl87) and MXCSR (tbSSX, global g_ssx). Before a run the x87 flags
// are cleared and the vector registers filled with all-one bits; after it the current words
// are ORed into the objects, which then tell whether an exception other than the precision
// exception was flagged.
#pragma once

#include <stdint.h>

#include "foundation/tb_string.h"

// The calling thread's x87 unit, through qelFpuSsx4TS.
class ts87Base {
public:
    // The parts of the default CW: 53-bit precision, round to nearest, every exception
    // masked except zero-divide (-W: only the precision exception masked, 0x20).
    static uint32_t Precision;  // 0x200
    static uint32_t Exception;  // 0x3B
    static uint32_t Rounding;   // 0

    ts87Base() { setDefault(); }

    static void setDefault();   // clear the flags, CW := defaults under the mask 0xF3F
    static void clear();        // clear the exception flags
    static uint32_t getCW();
    static uint32_t getSW();
    static void set(uint32_t value, uint32_t mask);  // clear the flags, then set under mask
    static void enableExceptions();
    static void disableExceptions();
    static void disableInexactException();

    // Rounding, precision and the masked exceptions, each name followed by a blank.
    static tbString strCW(uint32_t c);
    // The raised flags ("?" marks a bad one, "_" the precision flag), or "Ok".
    static tbString strSW(uint32_t s);
};

// The calling thread's MXCSR; does nothing (get answers 0) without SSE.
class tsSSXBase {
public:
    // The parts of the default MXCSR: all exceptions masked (-W: only precision, 0x1000),
    // round to nearest, flush to zero.
    static uint32_t Exception;  // 0x1F80
    static uint32_t Rounding;   // 0
    static uint32_t FlushZero;  // 0x8000

    tsSSXBase();  // SSE from the feature mask; setDefault()

    void setDefault();  // MXCSR := defaults under 0xFFBF (denormals-are-zero untouched)
    void destroy();     // all-one bits into the vector registers 0..7
    void clear();       // clear the six exception flags
    uint32_t get() const;
    void set(uint32_t value, uint32_t mask);
    void enableExceptions();
    void disableExceptions();
    void disableInexactException();

    tbString strCW(uint32_t c) const;
    tbString strExceptionState(uint32_t c) const;

    bool m_hasSSE;
};

class tb87 {
public:
    tb87();
    tb87(const tb87& other);
    tb87& operator=(const tb87& other);
    ~tb87() { delete m_base; }

    void init();   // forget the words read, load the default CW
    void clear();  // forget the words read, clear the x87 flags
    void start();  // before a timed run: clear the x87 flags
    void stop();   // after a timed run: OR in the current SW and CW

    uint32_t getCW() const { return m_cw; }
    uint32_t getSW() const { return m_sw; }
    tbString strCW() const { return ts87Base::strCW(m_cw); }
    tbString strSW() const { return ts87Base::strSW(m_sw); }
    bool badStatus() const { return strSW().found("?"); }

    // Takes effect at the next init.
    static void setExceptionValue(uint32_t v) { ts87Base::Exception = v; }

    ts87Base* m_base;
    uint32_t m_cw;
    uint32_t m_sw;
};

class tbSSX {
public:
    tbSSX();
    tbSSX(const tbSSX& other);
    tbSSX& operator=(const tbSSX& other);
    ~tbSSX() { delete m_base; }

    void init();   // forget the value read, fill the vector registers, load the default
    void clear();  // forget the value read, fill the vector registers, clear the flags
    void start();  // before a timed run: fill the vector registers (flags stay)
    void stop();   // after a timed run: OR in the current MXCSR

    uint32_t get() const { return m_mxcsr; }
    tbString strCW() const { return m_base->strCW(m_mxcsr); }
    tbString strExceptionState() const { return m_base->strExceptionState(m_mxcsr); }
    bool badStatus() const { return strExceptionState().found("?"); }

    // Takes effect at the next init.
    static void setExceptionValue(uint32_t v) { tsSSXBase::Exception = v; }

    tsSSXBase* m_base;
    uint32_t m_mxcsr;
};

extern tb87 g_ctrl87;
extern tbSSX g_ssx;
