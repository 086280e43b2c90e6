/* Reads the shared library's ELF image and checks the export layer: exactly the public
 * functions are exported, the jump table holds one slot per stubbed export in list order,
 * each slot is filled by a relative relocation with its own implementation (never the
 * placeholder of an export without one), each stub jumps through its own slot, and calls
 * through the stubs reach the implementations. */
#include <elf.h>
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "qelcp.h"
#include "support/build.h"

// Loads the library file once per suite into an Image, whose symbol, relocation and section tables
// parse fills for the file's own word size, then compares those tables with the name list read
// from disk. Image::at turns link-time addresses back into file bytes, so stubs and slots are
// decoded as the linker left them, before any loader has relocated them. The last test stands
// apart: it calls functions in the running process instead of reading the image.
extern "C" uint64_t stubMix(uint64_t a, uint32_t b, uint64_t c);
extern "C" int64_t stubMany(int32_t, int64_t, int32_t, int64_t, int32_t, int64_t, int32_t, int64_t, int32_t, int64_t);

namespace {

using qeltest::kBuildCode;
using qeltest::kBuildPrefix;

// Exports that have no jump table slot. They are absent from the list file, so the export test
// adds them to the expected set and the table test checks that none of them has a slot symbol.
const char* const kDirect[] = {"qelcpGetCpuFeatures", "qelcpGetEnabledCpuFeatures", "qelcpSetCpuFeatures",
                               "qelcpInit", "qelcpGetStatusString", "qelcpGetNumThreads", "qelcpSetNumThreads"};

// Keeps the file's order, because a name's index is its slot number in the table test. Blank lines
// are dropped so they cannot shift later slots; a file that cannot be opened gives an empty list.
std::vector<std::string> readList(const char* path)
{
    std::ifstream in(path);
    std::vector<std::string> names;
    for (std::string s; std::getline(in, s);)
        if (!s.empty())
            names.push_back(s);
    return names;
}

struct Symbol {
    uint64_t value;
    unsigned type, bind, shndx;
};

/* What the tests need of an ELF shared object, for either word size. */
struct Image {
    bool is64 = false;
    uint16_t machine = 0;
    std::map<std::string, Symbol> dynamic;  /* defined dynamic symbols */
    std::map<std::string, Symbol> symtab;   /* full symbol table */
    // When several function symbols share an address, the last one in the symbol table wins.
    std::map<uint64_t, std::string> implAt; /* address -> defined function name (symtab) */
    struct Reloc {
        uint64_t offset;
        unsigned type;
        // Stays 0 for REL entries, which carry no addend; there it lies in the relocated word
        // itself and is read with word().
        uint64_t addend;
    };
    std::vector<Reloc> relocs;
    bool bindNow = false;
    uint64_t gotPlt = 0, gotAddr = 0;
    std::vector<uint8_t> file;
    struct Section {
        std::string name;
        uint64_t addr, offset, size, flags;
        unsigned type;
    };
    std::vector<Section> sections;

