// Makers of the field benchmarks' library objects: a generator, big numbers, field elements,
// prime fields, binomial extension fields and the four fields of the NYSA2 pairing tower
// GF(q) -> GF(q^2) -> GF(q^6) -> GF(q^12) over the 256-bit Barreto-Naehrig prime q.
//
// Each maker asks the library for the byte size, takes one block from tbMalloc (no
// misalignment, no shift, no owner), lets the library lay the object out in it and returns the
// block; null when a step fails. Library statuses go through lxTest::checkStatus under the
// function's name (a failure line ends the maker, a note does not), except those of
// qelsPRNGGetSize, qelsPRNGInit and qelsRef_BN. The caller owns what it gets and gives it back
// with the matching delete function (or tbFree). An extension field refers to the field below
// it: free the tower from the top, after the elements made in it.
#pragma once

#include "qelcp/bignum.h"
#include "qelcp/field.h"
#include "qelcp/prng.h"

// A generator of 160 seed bits in the library's initial state: every one made draws the same
// sequence. Returned whatever the statuses.
_cpPRNG* newPRNG();
void deletePRNG(_cpPRNG*& prng);

// Room for (bits + 31) / 32 words; the value of those words (positive), or 0 when `words` is
// null. Zero or fewer bits give null (the size query fails).
_cpBigNum* newBN(const unsigned int* words, int bits);
void deleteBN(_cpBigNum*& bn);

// An element of `gf` with the value of `count` words; null words with a count of 0: zero.
_cpGFpElement* newGFelement(const unsigned int* words, int count, _cpGFp* gf);
void deleteGFelement(_cpGFpElement*& e);

// The prime field of a prime given by its words and bit size, or by a big number (read with
// qelsRef_BN), with `method`. Both go through a temporary big number of their own, freed
// before they return; the word form goes on to the field's initialisation when that number
// cannot be made, which then reports the missing prime.
_cpGFp* newGF(const unsigned int* prime, int bits, const _cpGFpMethod* method);
_cpGFp* newGF(const _cpBigNum* prime, const _cpGFpMethod* method);
// The extension of `ground` of degree `degree` modulo x^degree + g.
_cpGFp* newGF(const _cpGFp* ground, int degree, const _cpGFpElement* g, const _cpGFpMethod* method);
void deleteGF(_cpGFp*& gf);

// The tower, each level over the one before: GF(q) with the general 256-bit method record;
// GF(q^2) = GF(q)[u], u^2 = -1; GF(q^6) = GF(q^2)[v], v^3 = xi = 2 + u; GF(q^12) = GF(q^6)[w],
// w^2 = v; elements of 8, 16, 48 and 96 words. Each extension's modulus is stored as
// x^d + g0 with g0 = 1, -xi and -v, the polynomials whose products the tower's method records
// compute, so that the field's inverse works modulo the same polynomial.
//
// newNYSA2_GFq2 on a null field gives null silently; newNYSA2_GFq6 and newNYSA2_GFq12 pass a
// null field on to the library, whose refusals are reported. An element of the ground constant
// that cannot be made goes to the initialisation as null, which reports it.
_cpGFp* newNYSA2_GFq();
_cpGFp* newNYSA2_GFq2(_cpGFp* gfq);
_cpGFp* newNYSA2_GFq6(_cpGFp* gfq2);
_cpGFp* newNYSA2_GFq12(_cpGFp* gfq6);
