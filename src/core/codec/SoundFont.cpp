#include "core/codec/SoundFont.h"
#include "core/codec/Coding.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace codec {

namespace {

// Generator numbers of the SoundFont 2 format that the cut renumbers or reads.
constexpr int GenChorusSend = 15;
constexpr int GenInstrument = 41;
constexpr int GenSampleId = 53;
// Zero points that must follow every sample in the sample chunk.
constexpr std::uint32_t SampleGuard = 46;

// The records of the preset data, as offsets into each record.
namespace phdr {  // preset header: name[20], preset, bank, bag index, library, genre, morphology
constexpr std::uint32_t Program = 20, Bank = 22, Bag = 24, Size = 38;
static_assert(Bag + 2 + 3 * 4 == Size);
}  // namespace phdr
namespace inst {  // instrument header: name[20], bag index
constexpr std::uint32_t Bag = 20, Size = 22;
static_assert(Bag + 2 == Size);
}  // namespace inst
namespace bag {  // a zone: its first generator and first modulator
constexpr std::uint32_t Gen = 0, Mod = 2, Size = 4;
static_assert(Mod + 2 == Size);
}  // namespace bag
namespace gen {  // a generator: which one, its amount
constexpr std::uint32_t Oper = 0, Amount = 2, Size = 4;
static_assert(Amount + 2 == Size);
}  // namespace gen
namespace mod {  // a modulator: source, destination generator, amount, amount source, transform
constexpr std::uint32_t Dest = 2, Size = 10;
static_assert(Dest + 4 * 2 == Size);
}  // namespace mod
namespace shdr {  // sample header: name[20], start, end, loop start, loop end, rate, pitch, correction, link, type
constexpr std::uint32_t Start = 20, End = 24, LoopStart = 28, LoopEnd = 32, Link = 42, Type = 44, Size = 46;
static_assert(LoopEnd + 4 + 4 + 1 + 1 == Link && Type + 2 == Size);
}  // namespace shdr

std::uint16_t u16(const char* p)
{
    return readLE16(p);
}
std::uint32_t u32(const char* p)
{
    return readLE32(p);
}
void put16(char* p, std::uint32_t v)
{
    writeLE16(p, std::uint16_t(v));
}
void put32(char* p, std::uint32_t v)
{
    writeLE32(p, v);
}

// One record table of the preset data ("phdr", "pbag", ...): fixed-size
// records, the last of which ends the list.
struct Table {
    const char* data = nullptr;
    std::uint32_t size = 0;  // record size
    std::uint32_t count = 0;  // records, the closing one included
    const char* at(std::uint32_t i) const { return data + size_t(i) * size; }
};

struct Chunk {
    const char* data;
    std::uint32_t length;
};

// The sub-chunks of a RIFF list body, by their four-character ids; false when
// a chunk runs past the end.
bool readChunks(const char* data, std::uint32_t length, std::map<std::string, Chunk>& out)
{
    std::uint32_t pos = 0;
    while (pos + 8 <= length) {
        const std::string id(data + pos, 4);
        const std::uint32_t size = u32(data + pos + 4);
        if (size > length - pos - 8)
            return false;
        out.emplace(id, Chunk{data + pos + 8, size});
        pos += 8 + size + (size & 1);
    }
    return true;
}

// Appends a chunk with its id and length, padded to an even length.
void appendChunk(QByteArray& out, const char* id, const QByteArray& body)
{
    char head[8];
    std::memcpy(head, id, 4);
    put32(head + 4, std::uint32_t(body.size()));
    out.append(head, 8);
    out.append(body);
    if (body.size() & 1)
        out.append('\0');
}

QByteArray list(const char* type, const QByteArray& body)
{
    QByteArray content(type, 4);
    content.append(body);
    QByteArray out;
    appendChunk(out, "LIST", content);
    return out;
}

// The zones of one preset or instrument: its bags, their generators and
// modulators, copied with the generator `link` (instrument or sample number)
// renumbered through `renumber`.
struct Zones {
    QByteArray bags, gens, mods;
    std::uint32_t bagCount = 0, genCount = 0, modCount = 0;

