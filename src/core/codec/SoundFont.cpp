#include "core/codec/SoundFont.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace platform {

namespace {

// Generator numbers of the SoundFont 2 format that the cut renumbers or reads.
constexpr int GenChorusSend = 15;
constexpr int GenInstrument = 41;
constexpr int GenSampleId = 53;
// Zero points that must follow every sample in the sample chunk.
constexpr std::uint32_t SampleGuard = 46;

std::uint16_t u16(const char* p)
{
    return std::uint16_t(std::uint8_t(p[0]) | std::uint8_t(p[1]) << 8);
}
std::uint32_t u32(const char* p)
{
    return std::uint32_t(u16(p)) | std::uint32_t(u16(p + 2)) << 16;
}
void put16(char* p, std::uint32_t v)
{
    p[0] = char(v & 0xff);
    p[1] = char(v >> 8 & 0xff);
}
void put32(char* p, std::uint32_t v)
{
    put16(p, v & 0xffff);
    put16(p + 2, v >> 16);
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
            char bag[4];
            put16(bag, genCount);
            put16(bag + 2, modCount);
            bags.append(bag, 4);
            ++bagCount;
            const std::uint32_t g0 = u16(bagTable.at(b)), g1 = u16(bagTable.at(b + 1));
            for (std::uint32_t g = g0; g < g1; ++g) {
                QByteArray gen(genTable.at(g), 4);
                if (u16(gen.constData()) == link)
                    put16(gen.data() + 2, renumber.at(u16(gen.constData() + 2)));
                gens.append(gen);
                ++genCount;
            }
            const std::uint32_t m0 = u16(bagTable.at(b) + 2), m1 = u16(bagTable.at(b + 1) + 2);
            mods.append(modTable.at(m0), qsizetype(m1 - m0) * 10);
            modCount += m1 - m0;
        }
    }
    // The closing records of the three lists.
    void close()
    {
        char bag[4];
        put16(bag, genCount);
        put16(bag + 2, modCount);
        bags.append(bag, 4);
        gens.append(QByteArray(4, '\0'));
        mods.append(QByteArray(10, '\0'));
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
        if (u16(bags.at(b)) > u16(bags.at(b + 1)) || u16(bags.at(b) + 2) > u16(bags.at(b + 1) + 2))
            return false;
    return u16(bags.at(bags.count - 1)) < gens.count && u16(bags.at(bags.count - 1) + 2) < mods.count;
}

}  // namespace