    // Maps a link-time address to its bytes in the file. With a section at address 0x1000, offset
    // 0x400 and size 0x200, address 0x1010 gives file offset 0x410. NOBITS sections occupy no file
    // bytes, and address 0 marks sections that are not loaded, so both are passed over. The
    // pointer is into `file` and lasts only while that buffer is unchanged.
    const uint8_t* at(uint64_t addr) const
    {
        for (auto& s : sections)
            if (s.type != SHT_NOBITS && s.addr && addr >= s.addr && addr < s.addr + s.size)
                return file.data() + s.offset + (addr - s.addr);
        return nullptr;
    }
    // The address must lie in a section that at() can resolve. A 4-byte read fills the low half of
    // v on these little-endian targets and leaves the rest zero.
    uint64_t word(uint64_t addr) const
    {
        uint64_t v = 0;
        memcpy(&v, at(addr), is64 ? 8 : 4);
        return v;
    }
    const Section* section(const std::string& name) const
    {
        for (auto& s : sections)
            if (s.name == name)
                return &s;
        return nullptr;
    }
};

template <class Ehdr, class Shdr, class Sym, class Dyn>
void parse(Image& im)
{
    const uint8_t* f = im.file.data();
    const Ehdr* eh = (const Ehdr*)f;
    im.machine = eh->e_machine;
    const Shdr* sh = (const Shdr*)(f + eh->e_shoff);
    const char* shstr = (const char*)f + sh[eh->e_shstrndx].sh_offset;
    for (int i = 0; i < eh->e_shnum; i++)
        im.sections.push_back({shstr + sh[i].sh_name, sh[i].sh_addr, sh[i].sh_offset, sh[i].sh_size,
                               sh[i].sh_flags, sh[i].sh_type});
    for (int i = 0; i < eh->e_shnum; i++) {
        const Shdr& s = sh[i];
        if (s.sh_type == SHT_DYNSYM || s.sh_type == SHT_SYMTAB) {
            const Sym* sym = (const Sym*)(f + s.sh_offset);
            const char* str = (const char*)f + sh[s.sh_link].sh_offset;
            for (size_t k = 0; k < s.sh_size / sizeof(Sym); k++) {
                // Undefined symbols are imports; keeping them would make the library's
                // dependencies look like exports.
                if (sym[k].st_shndx == SHN_UNDEF)
                    continue;
                // st_info packs the type in the low four bits and the binding above them: 0x12 is
                // type 2 (STT_FUNC) with binding 1 (STB_GLOBAL).
                Symbol v{sym[k].st_value, (unsigned)(sym[k].st_info & 0xF), (unsigned)(sym[k].st_info >> 4),
                         sym[k].st_shndx};
                std::string name = str + sym[k].st_name;
                if (s.sh_type == SHT_DYNSYM) {
                    im.dynamic[name] = v;
                } else {
                    im.symtab[name] = v;
                    if (v.type == STT_FUNC)
                        im.implAt[v.value] = name;
                }
            }
        } else if (s.sh_type == SHT_REL || s.sh_type == SHT_RELA) {
            const uint8_t* p = f + s.sh_offset;
            for (size_t k = 0; k < s.sh_size / s.sh_entsize; k++, p += s.sh_entsize) {
                if (im.is64) {
                    const Elf64_Rela* r = (const Elf64_Rela*)p;
                    // r_addend exists only in RELA entries; reading it from a shorter REL entry
                    // would run into the next one.
                    im.relocs.push_back({r->r_offset, (unsigned)ELF64_R_TYPE(r->r_info),
                                         s.sh_type == SHT_RELA ? (uint64_t)r->r_addend : 0});
                } else {
                    const Elf32_Rel* r = (const Elf32_Rel*)p;
                    im.relocs.push_back({r->r_offset, (unsigned)ELF32_R_TYPE(r->r_info), 0});
                }
            }
        } else if (s.sh_type == SHT_DYNAMIC) {
            for (const Dyn* d = (const Dyn*)(f + s.sh_offset); d->d_tag != DT_NULL; d++) {
                // Immediate binding can be requested through either flag word, so finding one of
                // them is enough.
                if (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_BIND_NOW))
                    im.bindNow = true;
                if (d->d_tag == DT_FLAGS_1 && (d->d_un.d_val & DF_1_NOW))
                    im.bindNow = true;
                if (d->d_tag == DT_PLTGOT)
                    im.gotPlt = d->d_un.d_ptr;
            }
        }
    }
}

Image load(const char* path)
{
    Image im;
    std::ifstream in(path, std::ios::binary);
    im.file.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_GT(im.file.size(), (size_t)EI_NIDENT) << path;
    // Must be set before parse runs, which uses it to choose the relocation layout.
    im.is64 = im.file[EI_CLASS] == ELFCLASS64;
    if (im.is64)
        parse<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym, Elf64_Dyn>(im);
    else
        parse<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym, Elf32_Dyn>(im);
    if (auto* g = im.section(".got.plt"))
        im.gotAddr = g->addr;
    else if (auto* g2 = im.section(".got"))
        im.gotAddr = g2->addr;
    return im;
}

