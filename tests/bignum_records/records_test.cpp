/* Every export that takes a big number, as an operand or for a result, refuses a record whose
 * size field lies outside 1 .. room (0, -1, INT_MIN, room + 1) as no big number: the status of a
 * wrong id in the same place of its checks, and nothing read or written through the record.
 * One table holds every such export with valid arguments made through the exports. Each row
 * runs once with every number valid, then with one number at a time given each bad size: no
 * number of the call may change, the contexts and buffers must stay as they were (or, where
 * the export's order of checks writes before it tests that number, be left as a wrong id
 * leaves them), and the sanitizers watch every refused call. */
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "bignum_records/export_table.h"
#include "support/public_headers.h"

namespace
{

using bnrecords::Number;
using bnrecords::Record;
using bnrecords::Row;
using bnrecords::World;
using bntest::BigNum;

/* The bytes of a state built by qelsBigNumInit: header and both arrays. */
std::pair<uint8_t*, size_t> stateBytes(BigNum& n)
{
    int bytes = 0;
    EXPECT_EQ(qelsBigNumGetSize(n.st()->room, &bytes), qelStsNoErr);
    return {(uint8_t*)n.st(), (size_t)bytes - 3};
}

/* The bytes of every record of the world and of a call's numbers, taken and put back. */
struct Image {
    std::vector<std::vector<uint8_t>> world, numbers;

    Image(World& w, const std::vector<std::unique_ptr<BigNum>>& call)
    {
        for (Record* r : w.records())
            world.emplace_back(r->data(), r->data() + r->size());
        for (const auto& n : call) {
            const auto at = stateBytes(*n);
            numbers.emplace_back(at.first, at.first + at.second);
        }
    }
    void put(World& w, const std::vector<std::unique_ptr<BigNum>>& call) const
    {
        const std::vector<Record*> records = w.records();
        for (size_t i = 0; i < records.size(); i++)
            memcpy(records[i]->data(), world[i].data(), world[i].size());
        for (size_t i = 0; i < call.size(); i++)
            memcpy(stateBytes(*call[i]).first, numbers[i].data(), numbers[i].size());
    }
};

/* The exports whose declaration in the public headers takes a big number (the one that makes a
 * big number of raw memory, qelsBigNumInit, aside). */
std::set<std::string> exportsTakingBigNumbers()
{
    const std::string headers = qeltest::publicHeaders(QEL_PUBLIC_HEADERS);
    std::set<std::string> names;
    std::ifstream list(QEL_EXPORTS_LIST);
    EXPECT_TRUE(list.good());
    for (std::string name; list >> name;) {
        /* the declaration: the name after a space, a line's start or a '*', and its arguments */
        size_t at = headers.find(name + "(");
        while (at != std::string::npos && at > 0 && !strchr(" \n*", headers[at - 1]))
            at = headers.find(name + "(", at + 1);
        if (at != std::string::npos &&
            headers.substr(at, headers.find(')', at) - at).find("_cpBigNum") != std::string::npos)
            names.insert(name);
    }
    names.erase("qelsBigNumInit");
    return names;
}

/* The exports whose order of checks writes before it tests a big number, as for a wrong id: the
 * generators clear the context's parameters before they test the seeds, and the key-pair check
 * writes its result and judges the private key (in the context's work space) before it looks
 * at the public key. */
const std::set<std::string> kWriteBeforeTheirNumbers = {"qelsDLPGenerateDSA", "qelsDLPGenerateDH",
                                                        "qelsDLPValidateKeyPair"};

TEST(BigNumRecords, EveryExportRefusesASizeOutsideItsRoom)
{
    World w;
    std::set<std::string> covered;
    for (const Row& row : table(w)) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(covered.insert(row.name).second) << "two rows";
        std::vector<std::unique_ptr<BigNum>> numbers;
        std::vector<_cpBigNum*> ptrs;
        for (const Number& n : row.numbers) {
            numbers.emplace_back(new BigNum(n.room, n.value));
            ptrs.push_back(numbers.back()->ptr());
        }
        ASSERT_EQ(row.call(ptrs.data()), row.valid) << "every number valid";
        /* Each bad size in turn: refused like a wrong id in the same place (the same status,
         * and what the export writes before it tests that record, as its order of checks has
         * it), and no number of the call written, the one refused included. */
        for (size_t i = 0; i < numbers.size(); i++) {
            _cpBigNum* st = numbers[i]->st();
            const int size = st->size;
            for (int bad : bntest::badSizes(st->room)) {
                w.refillOutputs();
                const Image before(w, numbers);
                st->size = bad;
                EXPECT_EQ(row.call(ptrs.data()), qelStsContextMatchErr) << "number " << i << " sized " << bad;
                st->size = size;
                const Image refused(w, numbers);
                EXPECT_TRUE(refused.numbers == before.numbers) << "number " << i << " sized " << bad << ": written";
                if (!kWriteBeforeTheirNumbers.count(row.name)) {
                    EXPECT_TRUE(refused.world == before.world) << "number " << i << " sized " << bad << ": a write";
                }
                before.put(w, numbers);
                st->id = ~BN_ID;
                EXPECT_EQ(row.call(ptrs.data()), qelStsContextMatchErr) << "number " << i << " of another id";
                st->id = BN_ID;
                EXPECT_TRUE(Image(w, numbers).world == refused.world)
                    << "number " << i << " sized " << bad << ": not answered as a wrong id";
            }
        }
    }
    /* the table holds every export that takes a big number */
    const std::set<std::string> declared = exportsTakingBigNumbers();
    EXPECT_EQ(declared.size(), 92u);
    for (const std::string& name : declared)
        EXPECT_TRUE(covered.count(name)) << name << " has no row";
    for (const std::string& name : covered)
        EXPECT_TRUE(declared.count(name)) << name << " takes no big number";
}

}  // namespace
