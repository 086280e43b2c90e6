/*
 * Checks how parameter objects turn option text into values and back: single defaults, value
 * lists, stepped ranges, named values and lists limited to accepted values. Table cases fill a
 * fresh object, feed it a text through translateError, which yields the error message or an empty
 * string, and then compare what the object holds; for the iterators, pass walks the values and
 * returns their texts. Objects get a known value before the text arrives, so a refused text also
 * shows that the earlier state stays.
 */
#include <gtest/gtest.h>

#include <climits>

#include "foundation/tb_default.h"
#include "foundation/tb_enumiterator.h"
#include "foundation/tb_iterator.h"
#include "foundation/tb_stepiterator.h"
#include "helpers.h"

TEST(TbDefault, Translations)
{
    // A number is read from the front of the text, in hex after 0x, and what follows it is
    // ignored, so "12abc" gives 12 without an error. A text that doesn't start with a number,
    // blanks included, is refused and value() still gives the constructor's 7.
    struct { const char* text; int value; const char* error; } ints[] = {
        {"0x1F", 31, ""}, {"12abc", 12, ""}, {" -4", -4, ""},
        {"abc", 7, "Invalid value of len = abc"}, {"", 7, "Invalid value of len = "},
        {"  ", 7, "Invalid value of len =   "},
    };
    for (auto& c : ints) {
        tbDefault<int> len(7, "len", "");
        EXPECT_EQ(translateError(len, c.text), c.error) << c.text;
        EXPECT_EQ(len.value(), c.value) << c.text;
    }
    // The starting value is true, so the "0" row proves a real conversion, while the refused "on"
    // leaves true in place. Blanks around the word and its letter case don't matter.
    struct { const char* text; bool value; bool fails; } bools[] = {
        {" Yes ", true, false}, {"0", false, false}, {"on", true, true},
    };
    for (auto& c : bools) {
        tbDefault<bool> b(true, "flag", "");
        EXPECT_EQ(translateError(b, c.text).empty(), !c.fails) << c.text;
        EXPECT_EQ(b.value(), c.value) << c.text;
    }
    tbDefault<bool> b(true, "flag", "");
    // reset() doesn't go back to the constructor's true: the value becomes false, which is written
    // as "no".
    b.reset();
    EXPECT_FALSE(b.value());
    EXPECT_STREQ(b.description().c_str(), "flag = no");
}

TEST(TbDefault, NeutralConversionsAndDeprecation)
{
    // This type has no text form for its value: valueString() is empty even while the value is 5,
    // and the description stops after the equals sign.
    tbDefault_NSC<int> n(5, "n", "");
    EXPECT_STREQ(n.valueString().c_str(), "");
    EXPECT_STREQ(n.description().c_str(), "n = ");
    n.translate("42");  // no conversion: zero
    EXPECT_EQ(n.value(), 0);

    tbDefault<int> d(5, "d", "");
    EXPECT_FALSE(d.isDeprecatedParm());
    // Setting the flag by hand has no lasting effect: with no deprecated value listed,
    // setDeprecatedFlag(true) returns false and clears it again.
    d.m_deprecated = true;
    EXPECT_FALSE(d.setDeprecatedFlag(true));
    EXPECT_FALSE(d.m_deprecated);

    // The two lists are filled in step, one text for each value. The object still holds 5, the
    // listed value, so the call below returns true and puts the text into m_deprecatedText.
    d.m_deprecatedValues.push_back(5);
    d.m_deprecatedTexts.push_back("five (old)");
    EXPECT_TRUE(d.isDeprecatedParm());
    EXPECT_TRUE(d.setDeprecatedFlag(true));
    EXPECT_STREQ(d.m_deprecatedText.c_str(), "five (old)");
    translateError(d, "zz");  // a failed translation changes neither
    EXPECT_TRUE(d.m_deprecated);
    EXPECT_STREQ(d.m_deprecatedText.c_str(), "five (old)");
    // Passing false clears the flag although the current value 5 is still in the list.
    EXPECT_FALSE(d.setDeprecatedFlag(false));
    EXPECT_FALSE(d.m_deprecated);
}

