#include "Platform/Foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/PropertyListBinary.h"
#include "support/DamagedPropertyList.h"
#include "support/TemporaryDirectory.h"
#include "support/TestPaths.h"

namespace foundation {
namespace {

Data bytesOf(std::string_view text) { return Data(text.begin(), text.end()); }

// A binary property list assembled from raw objects: references and offsets one byte wide, object 0 on top.
Data assemble(const std::vector<std::string>& objects, std::uint8_t refSize = 1) {
    Data out = bytesOf("bplist00");
    std::vector<std::size_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(out.size());
        out.insert(out.end(), object.begin(), object.end());
    }
    const std::size_t table = out.size();
    for (const auto offset : offsets) out.push_back(static_cast<std::uint8_t>(offset));
    const auto be8 = [&](std::uint64_t v) {
        for (int i = 7; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    out.insert(out.end(), 6, 0);
    out.push_back(1);
    out.push_back(refSize);
    be8(objects.size());
    be8(0);
    be8(table);
    return out;
}

std::string text(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// A list with every kind of value, some many times, and enough distinct values that references and offsets
// take four bytes. Dates are whole seconds, which every peer's XML keeps.
Value sampleList(int records) {
    Array list;
    for (int i = 0; i < records; ++i) {
        list.push_back(Object{
            {"number", std::int64_t{i}},
            {"uuid", UUID().uuidString()},
            {"method", i % 3 ? "GET" : "POST"},
            {"host", "host" + std::to_string(i % 50) + ".test"},
            {"text", "caf\xC3\xA9 \xF0\x9F\x98\x80 " + std::to_string(i)},
            {"long", std::string(100, 'a' + i % 26)},
            {"body", Data(static_cast<std::size_t>(i % 40), static_cast<std::uint8_t>(i))},
            {"date", Date{700000000.0 + i}},
            {"ratio", i / 8.0},
            {"flags", Array{i % 2 == 0, Null{}, std::int64_t{-i}, std::int64_t{1} << (i % 63)}},
            {"empty", Object{}},
        });
    }
    return Object{{"records", list}, {"count", std::int64_t{records}}};
}

TEST(PropertyListTest, BinaryFormRoundTripsEveryKind) {
    const std::string fifteen(15, 'x');
    const Value v = Object{
        {"b", true},
        {"f", false},
        {"ints", Array{std::int64_t{0}, std::int64_t{255}, std::int64_t{256}, std::int64_t{65535}, std::int64_t{65536},
                       std::int64_t{4294967295}, std::int64_t{4294967296}, std::int64_t{-1},
                       std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}},
        {"r", 2.0},
        {"s", "text"},
        {"strings", Array{"", fifteen, std::string(70, 'y'), std::string("a\0b", 3), "\xC3\xA9t\xC3\xA9",
                          "\xF0\x9F\x98\x80", std::string(300, '\x7F')}},
        {"d", Data{1, 2, 3}},
        {"bigData", Data(100000, 7)},
        {"t", Date{123456.25}},
        {"a", Array{std::int64_t{1}, "two", Object{}}},
        {"n", Null{}},
        {fifteen, "a key of fifteen bytes"},
    };
    const Data bytes = toBinaryPropertyList(v);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "bplist00");
    const Value back = parsePropertyList(bytes);
    EXPECT_EQ(back, v) << describe(back);
    // A whole double stays a real.
    EXPECT_NE(back.get<Object>()->find("r")->get<double>(), nullptr);
}

TEST(PropertyListTest, InvalidUTF8IsStoredWithReplacementCharacters) {
    const Value back = parsePropertyList(toBinaryPropertyList(Value("a\xFF" "b\xC3")));
    EXPECT_EQ(*back.get<std::string>(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(PropertyListTest, ExplicitNullIsTheNullMarker) {
    const std::string xml = toXMLPropertyList(Object{{"n", Null{}}});
    EXPECT_NE(xml.find("<string>$null</string>"), std::string::npos);
}

TEST(PropertyListTest, DatesStayWithinAMicrosecondAndDoNotMoveFromSaveToSave) {
    // Before and after the reference date, with fractions a double cannot hold exactly.
    for (const double seconds : {730989015.000518, 730989015.999999, 0.25, -1.5, -86400.000001, -978307200.123456}) {
        SCOPED_TRACE(seconds);
        const Data first = toBinaryPropertyList(Array{Date{seconds}});
        const Value read = parsePropertyList(first);
        EXPECT_NEAR(read.get<Array>()->front().get<Date>()->timeIntervalSinceReferenceDate, seconds, 1.01e-6);
        const Data second = toBinaryPropertyList(read);
        EXPECT_EQ(toBinaryPropertyList(parsePropertyList(second)), second);
    }
    // The binary form holds any date as it is; XML, which the library writes, the nearest date the library can
    // hold, never by an out-of-range conversion.
    const Value far = Array{Date{1e300}, Date{-1e300}};
    EXPECT_EQ(parsePropertyList(toBinaryPropertyList(far)), far);
    const std::string xml = toXMLPropertyList(Array{Date{1e300}, Date{-1e300}, Date{std::nan("")}});
    EXPECT_EQ(parsePropertyList(Data(xml.begin(), xml.end())),
              (Value(Array{Date{2147483647.0}, Date{-2147483648.0}, Date{0.0}})));
}

TEST(PropertyListTest, TextThatIsNotUTF8IsWrittenWithReplacementCharacters) {
    // Latin-1 bytes (a header value from the wire, say) at the start, in the middle and cut off at the end.
    const Value written = Object{{"s\xE9", Array{"\xE9tienne", "caf\xE9 cr\xE8me", "ok \xE2\x82", "\xF0\x9F\x98\x80"}}};
    const Value expected = Object{{"s\uFFFD", Array{"\uFFFDtienne", "caf\uFFFD cr\uFFFDme", "ok \uFFFD", "\U0001F600"}}};
    EXPECT_EQ(parsePropertyList(toBinaryPropertyList(written)), expected);
}

TEST(PropertyListTest, LargeListsTakeWideReferencesAndOffsets) {
    const Value list = sampleList(8000);
    const Data bytes = toBinaryPropertyList(list);
    const std::uint8_t* trailer = bytes.data() + bytes.size() - 32;
    EXPECT_EQ(trailer[6], 4) << "offset size";
    EXPECT_EQ(trailer[7], 4) << "reference size";
    EXPECT_EQ(parsePropertyList(bytes), list);
}

// A list handed out in parts as it is written is the list written whole, byte for byte; pieces encoded apart,
// most of them let go and the rest moved out of the blocks they stranded, copy into a streamed list that reads
// back as the values they were made of.
TEST(PropertyListTest, StreamedListsAndCopiedPiecesReadAsTheListWrittenWhole) {
    const Array records = *sampleList(400).get<Object>()->find("records")->get<Array>();
    const auto streamed = [](binary_plist::Writer& writer, std::size_t chunk, std::size_t& parts) {
        auto out = std::make_shared<Data>();
        writer.streamTo(
            [out, &parts](std::span<const std::uint8_t> part) {
                out->insert(out->end(), part.begin(), part.end());
                ++parts;
            },
            chunk);
        return out;
    };

    binary_plist::Writer whole;
    std::vector<std::uint32_t> refs;
    for (const Value& record : records) refs.push_back(whole.add(record));
    const Data wholeBytes = whole.finish(whole.addArray(refs));
    // Each list after the first is written into the room the one before left: the same bytes, in the same memory.
    binary_plist::Writer::Room room;
    for (const std::size_t chunk : {1, 100, 4096, 4096}) {
        std::size_t parts = 0;
        binary_plist::Writer writer;
        const std::uint32_t* offsetsBefore = room.offsets.data();
        writer.useRoom(std::move(room));
        const auto out = streamed(writer, chunk, parts);
        refs.clear();
        for (const Value& record : records) refs.push_back(writer.add(record));
        EXPECT_TRUE(writer.finish(writer.addArray(refs)).empty());
        EXPECT_EQ(*out, wholeBytes) << "parts of " << chunk;
        EXPECT_GT(parts, 10u);
        room = writer.spareRoom();
        EXPECT_TRUE(room.bytes.empty() && room.offsets.empty());
        EXPECT_GE(room.offsets.capacity(), records.size());
        if (offsetsBefore) {
            EXPECT_EQ(room.offsets.data(), offsetsBefore) << "the offsets fit the room they were given";
        }
    }
    EXPECT_GT(room.bytes.capacity(), 0u);

    binary_plist::Prelude prelude;
    binary_plist::PieceStore store(8192, 0);  // some records take a block of their own
    std::vector<binary_plist::Piece> pieces;
    {
        binary_plist::Writer pieceWriter(prelude);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Value record = i % 50 == 0 ? Value(Data(3000, 7)) : records[i];
            pieces.push_back(pieceWriter.finishPiece(pieceWriter.add(record), store));
        }
    }
    Array kept;
    std::vector<binary_plist::Piece> left;
    std::size_t moved = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i % 5 != 0) continue;
        kept.push_back(i % 50 == 0 ? Value(Data(3000, 7)) : records[i]);
        left.push_back(std::move(pieces[i]));
    }
    pieces.clear();
    for (binary_plist::Piece& piece : left)
        if (piece.strands(store)) piece.moveTo(store), ++moved;
    // What is kept stays within twice what the pieces take (and a block beside).
    std::vector<const binary_plist::Piece*> held;
    std::size_t footprint = 0;
    for (const binary_plist::Piece& piece : left) held.push_back(&piece), footprint += piece.footprint();
    EXPECT_GT(moved, 0u);
    EXPECT_LE(store.memory(held), 2 * footprint + 2 * 8192);

    std::size_t parts = 0;
    binary_plist::Writer list;
    const auto out = streamed(list, 1000, parts);
    list.addPrelude(prelude);
    refs.clear();
    for (const binary_plist::Piece& piece : left) refs.push_back(list.addPiece(piece));
    list.finish(list.addArray(refs));
    EXPECT_EQ(parsePropertyList(*out), Value(kept));
}

// A binary list as libplist reads it, written back as XML; nothing when libplist refuses it.
std::optional<Data> throughLibplist(const Data& binary) {
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(binary.data()), static_cast<std::uint32_t>(binary.size()), &root);
    if (!root) return std::nullopt;
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    Data written(xml, xml + length);
    std::free(xml);
    plist_free(root);
    return written;
}

// Pieces placed at numbers of their own (out of the list's order, some numbers left unused, some pieces placed
// again elsewhere) copy into a list, handed over in parts or held whole, that reads back as the values they were
// made of, here and in libplist; bodies lent to a piece go with it.
TEST(PropertyListTest, PlacedPiecesReadAsTheValuesTheyWereMadeOf) {
    const Array records = *sampleList(120).get<Object>()->find("records")->get<Array>();
    binary_plist::Prelude prelude;
    binary_plist::PieceStore store;
    std::vector<binary_plist::Piece> pieces;
    std::vector<Data> bodies;
    Array expected;
    {
        binary_plist::Writer pieceWriter(prelude);
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i % 7 == 3) {
                // A record with two bodies lent: the piece keeps neither.
                bodies.push_back(Data(i == 3 ? 100000 : 40 + i, static_cast<std::uint8_t>(i)));
                bodies.push_back(Data(3, 9));
                const std::uint32_t keys[] = {pieceWriter.addKey("first"), pieceWriter.addKey("second"), pieceWriter.addKey("n")};
                const std::uint32_t first = pieceWriter.addLentData(bodies[bodies.size() - 2]);
                const std::uint32_t second = pieceWriter.addLentData(bodies.back());
                const std::uint32_t values[] = {first, second, pieceWriter.addInteger(static_cast<std::int64_t>(i))};
                pieces.push_back(pieceWriter.finishPiece(pieceWriter.addDictionary(keys, values), store));
                expected.push_back(Object{{"first", bodies[bodies.size() - 2]}, {"second", bodies.back()}, {"n", std::int64_t(i)}});
            } else {
                pieces.push_back(pieceWriter.finishPiece(pieceWriter.add(records[i]), store));
                expected.push_back(records[i]);
            }
        }
    }
    bodies.shrink_to_fit();
    // Numbers from the end of the list backwards, with a gap after each piece; every third placed again further on.
    std::uint32_t number = binary_plist::Prelude::capacity;
    for (std::size_t i = pieces.size(); i-- > 0;) {
        pieces[i].place(number);
        number += static_cast<std::uint32_t>(pieces[i].objectCount()) + 5;
    }
    for (std::size_t i = 0; i < pieces.size(); i += 3) {
        pieces[i].place(number);
        number += static_cast<std::uint32_t>(pieces[i].objectCount());
    }
    const auto lentTo = [&](std::size_t i) -> std::vector<std::span<const std::uint8_t>> {
        if (i % 7 != 3) return {};
        const std::size_t at = 2 * (i / 7);
        return {bodies[at], bodies[at + 1]};
    };
    const auto write = [&](binary_plist::Writer& list) {
        list.addPrelude(prelude);
        list.reserveNumbers(number);
        std::vector<std::uint32_t> refs;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const auto lent = lentTo(i);
            refs.push_back(list.addPlacedPiece(pieces[i], lent));
        }
        return list.finish(list.addArray(refs));
    };

    binary_plist::Writer whole;
    const Data wholeBytes = write(whole);
    EXPECT_EQ(parsePropertyList(wholeBytes), Value(expected));
    Data gathered;
    bool largeBodyWhereItLies = false;
    binary_plist::Writer list;
    list.gatherTo(
        [&](std::span<const std::span<const std::uint8_t>> handed) {
            for (const auto part : handed) {
                gathered.insert(gathered.end(), part.begin(), part.end());
                largeBodyWhereItLies |= part.data() == bodies[0].data() && part.size() == bodies[0].size();
            }
        },
        4096);
    EXPECT_TRUE(write(list).empty());
    EXPECT_EQ(gathered, wholeBytes);
    EXPECT_TRUE(largeBodyWhereItLies) << "a large body goes to the file from where the piece's owner holds it";

    const auto libplistXML = throughLibplist(wholeBytes);
    ASSERT_TRUE(libplistXML) << "libplist refused the list";
    EXPECT_EQ(parsePropertyList(*libplistXML), Value(expected)) << "libplist's reading, written back as XML";

    // Every number in the table names a place among the objects, those no piece holds (the gaps) the root: a
    // reader that checks the whole table takes the list too.
    const auto wordAt = [&](std::size_t at, std::size_t width) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value = value << 8 | wholeBytes.at(at + i);
        return value;
    };
    const std::size_t trailer = wholeBytes.size() - 32, offsetSize = wholeBytes[trailer + 6];
    const std::uint64_t count = wordAt(trailer + 8, 8), root = wordAt(trailer + 16, 8), table = wordAt(trailer + 24, 8);
    const std::uint64_t rootAt = wordAt(table + root * offsetSize, offsetSize);
    std::size_t naming = 0, namingRoot = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = wordAt(table + i * offsetSize, offsetSize);
        naming += at >= 8 && at < table;
        namingRoot += at == rootAt;
    }
    EXPECT_EQ(naming, count);
    EXPECT_GE(namingRoot, 5 * pieces.size()) << "the gaps left after the pieces name the root";

    // A piece copied at numbers the list did not reserve is refused.
    binary_plist::Writer short_;
    short_.reserveNumbers(binary_plist::Prelude::capacity);
    EXPECT_THROW(short_.addPlacedPiece(pieces[0], lentTo(0)), std::logic_error);
}