// Copies the bytes because an operand inside an instruction need not be aligned; the result is
// signed, since displacements can point backwards.
int32_t rel32(const uint8_t* p)
{
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

/* The slot a stub jumps through, decoded from its machine code; 0 when the code is not
 * the expected stub. */
uint64_t stubSlot(const Image& im, uint64_t entry)
{
    const uint8_t* c = im.at(entry);
    if (!c)
        return 0;
    // The displacement counts from the end of this 6-byte instruction: entry 0x1000 with
    // displacement 0x2FFA gives slot 0x4000.
    if (im.is64) /* jmp *slot(%rip) */
        return c[0] == 0xFF && c[1] == 0x25 ? entry + 6 + (int64_t)rel32(c + 2) : 0;
    /* call __x86.get_pc_thunk.cx; addl $_GLOBAL_OFFSET_TABLE_, %ecx; jmp *slot@GOTOFF(%ecx) */
    if (c[0] != 0xE8 || c[5] != 0x81 || c[6] != 0xC1 || c[11] != 0xFF || c[12] != 0xA1)
        return 0;
    // The call takes 5 bytes and its operand is relative to the byte after it, which is also the
    // address the thunk returns in ECX.
    const uint8_t* thunk = im.at(entry + 5 + (int64_t)rel32(c + 1));
    if (!thunk || memcmp(thunk, "\x8b\x0c\x24\xc3", 4) != 0) /* mov (%esp), %ecx; ret */
        return 0;
    // ECX holds entry + 5 when the addl adds its immediate, found at byte 7. Entry 0x1000 with
    // immediate 0x2FFB gives 0x4000, and a jump displacement of 0x20 then gives slot 0x4020. Both
    // sums are cut to 32 bits, as the processor's addresses wrap.
    uint32_t got = (uint32_t)(entry + 5 + rel32(c + 7));
    return (uint32_t)(got + rel32(c + 13));
}

class ExportLayer : public ::testing::Test {
protected:
    // The image and the list are loaded once and shared by the suite's tests.
    static void SetUpTestSuite()
    {
        image = new Image(load(QEL_LIB_PATH));
        names = new std::vector<std::string>(readList(QEL_EXPORTS_LIST));
    }
    static void TearDownTestSuite()
    {
        delete image;
        delete names;
    }
    static Image* image;
    static std::vector<std::string>* names;
    unsigned relativeType() const { return image->is64 ? R_X86_64_RELATIVE : R_386_RELATIVE; }
};
Image* ExportLayer::image;
std::vector<std::string>* ExportLayer::names;

TEST_F(ExportLayer, ExportsExactlyThePublicFunctions)
{
    ASSERT_EQ(names->size(), 482u);
    EXPECT_EQ(names->front(), "qelsTRNGenRDSEED_BN");
    EXPECT_EQ(names->back(), "qelcpGetLibVersion");
    std::set<std::string> expected(names->begin(), names->end());
    expected.insert(std::begin(kDirect), std::end(kDirect));
    // 482 listed names plus 7 direct ones reach 489 only if no name is repeated or appears in both
    // groups.
    ASSERT_EQ(expected.size(), 489u);

    std::set<std::string> exported;
    for (auto& [name, sym] : image->dynamic) {
        if (sym.bind == STB_LOCAL)
            continue;
        EXPECT_EQ(sym.type, (unsigned)STT_FUNC) << name << " is exported but is not a function";
        // rfind from position 0 matches only at the start, so qelcpInit passes although it
        // contains "cp".
        for (const char* bad : {"q2_", "q1_", "cp", "gs", "own"})
            EXPECT_NE(name.rfind(bad, 0), 0u) << name << " is an internal name";
        exported.insert(name);
    }
    EXPECT_EQ(exported, expected);
    EXPECT_TRUE(image->bindNow) << "the library must ask for immediate binding";
}

TEST_F(ExportLayer, JumpTableHoldsOneSlotPerStubInListOrder)
{
    const size_t word = image->is64 ? 8 : 4;
    ASSERT_TRUE(image->symtab.count("qelcp_jump_table"));
    const uint64_t table = image->symtab["qelcp_jump_table"].value;
    // 3856 bytes with 8-byte slots, 1928 with 4-byte slots.
    EXPECT_EQ(image->symtab["qelcp_jump_table_end"].value - table, 482 * word);

    /* The table opens the library's writable data: nothing of the library's own comes before it. */
    const Image::Section* own = image->section(".data.qel_jump_table");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->addr, table);
    EXPECT_EQ(own->size, 482 * word);
    for (auto& s : image->sections) {
        if ((s.flags & SHF_WRITE) && s.type == SHT_PROGBITS && s.addr < table) {
            EXPECT_TRUE(s.name == ".got" || s.name == ".got.plt" || s.name == ".data.rel.ro" ||
                        s.name == ".init_array" || s.name == ".fini_array" || s.name == ".dynamic")
                << s.name << " lies before the jump table";
        }
    }

    std::map<uint64_t, Image::Reloc> relocAt;
    size_t intoTable = 0;
    for (auto& r : image->relocs) {
        relocAt[r.offset] = r;
        // Adds 1 for each relocation inside the half-open table range. Together with the per-slot
        // lookup below, a total of 482 rules out a second relocation on a slot or one between
        // slots.
        intoTable += r.offset >= table && r.offset < table + 482 * word;
    }
    EXPECT_EQ(intoTable, 482u) << "one relocation per slot and no other";

    for (size_t k = 0; k < names->size(); k++) {
        const std::string& name = (*names)[k];
        const uint64_t slot = table + k * word;
        ASSERT_EQ(image->symtab["jmp_" + name + ".arraddr"].value, slot) << name;
        ASSERT_TRUE(relocAt.count(slot)) << name;
        EXPECT_EQ(relocAt[slot].type, relativeType()) << name;
        // 64-bit relocations carry the target in the addend, while 32-bit ones keep it in the
        // slot's own bytes.
        const uint64_t target = image->is64 ? relocAt[slot].addend : image->word(slot);
        // "?" stands for a target where no known function starts, so the comparison fails with a
        // readable message.
        const std::string impl = image->implAt.count(target) ? image->implAt[target] : "?";
        EXPECT_EQ(impl, kBuildPrefix + name) << "slot " << k << " (" << name << ") does not lead to its implementation";
        // The exported symbol's address is the stub itself, so this ties the public name to the
        // slot checked above.
        EXPECT_EQ(stubSlot(*image, image->dynamic[name].value), slot) << name << "'s stub";
    }
    for (const char* d : kDirect)
        EXPECT_FALSE(image->symtab.count(std::string("jmp_") + d + ".arraddr")) << d << " has no slot";
}

