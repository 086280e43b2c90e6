// The test base class: construction, selection, parameters, test data and the defaults of
// the operations a derived test replaces.
#include "session/tb_test.h"

#include <climits>

#include "foundation/tb_cstream.h"
#include "foundation/tb_istream.h"
#include "foundation/tb_trace.h"
#include "session/tb_run_settings.h"

// These statics are shared by all tests. Of them, initSettings resets only m_currentResult; the
// vector counters run on from one allocate call to the next.
tbResult tbTest::m_currentResult = TB_RES_UNDEFINED;
bool tbTest::m_cache = false;
int tbTest::m_hot = 0;
bool tbTest::m_pressing = false;
int tbTest::m_numParmsColm = 0;
int tbTest::m_numResultColm = 0;
int tbTest::m_vectorNum = 0;
int tbTest::m_vectorShift = 0;

// Splits the tag at its first two slashes: "a/b/c" gives name a, description b and macro c.
// Missing parts become empty, and further slashes stay in the macro, so "a/b/c/d" gives macro c/d.
tbTestInfo::tbTestInfo(tbString tag)
{
    const int first = tag.find("/");
    if (first == tbString::npos) {
        name = tag;
        description = "";
        macro = "";
        return;
    }
    name = tag.substr(0, first);
    const int second = tag.find("/", first + 1);
    if (second == tbString::npos) {
        description = tag.substr(first + 1);
        macro = "";
    } else {
        // The length leaves out both slashes: in "a/bc/d" they stand at 1 and 4, which gives 2.
        description = tag.substr(first + 1, second - first - 1);
        macro = tag.substr(second + 1);
    }
}

// Each constructor sets the pointers of its own calling form and leaves the others null; construct
// does the common rest.
tbTest::tbTest(tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName, tbString srcPath, tbString tag)
    : m_funcLoop(funcLoop), m_funcStat(funcStat), m_funcCall(nullptr), m_funcInit(nullptr), m_oldMethod(nullptr)
{
    construct(funcName, srcPath, tag);
}

tbTest::tbTest(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat,
               tbString funcName, tbString srcPath, tbString tag)
    : m_funcLoop(funcLoop), m_funcStat(funcStat), m_funcCall(funcCall), m_funcInit(funcInit), m_oldMethod(nullptr)
{
    construct(funcName, srcPath, tag);
}

tbTest::tbTest(tbOldMethod oldMethod, tbString funcName, tbString srcPath, tbString tag)
    : m_funcLoop(nullptr), m_funcStat(nullptr), m_funcCall(nullptr), m_funcInit(nullptr), m_oldMethod(oldMethod)
{
    construct(funcName, srcPath, tag);
}

void tbTest::construct(tbString funcName, tbString srcPath, tbString tag)
{
    m_deprecatedRow = false;
    m_funcName = funcName;
    m_srcName = srcPath.getFileName();
    m_info = tbTestInfo(tag);
    m_result = TB_RES_UNDEFINED;
    m_firstStep = true;
    m_badStatus87 = false;
    m_badStatusSSX = false;
    // Has to be null before initSettings, which deletes whatever this pointer holds.
    m_pCacheIterator = nullptr;
    m_cacheRetry = false;
    initSettings();
}

tbTest::~tbTest()
{
    // The cache iterator is the only parameter the test owns; the others in m_parms belong to
    // whoever registered them and are merely forgotten.
    dropCacheIterator();
    m_parms.clear();
}

void tbTest::dropCacheIterator()
{
    delete m_pCacheIterator;
    m_pCacheIterator = nullptr;
}

void tbTest::initSettings()
{
    m_badStatus87 = false;
    m_badStatusSSX = false;
    m_currentResult = TB_RES_UNDEFINED;
    // m_parms may still hold the deleted iterator, so the list must be cleared before anything
    // walks it again.
    dropCacheIterator();
    m_cacheRetry = false;
    m_deprecatedRow = false;
    m_firstStep = true;
    m_parms.clear();
}

namespace {

// Exact name match; a missing list counts as empty.
bool inHotList(const tbString& name)
{
    if (g_pHotList == nullptr)
        return false;
    for (tbStringList::iterator it = g_pHotList->begin(); it != g_pHotList->end(); ++it)
        if (*it == name)
            return true;
    return false;
}

}  // namespace

// The session's conditions come first. With m_hot at 2 a test must also be in the hot list; other
// values do not restrict the choice.
bool tbTest::tobeRun(tbConditions& conditions)
{
    if (!conditions.tobeRun(this))
        return false;
    return m_hot != 2 || inHotList(m_funcName);
}

bool tbTest::isHotLine()
{
    return inHotList(m_funcName);
}

int tbTest::compareFunc(const tbTest* other) const
{
    return m_funcName.compare(other->m_funcName);
}

void tbTest::funcToCstrm()
{
    g_cstrm << m_funcName;
}