// Python's plistlib and libplist read what we write, and we read what plistlib writes.
TEST(PropertyListTest, PeersReadWhatWeWriteAndWeReadWhatTheyWrite) {
    const tarn::test::TemporaryDirectory directory;
    const Value list = sampleList(3000);
    const Data ours = toBinaryPropertyList(list);
    std::ofstream(directory / "ours.plist", std::ios::binary).write(reinterpret_cast<const char*>(ours.data()),
                                                                    static_cast<std::streamsize>(ours.size()));
    const std::string command = tarn::test::python() + " " + (tarn::test::testDataDir() / "plist_peer.py").string() +
                                " " + (directory / "ours.plist").string() + " " + (directory / "python.xml").string() +
                                " " + (directory / "python.plist").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto read = [&](const std::string& name) {
        std::ifstream in(directory / name, std::ios::binary);
        return Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(parsePropertyList(read("python.xml")), list) << "plistlib's reading, written back as XML";
    EXPECT_EQ(parsePropertyList(read("python.plist")), list) << "plistlib's binary writing";

    const auto libplistXML = throughLibplist(ours);
    ASSERT_TRUE(libplistXML) << "libplist refused our binary list";
    EXPECT_EQ(parsePropertyList(*libplistXML), list) << "libplist's reading, written back as XML";
}

struct Damaged {
    std::string name;
    Data bytes;
};

// Damaged and hostile input ends in a DecodingError, never in an abort, a hang or unbounded memory.
TEST(PropertyListTest, DamagedInputIsADecodingError) {
    const std::vector<Damaged> cases = {
        {"empty", {}},
        {"magic only", bytesOf("bplist00")},
        {"garbage", bytesOf("xyz")},
        {"newer format", bytesOf("bplist01")},
        {"project key holding NUL and a byte above 127", tarn::test::damagedProjectPropertyList()},
        {"array holding itself", assemble({text({0xA1, 0x00})})},
        {"reference past the objects", assemble({text({0xA1, 0x07})})},
        {"length past the end", assemble({text({0x5F, 0x10, 0xFF, 'a'})})},
        {"ASCII byte above 127", assemble({text({0x51, 0xE9})})},
        {"key that is not a string", assemble({text({0xD1, 0x01, 0x01}), text({0x10, 0x05})})},
        {"integer wider than 16 bytes", assemble({text({0x15, 0, 0, 0, 0})})},
        {"unknown type", assemble({text({0x70})})},
        {"length that is not an integer", assemble({text({0x4F, 0x50})})},
        {"offset into the trailer", [] {
             Data bytes = assemble({text({0x08})});
             bytes[9] = 200;
             return bytes;
         }()},
        {"reference size zero", [] {
             Data bytes = assemble({text({0x08})});
             bytes[bytes.size() - 25] = 0;
             return bytes;
         }()},
        {"object count beyond the table", [] {
             Data bytes = assemble({text({0x08})});
             bytes[bytes.size() - 17] = 0xFF;
             return bytes;
         }()},
        {"XML holding NUL", bytesOf(std::string_view("<plist version=\"1.0\"><string>a\0b</string></plist>", 49))},
        {"XML nested too deeply", [] {
             std::string xml = "<plist version=\"1.0\">";
             for (int i = 0; i < 100000; ++i) xml += "<array>";
             return bytesOf(xml);
         }()},
    };
    for (const auto& c : cases) EXPECT_THROW(parsePropertyList(c.bytes), DecodingError) << c.name;

    // Forty arrays of two references to the next: 2^40 values if expanded.
    std::vector<std::string> bomb;
    for (int i = 0; i < 40; ++i) bomb.push_back(text({0xA2, i + 1, i + 1}));
    bomb.push_back(text({0x53, 'a', 'b', 'c'}));
    EXPECT_THROW(parsePropertyList(assemble(bomb)), DecodingError) << "shared values that expand without bound";

    // Nesting deeper than 512 levels.
    std::vector<std::string> deep;
    for (int i = 0; i < 255; ++i) deep.push_back(text({0xA1, i + 1}));
    deep.push_back(text({0xA1, 0x00}));
    EXPECT_THROW(parsePropertyList(assemble(deep)), DecodingError) << "nested too deeply";
}

TEST(PropertyListTest, TheErrorNamesThePathOfTheDamagedValue) {
    // {"history": {"entries": ["ok", <ASCII string with a byte above 127>]}}
    const Data bytes = assemble({text({0xD1, 1, 2}), text({0x57, 'h', 'i', 's', 't', 'o', 'r', 'y'}), text({0xD1, 3, 4}),
                                 text({0x57, 'e', 'n', 't', 'r', 'i', 'e', 's'}), text({0xA2, 5, 6}), text({0x52, 'o', 'k'}),
                                 text({0x52, 'o', 0xFF})});
    try {
        parsePropertyList(bytes);
        FAIL() << "no error";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingErrorKind::dataCorrupted);
        EXPECT_EQ(error.codingPath(), (CodingPath{"history", "entries", "Index 1"}));
    }
}