TEST(TbIterator, ValueListGrammar)
{
    // Separators that touch count as one, so ";;32;;" holds a single item, but the blank in "16; ;
    // 32" is an item of its own and is refused. Order and duplicates are kept, hex input comes
    // back in decimal, and "1 2" is one item that is read up to its blank.
    struct { const char* text; Texts values; const char* error; } cases[] = {
        {"16; 64;256", {"16", "64", "256"}, ""},
        {";;32;;", {"32"}, ""},
        {"8;8", {"8", "8"}, ""},
        {"256; 16", {"256", "16"}, ""},
        {"0x10; 32", {"16", "32"}, ""},
        {";", {"1", "2"}, "Empty iterator definition"},
        {"", {"1", "2"}, "Empty iterator definition"},
        {"16; x", {"1", "2"}, "Invalid value of length = x"},
        {"16; ; 32", {"1", "2"}, "Invalid value of length = "},
        {"1 2", {"1"}, ""},
    };
    for (auto& c : cases) {
        tbIterator<int> it;
        it.init("length");
        // An accepted text replaces 1 and 2 as a whole; a refused one leaves both, even if good
        // items came before the bad one, as in "16; x".
        it.add(1);
        it.add(2);
        EXPECT_EQ(translateError(it, c.text), c.error) << c.text;
        EXPECT_EQ(pass(it), c.values) << c.text;
    }
    tbIterator<int> it;
    it.init("length");
    it.translate("16; 64;256");
    EXPECT_STREQ(it.defaultString().c_str(), "16; 64; 256");
    EXPECT_STREQ(it.description().c_str(), "length = 16; 64; 256");
    // A second init() drops the values along with the old name, so firstValue() finds nothing and
    // returns false.
    it.init("other");
    EXPECT_TRUE(it.empty());
    EXPECT_FALSE(it.firstValue());
    EXPECT_STREQ(it.defaultString().c_str(), "");
}

TEST(TbIterator, PassesRestartAfterTheEnd)
{
    tbIterator<int> it;
    it.init("n");
    it.add(3);
    it.add(4);
    EXPECT_TRUE(it.firstValue());
    EXPECT_EQ(it.value(), 3);
    EXPECT_STREQ(it.valueString().c_str(), "3");
    EXPECT_TRUE(it.nextValue());
    // Running off the end returns false and leaves value() at 0. The next call starts over at 3,
    // so a loop that stops on false can be repeated without calling firstValue().
    EXPECT_FALSE(it.nextValue());
    EXPECT_EQ(it.value(), 0);
    EXPECT_TRUE(it.nextValue());
    EXPECT_EQ(it.value(), 3);
    // reset() removes the values as well as the position, which is why firstValue() fails after
    // it.
    it.reset();
    EXPECT_EQ(it.m_current, nullptr);
    EXPECT_FALSE(it.firstValue());
}

TEST(TbIterator, BooleansAndUnsigned)
{
    tbIterator<bool> b;
    b.init("inplace");
    b.translate("no; yes");
    EXPECT_EQ(pass(b), (Texts{"no", "yes"}));
    EXPECT_STREQ(b.defaultString().c_str(), "no; yes");

    // Numbers outside the unsigned range wrap modulo 2^32 instead of being refused: "-1" gives
    // 4294967295, and "4294967296", exactly 2^32, gives 0.
    struct { const char* text; unsigned value; } cases[] = {
        {"4294967295", 4294967295u}, {"-1", 4294967295u}, {"4294967296", 0u}, {"0x80000000", 0x80000000u},
    };
    for (auto& c : cases) {
        tbIterator<unsigned int> u;
        u.init("u");
        u.translate(c.text);
        ASSERT_TRUE(u.firstValue());
        EXPECT_EQ(u.value(), c.value) << c.text;
    }
    tbIterator<unsigned int> u;
    u.init("u");
    // A value in the upper half of the range must be printed as unsigned; a signed conversion
    // would show -1 here.
    u.add(4294967295u);
    EXPECT_STREQ(u.defaultString().c_str(), "4294967295");
}

