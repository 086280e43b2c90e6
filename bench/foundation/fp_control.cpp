/*
 * Sets, reads and names the control and status bits of the x87 unit and of the SSE register MXCSR,
 * passing each register access to qelFpuSsx4TS. The static values are the defaults that setDefault
 * loads, so a change to them shows only at the next load. The wrappers tb87 and tbSSX record state
 * around a stretch of code: start resets the processor's side, and stop ORs what it reads into the
 * members, so several pairs accumulate until init or clear. Constructing, copying or assigning a
 * wrapper also reloads the defaults into the processor.
 */
#include "foundation/fp_control.h"

#include "foundation/cpu_support.h"
#include "foundation/fp_primitives.h"

// Constants, so they are in place before the constructors of the global objects below read them.
// In Exception a set bit masks an exception: 0x3B masks all six but Zerodivide (0x4).
uint32_t ts87Base::Precision = 0x200;
uint32_t ts87Base::Exception = 0x3B;
uint32_t ts87Base::Rounding = 0;

// Here the six mask bits lie seven places higher than in the x87 word: 0x3F << 7 = 0x1F80, all
// masked.
uint32_t tsSSXBase::Exception = 0x1F80;
uint32_t tsSSXBase::Rounding = 0;
uint32_t tsSSXBase::FlushZero = 0x8000;

// Built in this order when the program starts; building loads the default control values.
tb87 g_ctrl87;
tbSSX g_ssx;

namespace {

struct BitName {
    uint32_t bits;
    const char* name;
};

const BitName roundingBits87[] = {{0xC00, "Zero "}, {0x800, "Up "}, {0x400, "Down "}, {0, "Near "}};
const BitName precisionBits87[] = {{0, "24 "}, {0x200, "53 "}, {0x300, "64 "}};
const BitName exceptionControlBits87[] = {{0x1, "Invalid "},   {0x2, "Denormal "}, {0x4, "Zerodivide "},
                                          {0x8, "Overflow "},  {0x10, "Underflow "}, {0x20, "Inexact "}};
const BitName exceptionStatusBits87[] = {{0x1, "?Invalid "},  {0x2, "?Denormal "},   {0x4, "?Zerodivide "},
                                         {0x8, "?Overflow "}, {0x10, "?Underflow "}, {0x20, "_Inexact "}};
const BitName roundingBitsSSX[] = {{0x6000, "Zero "}, {0x4000, "Up "}, {0x2000, "Down "}, {0, "Near "}};
const BitName exceptionControlBitsSSX[] = {{0x80, "Invalid "},   {0x100, "Denormal "},
                                           {0x200, "Zerodivide "}, {0x400, "Overflow "},
                                           {0x800, "Underflow "},  {0x1000, "Inexact "}};
const BitName flushZeroBitSSX[] = {{0x8000, "FlushToZero "}, {0, "NoFlushToZero "}};
const BitName exceptionStatusBitsSSX[] = {{0x1, "?Invalid "},  {0x2, "?Denormal "},   {0x4, "?Zerodivide "},
                                          {0x8, "?Overflow "}, {0x10, "?Underflow "}, {0x20, "_Inexact "}};

const char kNoSSE[] = "cpu has not SSX extension";

// The name of the field value `value`; nothing when the table has none.
template <size_t N>
void appendField(tbString& text, const BitName (&table)[N], uint32_t value)
{
    // Equality and not a bit test: "Zero " is 0xC00, the bits of "Up " and "Down " together, and
    // "Near " is 0, which no bit test would find.
    for (const BitName& b : table)
        if (b.bits == value) {
            text << b.name;
            return;
        }
}

// The names of the set bits of `value`, in table order.
template <size_t N>
void appendBits(tbString& text, const BitName (&table)[N], uint32_t value)
{
    for (const BitName& b : table)
        if (value & b.bits)
            text << b.name;
}

}  // namespace

// --- ts87Base -------------------------------------------------------------------------------

void ts87Base::setDefault()
{
    // The pending flags go first, because unmasking an exception whose flag is still set would
    // raise it at a following x87 instruction.
    qelFpuSsx4TS(FPU_CLEAR, 0, 0);
    // The mask spans rounding (0xC00), precision (0x300) and exceptions (0x3F); the initial
    // defaults combine to 0x23B.
    qelFpuSsx4TS(FPU_SET_CW, Precision | Exception | Rounding, 0xF3F);
}

void ts87Base::clear() { qelFpuSsx4TS(FPU_CLEAR, 0, 0); }
uint32_t ts87Base::getCW() { return qelFpuSsx4TS(FPU_GET_CW, 0, 0); }
uint32_t ts87Base::getSW() { return qelFpuSsx4TS(FPU_GET_SW, 0, 0); }

void ts87Base::set(uint32_t value, uint32_t mask)
{
    clear();
    qelFpuSsx4TS(FPU_SET_CW, value, mask);
}

void ts87Base::enableExceptions() { qelFpuSsx4TS(FPU_SET_CW, 0, 0x3F); }
void ts87Base::disableExceptions() { qelFpuSsx4TS(FPU_SET_CW, 0x3F, 0x3F); }
// Keeps the other five exception masks as they are and adds only 0x20.
void ts87Base::disableInexactException() { qelFpuSsx4TS(FPU_SET_CW, (getCW() & 0x3F) | 0x20, 0x3F); }

