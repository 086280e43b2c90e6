/*
 * Chooses the values of an integer scale parameter from the name of the function under test. Each
 * public init packs its arguments into an array for initValues, which asks isScaled about the name
 * and then refills the tbIterator<int> base through its init and add.
 */
#include "session/lx_scale_iterator.h"

#include "session/tb_test.h"

tbString (*lxScaleIterator::s_descrName)(const tbString& funcName) = nullptr;

int lxScaleIterator::colmIndex() const
{
    // Columns count from zero: with 5 parameter columns the cell is at index 4.
    return tbTest::m_numParmsColm - 1;
}

bool lxScaleIterator::isScaled(const tbString& funcName) const
{
    const tbString descr = s_descrName ? s_descrName(funcName) : funcName;
    return descr.found("Sfs") || descr.found("Fix");
}

void lxScaleIterator::initValues(tbString funcName, const int* values, int count)
{
    m_scaled = isScaled(funcName);
    // The caller's values are dropped for such a function: init(f, 3, 5) still leaves the single
    // value 0, so the parameter is not left without values.
    if (!m_scaled) {
        tbIterator<int>::init("");
        add(0);
        return;
    }
    tbIterator<int>::init("ScaleFactor");
    for (int i = 0; i < count; ++i)
        add(values[i]);
}

void lxScaleIterator::init(tbString funcName)
{
    static const int defaults[] = {0, 1, 2, -1};
    initValues(funcName, defaults, 4);
}

void lxScaleIterator::init(tbString f, int v1)
{
    const int v[] = {v1};
    initValues(f, v, 1);
}

void lxScaleIterator::init(tbString f, int v1, int v2)
{
    const int v[] = {v1, v2};
    initValues(f, v, 2);
}

void lxScaleIterator::init(tbString f, int v1, int v2, int v3)
{
    const int v[] = {v1, v2, v3};
    initValues(f, v, 3);
}

void lxScaleIterator::init(tbString f, int v1, int v2, int v3, int v4)
{
    const int v[] = {v1, v2, v3, v4};
    initValues(f, v, 4);
}

void lxScaleIterator::init(tbString f, int v1, int v2, int v3, int v4, int v5)
{
    const int v[] = {v1, v2, v3, v4, v5};
    initValues(f, v, 5);
}

void lxScaleIterator::init(tbString f, int v1, int v2, int v3, int v4, int v5, int v6)
{
    const int v[] = {v1, v2, v3, v4, v5, v6};
    initValues(f, v, 6);
}