TEST(TbStepIterator, Ranges)
{
    // Three items form a range if the third starts with *, + or -; otherwise, as in "1; 2; 3",
    // they are a plain list. The last value is an inclusive bound that the series need not hit:
    // 2147483640 with +5 stops at 2147483645, since another step would exceed 2147483647.
    struct { const char* text; Texts values; } cases[] = {
        {"16; 4096; *2", {"16", "32", "64", "128", "256", "512", "1024", "2048", "4096"}},
        {"16 4096 *2", {"16", "32", "64", "128", "256", "512", "1024", "2048", "4096"}},
        {"10; 1; -3", {"10", "7", "4", "1"}},
        {"10; 1; +-3", {"10", "7", "4", "1"}},
        {"-2; -64; *2", {"-2", "-4", "-8", "-16", "-32", "-64"}},
        {"5; -1; -3", {"5", "2", "-1"}},
        {"8; 8; +1", {"8"}},
        {"8; 8; *2", {"8"}},
        {"1; 2; 3", {"1", "2", "3"}},
        // Near the limits of int the series ends instead of wrapping around.
        {"1; 2147483647; *2",
         {"1", "2", "4", "8", "16", "32", "64", "128", "256", "512", "1024", "2048", "4096", "8192", "16384",
          "32768", "65536", "131072", "262144", "524288", "1048576", "2097152", "4194304", "8388608",
          "16777216", "33554432", "67108864", "134217728", "268435456", "536870912", "1073741824"}},
        {"2147483640; 2147483647; +5", {"2147483640", "2147483645"}},
        {"-2147483640; -2147483648; -5", {"-2147483640", "-2147483645"}},
        {"-1; -2147483648; *3",
         {"-1", "-3", "-9", "-27", "-81", "-243", "-729", "-2187", "-6561", "-19683", "-59049", "-177147",
          "-531441", "-1594323", "-4782969", "-14348907", "-43046721", "-129140163", "-387420489",
          "-1162261467"}},
    };
    for (auto& c : cases) {
        tbStepIterator<int> len;
        len.init("len");
        EXPECT_EQ(translateError(len, c.text), "") << c.text;
        EXPECT_EQ(pass(len), c.values) << c.text;
        // A range moves its running value during a pass, so a second pass has to start again from
        // the first limit.
        EXPECT_EQ(pass(len), c.values) << c.text << " (second pass)";
    }

    tbStepIterator<int> len;
    len.init("len");
    len.translate("512;4096;+256");
    // Both limits count: (4096 - 512) / 256 + 1 = 15.
    EXPECT_EQ(pass(len).size(), 15u);
    len.translate("16; 4096; *2");
    pass(len);
    // After a full pass a range holds the first value beyond its limit, 4096 * 2, whereas a plain
    // list gives 0.
    EXPECT_EQ(len.value(), 8192);
    EXPECT_STREQ(len.defaultString().c_str(), "16; 4096; *2");
    EXPECT_STREQ(len.description().c_str(), "for (len = 16; len <= 4096; len *= 2)");
    EXPECT_STREQ(len.prompt().c_str(), "for len");
    // The operator is kept apart from the sign of the step, so "+-3" is stored as + with -3. The
    // comparison in the description follows the direction of the range, here downwards.
    len.translate("10; 1; +-3");
    EXPECT_STREQ(len.description().c_str(), "for (len = 10; len >= 1; len += -3)");
    EXPECT_STREQ(len.defaultString().c_str(), "10; 1; +-3");
    // A list text turns the range back into a plain list, and the description and prompt lose
    // their loop form.
    len.translate("1; 2; 3");
    EXPECT_EQ(len.m_operation, '?');
    EXPECT_STREQ(len.description().c_str(), "len = 1; 2; 3");
    EXPECT_STREQ(len.prompt().c_str(), "len");
}