tbString ts87Base::strCW(uint32_t c)
{
    tbString text;
    appendField(text, roundingBits87, c & 0xC00);
    appendField(text, precisionBits87, c & 0x300);
    // Names the exceptions that are masked, not those enabled: 0x23B reads "Near 53 Invalid
    // Denormal Overflow Underflow Inexact ".
    appendBits(text, exceptionControlBits87, c & 0x3F);
    return text;
}

tbString ts87Base::strSW(uint32_t s)
{
    tbString text;
    appendBits(text, exceptionStatusBits87, s & 0x3F);
    return text.empty() ? tbString("Ok") : text;
}

// --- tsSSXBase ------------------------------------------------------------------------------

tsSSXBase::tsSSXBase()
{
    uint64_t features = 0;
    // Must be settled before setDefault below, since it gates the register accesses of this class:
    // without SSE the setters do nothing and get returns 0.
    m_hasSSE = qelGetCpuFeatures(&features, nullptr) == 0 && (features & qelCPUID_SSE);
    setDefault();
}

void tsSSXBase::setDefault()
{
    // The mask takes in the six status flags, so loading the defaults also zeroes them. It leaves
    // out 0x40, the denormals-are-zero bit, which early SSE processors do not have.
    if (m_hasSSE)
        qelFpuSsx4TS(SSX_SET, Exception | Rounding | FlushZero, 0xFFBF);
}

void tsSSXBase::destroy()
{
    if (m_hasSSE)
        qelFpuSsx4TS(SSX_DESTROY, 0, 0);
}

// Writes zeros to the six status flags only; the control bits stay.
void tsSSXBase::clear() { set(0, 0x3F); }
uint32_t tsSSXBase::get() const { return m_hasSSE ? qelFpuSsx4TS(SSX_GET, 0, 0) : 0; }

void tsSSXBase::set(uint32_t value, uint32_t mask)
{
    if (m_hasSSE)
        qelFpuSsx4TS(SSX_SET, value, mask);
}

void tsSSXBase::enableExceptions() { set(0, 0x1F80); }
void tsSSXBase::disableExceptions() { set(0x1F80, 0x1F80); }
// Same scheme as the x87 version, with the Inexact mask at 0x1000.
void tsSSXBase::disableInexactException() { set((get() & 0x1F80) | 0x1000, 0x1F80); }

tbString tsSSXBase::strCW(uint32_t c) const
{
    if (!m_hasSSE)
        return tbString(kNoSSE);
    tbString text;
    appendField(text, roundingBitsSSX, c & 0x6000);
    appendBits(text, exceptionControlBitsSSX, c & 0x1F80);
    appendField(text, flushZeroBitSSX, c & 0x8000);
    return text;
}

tbString tsSSXBase::strExceptionState(uint32_t c) const
{
    if (!m_hasSSE)
        return tbString(kNoSSE);
    tbString text;
    appendBits(text, exceptionStatusBitsSSX, c & 0x3F);
    return text.empty() ? tbString("Ok") : text;
}

// --- tb87 -----------------------------------------------------------------------------------

tb87::tb87() : m_base(new ts87Base), m_cw(0), m_sw(0) { init(); }

tb87::tb87(const tb87& other) : m_base(new ts87Base), m_cw(0), m_sw(0)
{
    // init zeroes the recorded words, so the copies must follow it. The base object is not shared:
    // each wrapper makes its own.
    init();
    m_cw = other.m_cw;
    m_sw = other.m_sw;
}

tb87& tb87::operator=(const tb87& other)
{
    init();
    m_cw = other.m_cw;
    m_sw = other.m_sw;
    return *this;
}

void tb87::init()
{
    m_cw = m_sw = 0;
    ts87Base::setDefault();
}

void tb87::clear()
{
    // Unlike init, this does not reload the default control word.
    m_cw = m_sw = 0;
    ts87Base::clear();
}

void tb87::start() { ts87Base::clear(); }

void tb87::stop()
{
    // ORed so that a flag raised in an earlier start/stop pair is not lost; start leaves both
    // members alone.
    m_sw |= ts87Base::getSW();
    m_cw |= ts87Base::getCW();
}

// --- tbSSX ----------------------------------------------------------------------------------

tbSSX::tbSSX() : m_base(new tsSSXBase), m_mxcsr(0) { init(); }

tbSSX::tbSSX(const tbSSX& other) : m_base(new tsSSXBase), m_mxcsr(0)
{
    init();
    m_mxcsr = other.m_mxcsr;
}

tbSSX& tbSSX::operator=(const tbSSX& other)
{
    init();
    m_mxcsr = other.m_mxcsr;
    return *this;
}

void tbSSX::init()
{
    m_mxcsr = 0;
    m_base->destroy();
    m_base->setDefault();
}

void tbSSX::clear()
{
    m_mxcsr = 0;
    // Unlike init, this zeroes the status flags after the destroy command and does not load the
    // default control bits.
    m_base->destroy();
    m_base->clear();
}

void tbSSX::start() { m_base->destroy(); }
// Without SSE get returns 0, so the recorded value stays as it was.
void tbSSX::stop() { m_mxcsr |= m_base->get(); }