    void copy(const Table& bagTable, const Table& genTable, const Table& modTable, std::uint32_t firstBag,
              std::uint32_t endBag, int link, const std::map<std::uint32_t, std::uint32_t>& renumber)
    {
        for (std::uint32_t b = firstBag; b < endBag; ++b) {
            appendBag();
            const std::uint32_t g0 = u16(bagTable.at(b) + bag::Gen), g1 = u16(bagTable.at(b + 1) + bag::Gen);
            for (std::uint32_t g = g0; g < g1; ++g) {
                QByteArray record(genTable.at(g), gen::Size);
                if (u16(record.constData() + gen::Oper) == link)
                    put16(record.data() + gen::Amount, renumber.at(u16(record.constData() + gen::Amount)));
                gens.append(record);
                ++genCount;
            }
            const std::uint32_t m0 = u16(bagTable.at(b) + bag::Mod), m1 = u16(bagTable.at(b + 1) + bag::Mod);
            mods.append(modTable.at(m0), qsizetype(m1 - m0) * mod::Size);
            modCount += m1 - m0;
        }
    }
    // The closing records of the three lists.
    void close()
    {
        appendBag();
        --bagCount;
        gens.append(QByteArray(gen::Size, '\0'));
        mods.append(QByteArray(mod::Size, '\0'));
    }
    bool sendToChorus() const
    {
        for (qsizetype g = 0; g < gens.size(); g += gen::Size)
            if (u16(gens.constData() + g + gen::Oper) == GenChorusSend && u16(gens.constData() + g + gen::Amount) != 0)
                return true;
        for (qsizetype m = 0; m < mods.size(); m += mod::Size)
            if (u16(mods.constData() + m + mod::Dest) == GenChorusSend)
                return true;
        return false;
    }

private:
    void appendBag()
    {
        char record[bag::Size];
        put16(record + bag::Gen, genCount);
        put16(record + bag::Mod, modCount);
        bags.append(record, bag::Size);
        ++bagCount;
    }
};

// Checks that every bag of `headers` (records whose bag index sits at
// `bagField`) lies in the bag table, and every bag's generators and
// modulators in theirs, all in order.
bool indicesInOrder(const Table& headers, std::uint32_t bagField, const Table& bags, const Table& gens,
                    const Table& mods)
{
    for (std::uint32_t i = 0; i + 1 < headers.count; ++i)
        if (u16(headers.at(i) + bagField) > u16(headers.at(i + 1) + bagField))
            return false;
    if (u16(headers.at(headers.count - 1) + bagField) >= bags.count)
        return false;
    for (std::uint32_t b = 0; b + 1 < bags.count; ++b)
        if (u16(bags.at(b) + bag::Gen) > u16(bags.at(b + 1) + bag::Gen) ||
            u16(bags.at(b) + bag::Mod) > u16(bags.at(b + 1) + bag::Mod))
            return false;
    return u16(bags.at(bags.count - 1) + bag::Gen) < gens.count && u16(bags.at(bags.count - 1) + bag::Mod) < mods.count;
}

// A font taken apart: its INFO list as it stands, the sample points and the
// nine record tables of the preset data, their indices checked.
struct Font {
    Chunk info;
    Chunk smpl;
    Table phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
};

std::optional<Font> readFont(QByteArrayView bytes)
{
    const char* data = bytes.data();
    if (bytes.size() < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "sfbk", 4) != 0)
        return std::nullopt;
    const std::uint32_t riffLength = std::min<std::uint32_t>(u32(data + 4), std::uint32_t(bytes.size() - 8));
    if (riffLength < 4)
        return std::nullopt;
    // The three lists by their types: INFO, sdta, pdta (each with its header).
    std::map<std::string, Chunk> lists;
    const char* body = data + 12;
    const std::uint32_t length = riffLength - 4;
    for (std::uint32_t pos = 0; pos + 12 <= length;) {
        const std::uint32_t size = u32(body + pos + 4);
        if (size > length - pos - 8 || size < 4)
            return std::nullopt;
        if (std::memcmp(body + pos, "LIST", 4) == 0)
            lists.emplace(std::string(body + pos + 8, 4), Chunk{body + pos, size + 8});
        pos += 8 + size + (size & 1);
    }
    if (!lists.count("INFO") || !lists.count("sdta") || !lists.count("pdta"))
        return std::nullopt;
    std::map<std::string, Chunk> sdta, pdta;
    const Chunk& s = lists["sdta"];
    const Chunk& p = lists["pdta"];
    if (!readChunks(s.data + 12, s.length - 12, sdta) || !readChunks(p.data + 12, p.length - 12, pdta))
        return std::nullopt;
    // 24-bit samples keep their low bytes in a chunk of their own; not cut.
    if (!sdta.count("smpl") || sdta.count("sm24"))
        return std::nullopt;