TEST(TbStepIterator, RefusedTextsLeaveTheIteratorAsItWas)
{
    // A range is refused if its step can't lead from the first limit to the last: it points the
    // wrong way, as 1 to 10 with -2, or never moves, as 0 * 2, *1 and +0. Four items are read as a
    // list, so there "*2" is reported as a bad value.
    struct { const char* text; const char* error; } cases[] = {
        {"4096; 16; *2", "Conflict between iterator limits and operation"},
        {"0; 64; *2", "Conflict between iterator limits and operation"},
        {"-2; 64; *2", "Conflict between iterator limits and operation"},
        {"2; 64; *1", "Conflict between iterator limits and operation"},
        {"1; 10; -2", "Conflict between iterator limits and operation"},
        {"10; 1; +2", "Conflict between iterator limits and operation"},
        {"1; 10; +0", "Conflict between iterator limits and operation"},
        {"1; 10; -0", "Conflict between iterator limits and operation"},
        {"1; 2; 3; *2", "Invalid value of len = *2"},
        {"x; 10; +1", "Invalid first value = x"},
        {"1; y; +1", "Invalid last value = y"},
        {"1; 10; +z", "Invalid step = z"},
        {"1; 10; +", "Invalid step = "},
        {";", "Empty iterator definition"},
    };
    for (auto& c : cases) {
        tbStepIterator<int> range;
        // Each text is tried on a range and then on a list, because translate() can switch between
        // the two forms; a refusal must keep the form as well as the values.
        range.initRange("len", 16, 64, '*', 2);
        EXPECT_EQ(translateError(range, c.text), c.error) << c.text;
        EXPECT_EQ(pass(range), (Texts{"16", "32", "64"})) << c.text;

        tbStepIterator<int> list;
        list.init("len");
        list.add(7);
        EXPECT_EQ(translateError(list, c.text), c.error) << c.text;
        EXPECT_EQ(list.m_operation, '?');
        EXPECT_EQ(pass(list), (Texts{"7"})) << c.text;
    }

    tbStepIterator<int> bad;
    // A step of 0 makes initRange() throw, and the object is left without an operation and without
    // values.
    EXPECT_THROW(bad.initRange("len", 1, 10, '+', 0), tbException);
    EXPECT_EQ(bad.m_operation, '?');
    EXPECT_FALSE(bad.firstValue());
}

namespace {

// Returns a new iterator that knows two names but holds no value yet. The caller owns it and must
// delete it.
tbMapIterator<int>* alphaBeta()
{
    tbMapIterator<int>* m = new tbMapIterator<int>;
    m->init("letter");
    (*m)[0] = "alpha";
    (*m)[1] = "beta";
    return m;
}

}  // namespace