// A large array is read in parts across threads: its values come back in order, and of two damaged values the
// error names the first, as when it is read one value after another.
TEST(PropertyListTest, ALargeArrayReadsInOrderAndNamesItsFirstDamagedValue) {
    Array values;
    for (int i = 0; i < 60000; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "v%05d", i);
        values.emplace_back(std::string(text));
    }
    const Value list = Object{{"entries", values}};
    Data bytes = toBinaryPropertyList(list);
    ASSERT_EQ(parsePropertyList(bytes), list);

    // Each text is stored once as an ASCII string of six bytes (marker 0x56): a byte above 127 damages it.
    auto damage = [&](std::string_view text) {
        const std::string stored = "\x56" + std::string(text);
        auto at = std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end());
        ASSERT_NE(at, bytes.end()) << text;
        at[2] = 0xFF;
    };
    damage("v51234");
    damage("v30001");
    try {
        parsePropertyList(bytes);
        FAIL() << "no error";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.codingPath(), (CodingPath{"entries", "Index 30001"}));
    }
}

// Every truncation and every single damaged byte of a real list: a value or a DecodingError, nothing else.
TEST(PropertyListTest, EveryTruncationAndDamagedByteIsAValueOrAnError) {
    const Data bytes = toBinaryPropertyList(Object{
        {"a", Array{std::int64_t{1}, std::int64_t{300}, "text", "t\xC3\xA9xt", Data{1, 2}, Date{5}, 1.5, true}},
        {"nested", Object{{"x", Array{Object{{"y", Null{}}}}}}},
    });
    std::size_t errors = 0;
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        try {
            parsePropertyList(Data(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
        } catch (const DecodingError&) {
            ++errors;
        }
    }
    EXPECT_EQ(errors, bytes.size()) << "a truncated list always lacks its trailer";
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (const std::uint8_t damage : {0x00, 0x0F, 0x7F, 0x80, 0xFF}) {
            Data damaged = bytes;
            damaged[at] = damage;
            try {
                parsePropertyList(damaged);
            } catch (const DecodingError&) {
            }
        }
    }
}

}  // namespace
}  // namespace foundation