    Font font{lists["INFO"], sdta["smpl"], {}, {}, {}, {}, {}, {}, {}, {}, {}};
    const std::array<std::tuple<const char*, std::uint32_t, Table*>, 9> tables{{{"phdr", phdr::Size, &font.phdr},
                                                                                {"pbag", bag::Size, &font.pbag},
                                                                                {"pmod", mod::Size, &font.pmod},
                                                                                {"pgen", gen::Size, &font.pgen},
                                                                                {"inst", inst::Size, &font.inst},
                                                                                {"ibag", bag::Size, &font.ibag},
                                                                                {"imod", mod::Size, &font.imod},
                                                                                {"igen", gen::Size, &font.igen},
                                                                                {"shdr", shdr::Size, &font.shdr}}};
    for (const auto& [id, size, table] : tables) {
        const auto c = pdta.find(id);
        if (c == pdta.end() || c->second.length % size != 0 || c->second.length < size)
            return std::nullopt;
        *table = Table{c->second.data, size, c->second.length / size};
    }
    if (!indicesInOrder(font.phdr, phdr::Bag, font.pbag, font.pgen, font.pmod) ||
        !indicesInOrder(font.inst, inst::Bag, font.ibag, font.igen, font.imod))
        return std::nullopt;
    return font;
}

// What the cut keeps: the presets in their order, and the instruments and
// samples they use, each mapped to its new number.
struct Choice {
    std::vector<std::uint32_t> presets;
    std::map<std::uint32_t, std::uint32_t> instruments, samples;
};

std::optional<Choice> choose(const Font& f, const std::bitset<128>& programs)
{
    Choice choice;
    auto collect = [](const Table& bags, const Table& gens, std::uint32_t b0, std::uint32_t b1, int link,
                      std::uint32_t limit, std::map<std::uint32_t, std::uint32_t>& into) {
        for (std::uint32_t g = u16(bags.at(b0) + bag::Gen); g < u16(bags.at(b1) + bag::Gen); ++g)
            if (u16(gens.at(g) + gen::Oper) == link) {
                if (u16(gens.at(g) + gen::Amount) >= limit)
                    return false;
                into.emplace(u16(gens.at(g) + gen::Amount), 0);
            }
        return true;
    };
    for (std::uint32_t i = 0; i + 1 < f.phdr.count; ++i) {
        const std::uint16_t program = u16(f.phdr.at(i) + phdr::Program);
        if (program >= 128 || !programs.test(program))
            continue;
        choice.presets.push_back(i);
        if (!collect(f.pbag, f.pgen, u16(f.phdr.at(i) + phdr::Bag), u16(f.phdr.at(i + 1) + phdr::Bag), GenInstrument,
                     f.inst.count - 1, choice.instruments))
            return std::nullopt;
    }
    for (const auto& [i, unused] : choice.instruments)
        if (!collect(f.ibag, f.igen, u16(f.inst.at(i) + inst::Bag), u16(f.inst.at(i + 1) + inst::Bag), GenSampleId,
                     f.shdr.count - 1, choice.samples))
            return std::nullopt;
    // A stereo sample names its other half; that half is kept with it.
    for (auto [i, unused] : std::map(choice.samples)) {
        const std::uint16_t link = u16(f.shdr.at(i) + shdr::Link), type = u16(f.shdr.at(i) + shdr::Type);
        if ((type & 0x8000) != 0)
            return std::nullopt;  // in a sound card's memory, not in the file
        if ((type & 0x0e) != 0 && link + 1u < f.shdr.count)
            choice.samples.emplace(link, 0);
    }
    std::uint32_t next = 0;
    for (auto& [i, number] : choice.instruments)
        number = next++;
    next = 0;
    for (auto& [i, number] : choice.samples)
        number = next++;
    return choice;
}

// A header record copied with its bag index set to where its zones now begin.
QByteArray withBag(const char* record, std::uint32_t size, std::uint32_t bagField, std::uint32_t bagIndex)
{
    QByteArray header(record, size);
    put16(header.data() + bagField, bagIndex);
    return header;
}