TEST(TbMapIterator, NamesByCaseInsensitivePrefix)
{
    // A text selects a name if it is a prefix of it, so "a" is enough for alpha, but "alphax" is
    // longer than the name and fails. Refused rows show beta because the loop adds 1 beforehand.
    struct { const char* text; Texts values; const char* error; } cases[] = {
        {"Al", {"alpha"}, ""}, {"ALPHA", {"alpha"}, ""}, {"a", {"alpha"}, ""}, {"b", {"beta"}, ""},
        {"alpha; beta", {"alpha", "beta"}, ""},
        {"alphax", {"beta"}, "Invalid value of letter = alphax"},
        {"x", {"beta"}, "Invalid value of letter = x"},
        {"1", {"beta"}, "Invalid value of letter = 1"},  // numbers are never read
    };
    for (auto& c : cases) {
        tbMapIterator<int>* m = alphaBeta();
        m->add(1);
        EXPECT_EQ(translateError(*m, c.text), c.error) << c.text;
        EXPECT_EQ(pass(*m), c.values) << c.text;
        delete m;
    }

    tbMapIterator<int>* m = alphaBeta();
    (*m)[0] = "again";  // the first name stays
    EXPECT_STREQ(m->valueToString(0).c_str(), "alpha");
    EXPECT_STREQ(m->validString().c_str(), "alpha|beta");
    m->m_comment = "Letter";
    EXPECT_STREQ(m->prompt().c_str(), "Letter {alpha|beta}");
    m->add(0);
    // The value 7 also enters the map, with an empty name: that is the trailing bar in
    // validString(), and it stays after init() has dropped the values.
    m->add(7);  // accepted, but has no name
    EXPECT_STREQ(m->defaultString().c_str(), "alpha; ");
    EXPECT_STREQ(m->validString().c_str(), "alpha|beta|");
    m->init("letter");
    EXPECT_STREQ(m->validString().c_str(), "alpha|beta|");  // the map survives init and reset
    m->resetMap();
    EXPECT_STREQ(m->validString().c_str(), "");
    (*m)[5] = "five";
    EXPECT_STREQ(m->validString().c_str(), "five");
    m->add(5);
    m->initValidation();  // empties the map
    EXPECT_STREQ(m->validString().c_str(), "");
    EXPECT_STREQ(m->defaultString().c_str(), "");
    delete m;

    tbMapIterator<int> curves;
    curves.init("ECCType");
    curves[8] = "ECCP256r1";
    curves[9] = "ECCP256r2";
    // The text is a prefix of both names; the one entered first, for 8, is taken.
    curves.translate("eccp256");
    EXPECT_EQ(pass(curves), (Texts{"ECCP256r1"}));
}

TEST(TbEnumIterator, AcceptedValues)
{
    tbEnumIterator<int> size;
    size.init("feBitSize");
    size.addValidation(128);
    size.addValidation(256);
    EXPECT_STREQ(size.prompt().c_str(), "feBitSize {128|256}");
    EXPECT_EQ(translateError(size, "128; 256"), "");
    EXPECT_EQ(translateError(size, "192"), "Invalid value of feBitSize = 192");
    EXPECT_EQ(pass(size), (Texts{"128", "256"}));
    // While validation is on, add() also extends the accepted values, so the text "32" passes
    // without a call of addValidation(32).
    size.add(32);
    EXPECT_EQ(translateError(size, "32"), "");

    // This turns the check off: the prompt loses its braces, 192 is accepted, and add() no longer
    // records accepted values.
    size.resetValidation();
    EXPECT_STREQ(size.validString().c_str(), "");
    EXPECT_STREQ(size.prompt().c_str(), "feBitSize");
    EXPECT_EQ(translateError(size, "192"), "");
    size.add(64);
    EXPECT_TRUE(size.m_valid.empty());

    tbEnumIterator<int> held;
    held.init("n");
    held.add(8);
    held.add(8);
    held.add(16);
    // Accepted values are taken from those already held, each once: 8, 8, 16 becomes 8|16. Adding
    // 8 again returns false, and the list form below skips 16 and appends just 24.
    held.initValidation();
    EXPECT_STREQ(held.validString().c_str(), "8|16");
    EXPECT_FALSE(held.addValidation(8));
    tbList<int> more;
    more.push_back(16);
    more.push_back(24);
    held.addValidation(&more);
    EXPECT_STREQ(held.validString().c_str(), "8|16|24");

    // Turning validation on by adding a value accepts the values already held.
    tbEnumIterator<int> late;
    late.init("n");
    late.add(3);
    EXPECT_TRUE(late.addValidation(4));
    EXPECT_STREQ(late.validString().c_str(), "3|4");
}