std::optional<SoundFontCut> cutSoundFont(QByteArrayView font, const std::bitset<128>& programs)
{
    const char* data = font.data();
    if (font.size() < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "sfbk", 4) != 0)
        return std::nullopt;
    const std::uint32_t riffLength = std::min<std::uint32_t>(u32(data + 4), std::uint32_t(font.size() - 8));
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
    const Chunk smpl = sdta["smpl"];
    const std::uint32_t points = smpl.length / 2;

    const std::array<std::pair<const char*, std::uint32_t>, 9> layout{{{"phdr", 38},
                                                                        {"pbag", 4},
                                                                        {"pmod", 10},
                                                                        {"pgen", 4},
                                                                        {"inst", 22},
                                                                        {"ibag", 4},
                                                                        {"imod", 10},
                                                                        {"igen", 4},
                                                                        {"shdr", 46}}};
    std::map<std::string, Table> t;
    for (const auto& [id, size] : layout) {
        const auto c = pdta.find(id);
        if (c == pdta.end() || c->second.length % size != 0 || c->second.length < size)
            return std::nullopt;
        t[id] = Table{c->second.data, size, c->second.length / size};
    }
    const Table &phdr = t["phdr"], &pbag = t["pbag"], &pmod = t["pmod"], &pgen = t["pgen"];
    const Table &inst = t["inst"], &ibag = t["ibag"], &imod = t["imod"], &igen = t["igen"], &shdr = t["shdr"];
    if (!indicesInOrder(phdr, 24, pbag, pgen, pmod) || !indicesInOrder(inst, 20, ibag, igen, imod))
        return std::nullopt;

    // The presets kept, then the instruments they use, then those instruments' samples.
    std::vector<std::uint32_t> presets;
    std::map<std::uint32_t, std::uint32_t> instruments, samples;
    auto collect = [](const Table& bags, const Table& gens, std::uint32_t b0, std::uint32_t b1, int link,
                      std::uint32_t limit, std::map<std::uint32_t, std::uint32_t>& into) {
        for (std::uint32_t g = u16(bags.at(b0)); g < u16(bags.at(b1)); ++g)
            if (u16(gens.at(g)) == link) {
                if (u16(gens.at(g) + 2) >= limit)
                    return false;
                into.emplace(u16(gens.at(g) + 2), 0);
            }
        return true;
    };
    for (std::uint32_t i = 0; i + 1 < phdr.count; ++i) {
        const std::uint16_t program = u16(phdr.at(i) + 20);
        if (program >= 128 || !programs.test(program))
            continue;
        presets.push_back(i);
        if (!collect(pbag, pgen, u16(phdr.at(i) + 24), u16(phdr.at(i + 1) + 24), GenInstrument, inst.count - 1,
                     instruments))
            return std::nullopt;
    }
    for (const auto& [i, unused] : instruments)
        if (!collect(ibag, igen, u16(inst.at(i) + 20), u16(inst.at(i + 1) + 20), GenSampleId, shdr.count - 1, samples))
            return std::nullopt;
    // A stereo sample names its other half; that half is kept with it.
    for (auto [i, unused] : std::map(samples)) {
        const std::uint16_t link = u16(shdr.at(i) + 42), type = u16(shdr.at(i) + 44);
        if ((type & 0x8000) != 0)
            return std::nullopt;  // in a sound card's memory, not in the file
        if ((type & 0x0e) != 0 && link + 1u < shdr.count)
            samples.emplace(link, 0);
    }

    std::uint32_t next = 0;
    for (auto& [i, number] : instruments)
        number = next++;
    next = 0;
    for (auto& [i, number] : samples)
        number = next++;

    SoundFontCut cut;
    auto sendsToChorus = [&](const Zones& zones) {
        for (qsizetype g = 0; g < zones.gens.size(); g += 4)
            if (u16(zones.gens.constData() + g) == GenChorusSend && u16(zones.gens.constData() + g + 2) != 0)
                return true;
        for (qsizetype m = 0; m < zones.mods.size(); m += 10)
            if (u16(zones.mods.constData() + m + 2) == GenChorusSend)
                return true;
        return false;
    };

    QByteArray phdrOut, instOut, shdrOut, points16;
    Zones presetZones, instrumentZones;
    for (std::uint32_t i : presets) {
        QByteArray header(phdr.at(i), 38);
        put16(header.data() + 24, presetZones.bagCount);
        phdrOut.append(header);
        presetZones.copy(pbag, pgen, pmod, u16(phdr.at(i) + 24), u16(phdr.at(i + 1) + 24), GenInstrument, instruments);
    }
    QByteArray closing(phdr.at(phdr.count - 1), 38);
    put16(closing.data() + 24, presetZones.bagCount);
    phdrOut.append(closing);
    presetZones.close();

    for (const auto& [i, number] : instruments) {
        QByteArray header(inst.at(i), 22);
        put16(header.data() + 20, instrumentZones.bagCount);
        instOut.append(header);
        instrumentZones.copy(ibag, igen, imod, u16(inst.at(i) + 20), u16(inst.at(i + 1) + 20), GenSampleId, samples);
    }
    closing = QByteArray(inst.at(inst.count - 1), 22);
    put16(closing.data() + 20, instrumentZones.bagCount);
    instOut.append(closing);
    instrumentZones.close();
    cut.zonesSendToChorus = sendsToChorus(presetZones) || sendsToChorus(instrumentZones);

    for (const auto& [i, number] : samples) {
        QByteArray header(shdr.at(i), 46);
        const std::uint32_t start = u32(header.constData() + 20), end = u32(header.constData() + 24);
        const std::uint32_t loopStart = u32(header.constData() + 28), loopEnd = u32(header.constData() + 32);
        if (start > end || end > points)
            return std::nullopt;
        // Loop points outside their sample would read other samples' points.
        if (end > start && (loopStart < start || loopEnd > end || loopStart > loopEnd))
            return std::nullopt;
        const std::uint32_t at = std::uint32_t(points16.size() / 2);
        const std::uint32_t copied = std::min(end + SampleGuard, points) - start;
        points16.append(smpl.data + size_t(start) * 2, qsizetype(copied) * 2);
        points16.append(QByteArray(qsizetype(end + SampleGuard - start - copied) * 2, '\0'));
        put32(header.data() + 20, at);
        put32(header.data() + 24, at + (end - start));
        put32(header.data() + 28, at + (loopStart - start));
        put32(header.data() + 32, at + (loopEnd - start));
        const std::uint16_t link = u16(header.constData() + 42);
        put16(header.data() + 42, samples.count(link) ? samples.at(link) : 0);
        shdrOut.append(header);
    }
    shdrOut.append(shdr.at(shdr.count - 1), 46);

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

    const Chunk& info = lists["INFO"];
    QByteArray riff("sfbk", 4);
    riff.append(info.data, info.length);
    if (info.length & 1)
        riff.append('\0');
    riff.append(list("sdta", sdtaBody));
    riff.append(list("pdta", pdtaBody));
    appendChunk(cut.bytes, "RIFF", riff);
    return cut;
}

}  // namespace platform