// This and the next three loops follow registration order, so input order, value columns and name
// columns agree.
void tbTest::parmsFromIstrm()
{
    for (tbList<tbParameter*>::iterator it = m_parms.begin(); it != m_parms.end(); ++it)
        (*it)->fromIStream(g_istrm);
}

void tbTest::parmsToOstrm()
{
    for (tbList<tbParameter*>::iterator it = m_parms.begin(); it != m_parms.end(); ++it)
        (*it)->toOStream(g_ostrm);
}

void tbTest::parmsToCstrm()
{
    for (tbList<tbParameter*>::iterator it = m_parms.begin(); it != m_parms.end(); ++it)
        (*it)->toCStream(g_cstrm);
}

void tbTest::parmsNameToCstrm()
{
    for (tbList<tbParameter*>::iterator it = m_parms.begin(); it != m_parms.end(); ++it)
        (*it)->nameToCStream(g_cstrm);
}

void tbTest::outputConst()
{
    g_trace.traceIn("constToOstrm");
    constToOstrm();
    g_trace.traceOut("constToOstrm");
}

// A negative align counts vector alignments: -2 with a vector alignment of 64 asks for 128. A null
// owner marks the block as a plain buffer. Returns null on failure, leaving both counters as they
// were.
void* tbTest::allocate(int size, int align, tbObject* owner)
{
    if (align < 0) {
        // Widened because negating INT_MIN, or the product, can overflow an int; the result is
        // capped at INT_MAX.
        const long long wide = -(long long)align * tbGetVectorAlign();
        align = wide > INT_MAX ? INT_MAX : (int)wide;
        // With this setting only the first vector gets the relative alignment; later ones ask for
        // 0.
        if (tbGetAlignSrc() && m_vectorNum != 0)
            align = 0;
    }
    void* p = tbMalloc(size, align, m_vectorShift, owner ? owner : MEM_OBJECT_IS_BUFFER);
    if (p != nullptr) {
        ++m_vectorNum;
        // Each block starts further off than the last: with a step of 64 the shifts are 0, 64, 128
        // up to 32704, then 0 again. A negative sum also returns to 0.
        m_vectorShift += tbGetVectorShift();
        if (m_vectorShift >= 0x8000 || m_vectorShift < 0)
            m_vectorShift = 0;
    }
    return p;
}

namespace {

// How many owners of live blocks answer true.
template <class F>
int forEachOwner(F step)
{
    int count = 0;
    int size = 0;
    tbObject* owner = nullptr;
    // The count goes by block, so an owner of two blocks is asked twice; a false answer does not
    // stop the walk.
    for (void* p = tbMallocFirst(&size, &owner); p != nullptr; p = tbMallocNext(&size, &owner))
        if (owner != nullptr && step(owner))
            ++count;
    return count;
}

}  // namespace

int tbTest::reserveAllVectors()
{
    return forEachOwner([](tbObject* o) { return o->reserveCopy(); });
}

int tbTest::resetAllVectors()
{
    return forEachOwner([](tbObject* o) { return o->setReservedCopy(); });
}

// In cache mode only the first size parameter is wrapped in a cache iterator; later ones are
// registered plainly. m_parms keeps addresses, so a parameter must outlive its registration.
void tbTest::regCacheParm(tbIterator<int>& sizeParm, tbObject* object, tbCacheSetter setter)
{
    if (!m_cache || m_pCacheIterator != nullptr) {
        m_parms.push_back(&sizeParm);
        return;
    }
    m_pCacheIterator = new tbCacheIteratorInt(sizeParm, object, setter);
    m_parms.push_back(m_pCacheIterator);
}

void tbTest::regCacheParm(tbStepIterator<int>& sizeParm, tbObject* object, tbCacheSetter setter)
{
    // The cast selects the overload above; without it this function would call itself.
    regCacheParm(static_cast<tbIterator<int>&>(sizeParm), object, setter);
}

void tbTest::setTimingResult(double ticks, tbString comment)
{
    m_tool.setFuncTicks(ticks);
    m_tool.m_resultText = comment;
}

// True only if at least one parameter is deprecated and each of those accepts the flag; with none,
// the answer is false.
bool tbTest::setDeprecatedFlag(bool flag)
{
    m_deprecatedRow = flag;
    if (!flag) {
        for (tbList<tbParameter*>::iterator it = m_parms.begin(); it != m_parms.end(); ++it)
            (*it)->setDeprecatedFlag(false);
        return false;
    }
    bool any = false;
    for (tbList<tbParameter*>::iterator it = m_parms.begin(); it != m_parms.end(); ++it) {
        if (!(*it)->isDeprecatedParm())
            continue;
        // The first refusal ends the loop with earlier parameters still flagged and
        // m_deprecatedRow set; a call with false clears them.
        if (!(*it)->setDeprecatedFlag(true))
            return false;
        any = true;
    }
    return any;
}