TEST(ExportCalls, StubsPassArgumentsAndResultsUntouched)
{
    EXPECT_EQ(stubMix(0x0123456789ABCDEFull, 0xFEDCBA98u, 0x8000000000000001ull),
              (0x0123456789ABCDEFull * 3 + 0xFEDCBA98u) ^ 0x8000000000000001ull);
    // The sum wraps modulo 2^64: -3 plus 0xFFFFFFFF is 0xFFFFFFFC. A sign-extended second argument
    // would give -4 instead.
    EXPECT_EQ(stubMix(~0ull, ~0u, 0), ~0ull * 3 + ~0u);
    // Ten arguments exceed the six integer registers of the x86-64 System V convention, so the
    // last four travel on the stack, where a stub that moved the stack pointer would spoil them.
    // Distinct weights and signs in the sum expose swapped arguments.
    EXPECT_EQ(stubMany(1, 1ll << 40, 3, -(1ll << 50), 5, 6, 7, 0x7FFFFFFFFFFFll, 9, -10),
              1 - (1ll << 40) + 6 + (1ll << 50) + 15 - 6 + 35 - 0x7FFFFFFFFFFFll + 63 + 10);
    const QelLibraryVersion* v = qelcpGetLibVersion();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v, qelcpGetLibVersion());
    EXPECT_STREQ(v->cpuCode, kBuildCode);
}

}  // namespace