std::optional<SoundFontCut> write(const Font& f, const Choice& choice)
{
    QByteArray phdrOut, instOut, shdrOut, points16;
    Zones presetZones, instrumentZones;
    for (std::uint32_t i : choice.presets) {
        phdrOut.append(withBag(f.phdr.at(i), phdr::Size, phdr::Bag, presetZones.bagCount));
        presetZones.copy(f.pbag, f.pgen, f.pmod, u16(f.phdr.at(i) + phdr::Bag), u16(f.phdr.at(i + 1) + phdr::Bag),
                         GenInstrument, choice.instruments);
    }
    phdrOut.append(withBag(f.phdr.at(f.phdr.count - 1), phdr::Size, phdr::Bag, presetZones.bagCount));
    presetZones.close();

    for (const auto& [i, number] : choice.instruments) {
        instOut.append(withBag(f.inst.at(i), inst::Size, inst::Bag, instrumentZones.bagCount));
        instrumentZones.copy(f.ibag, f.igen, f.imod, u16(f.inst.at(i) + inst::Bag), u16(f.inst.at(i + 1) + inst::Bag),
                             GenSampleId, choice.samples);
    }
    instOut.append(withBag(f.inst.at(f.inst.count - 1), inst::Size, inst::Bag, instrumentZones.bagCount));
    instrumentZones.close();

    const std::uint32_t points = f.smpl.length / 2;
    for (const auto& [i, number] : choice.samples) {
        QByteArray header(f.shdr.at(i), shdr::Size);
        const std::uint32_t start = u32(header.constData() + shdr::Start), end = u32(header.constData() + shdr::End);
        const std::uint32_t loopStart = u32(header.constData() + shdr::LoopStart);
        const std::uint32_t loopEnd = u32(header.constData() + shdr::LoopEnd);
        if (start > end || end > points)
            return std::nullopt;
        // Loop points outside their sample would read other samples' points.
        if (end > start && (loopStart < start || loopEnd > end || loopStart > loopEnd))
            return std::nullopt;
        const std::uint32_t at = std::uint32_t(points16.size() / 2);
        const std::uint32_t copied = std::min(end + SampleGuard, points) - start;
        points16.append(f.smpl.data + size_t(start) * 2, qsizetype(copied) * 2);
        points16.append(QByteArray(qsizetype(end + SampleGuard - start - copied) * 2, '\0'));
        put32(header.data() + shdr::Start, at);
        put32(header.data() + shdr::End, at + (end - start));
        put32(header.data() + shdr::LoopStart, at + (loopStart - start));
        put32(header.data() + shdr::LoopEnd, at + (loopEnd - start));
        const std::uint16_t link = u16(header.constData() + shdr::Link);
        put16(header.data() + shdr::Link, choice.samples.count(link) ? choice.samples.at(link) : 0);
        shdrOut.append(header);
    }
    shdrOut.append(f.shdr.at(f.shdr.count - 1), shdr::Size);

    QByteArray pdtaBody;
    appendChunk(pdtaBody, "phdr", phdrOut);
    appendChunk(pdtaBody, "pbag", presetZones.bags);
    appendChunk(pdtaBody, "pmod", presetZones.mods);
    appendChunk(pdtaBody, "pgen", presetZones.gens);
    appendChunk(pdtaBody, "inst", instOut);
    appendChunk(pdtaBody, "ibag", instrumentZones.bags);
    appendChunk(pdtaBody, "imod", instrumentZones.mods);
    appendChunk(pdtaBody, "igen", instrumentZones.gens);
    appendChunk(pdtaBody, "shdr", shdrOut);
    QByteArray sdtaBody;
    appendChunk(sdtaBody, "smpl", points16);

    QByteArray riff("sfbk", 4);
    riff.append(f.info.data, f.info.length);
    if (f.info.length & 1)
        riff.append('\0');
    riff.append(list("sdta", sdtaBody));
    riff.append(list("pdta", pdtaBody));
    SoundFontCut cut;
    appendChunk(cut.bytes, "RIFF", riff);
    cut.zonesSendToChorus = presetZones.sendToChorus() || instrumentZones.sendToChorus();
    return cut;
}

}  // namespace

// Read, choose, write: each step gives up (and the whole font is loaded) on
// anything it does not take apart safely.
std::optional<SoundFontCut> cutSoundFont(QByteArrayView font, const std::bitset<128>& programs)
{
    const std::optional<Font> read = readFont(font);
    if (!read)
        return std::nullopt;
    const std::optional<Choice> choice = choose(*read, programs);
    if (!choice)
        return std::nullopt;
    return write(*read, *choice);
}

}  // namespace codec
