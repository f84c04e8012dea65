/*
 * Checks the data file in two groups. The format tests work on byte vectors only, covering the
 * layout, round trips and the refusal of damaged or invalid input; the file tests use an ALM_DIR
 * for their paths and check reading, writing and the writability test with their error lines. Both
 * draw their blocks from small builders, and a refusal case repairs the check value where the test
 * it aims at comes later in the decoder.
 */
#include "gpsalm.h"

#include <gtest/gtest.h>

#include "test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Without len the block gets the right length for its type; an explicit len makes a wrong one on
// purpose. A type that the file does not carry needs len, as the length lookup gives -1 for it.
// The data count up from fill and wrap at 256.
GPSALM_BLOCK block(uint8_t type, uint8_t prn, int len = -1, uint8_t fill = 0) {
    GPSALM_BLOCK b;
    b.data_type = type;
    b.sv_prn = prn;
    b.len = static_cast<uint8_t>(len >= 0 ? len : gpsalm_block_length(type));
    for (int i = 0; i < b.len; ++i)
        b.data[i] = static_cast<uint8_t>(fill + i);
    return b;
}

// Both ends of the satellite range and one of each page, 283 bytes when encoded. The UTC data
// start at 0xF0 and wrap past 0xFF, so high and zero bytes are covered too.
GPSALM_FILE sample() {
    GPSALM_FILE f;
    f.blocks = {block(2, 1, -1, 0x10), block(2, 32, -1, 0x80), block(3, 0), block(4, 0),
                block(5, 0, -1, 0xF0)};
    return f;
}

std::string decode_error(const std::vector<uint8_t>& bytes) {
    GPSALM_FILE f;
    std::string error;
    if (gpsalm_decode(bytes.data(), bytes.size(), f, error) == 0) return "(accepted)";
    return error;
}

} // namespace

TEST(GpsAlmFormat, Crc32IsTheIeeeCheckValue) {
    const char text[] = "123456789";
    EXPECT_EQ(gpsalm_crc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
}

TEST(GpsAlmFormat, BlockLengthsAreTheReportLayouts) {
    // The lengths are spelled out because existing files depend on them: a changed layout in the
    // report decoder shows up here.
    EXPECT_EQ(gpsalm_block_length(GPSALM_ALMANAC), 66);
    EXPECT_EQ(gpsalm_block_length(GPSALM_HEALTH), 37);
    EXPECT_EQ(gpsalm_block_length(GPSALM_IONOSPHERE), 40);
    EXPECT_EQ(gpsalm_block_length(GPSALM_UTC), 39);
    EXPECT_EQ(gpsalm_block_length(6), -1); // ephemeris is not part of the file
}

TEST(GpsAlmFormat, HeaderRecordsAndCheckValueAreLaidOutAsDocumented) {
    GPSALM_FILE f;
    // Filling from 1 makes the data bytes 1 to 40, so the first and last can be recognised at
    // offsets 19 and 58.
    f.blocks = {block(4, 0, -1, 1)};
    const std::vector<uint8_t> bytes = gpsalm_encode(f);
    ASSERT_EQ(bytes.size(), 16u + 3 + 40 + 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "GPSALMDT");
    const std::vector<uint8_t> head(bytes.begin() + 8, bytes.begin() + 19);
    EXPECT_EQ(head, (std::vector<uint8_t>{0, 1, 0, 1, 0, 0, 0, 63, 4, 0, 40}));
    EXPECT_EQ(bytes[19], 1);
    EXPECT_EQ(bytes[58], 40);
    const uint32_t crc = gpsalm_crc32(bytes.data(), bytes.size() - 4);
    EXPECT_EQ(bytes[59], crc >> 24);
    EXPECT_EQ(bytes[62], crc & 0xFF);
}

TEST(GpsAlmFormat, DecodeGivesBackWhatWasEncoded) {
    const std::vector<uint8_t> bytes = gpsalm_encode(sample());
    GPSALM_FILE back;
    std::string error;
    ASSERT_EQ(gpsalm_decode(bytes.data(), bytes.size(), back, error), 0) << error;
    ASSERT_EQ(back.blocks.size(), 5u);
    EXPECT_EQ(back.blocks[1].sv_prn, 32);
    EXPECT_EQ(back.blocks[4].data_type, 5);
    EXPECT_EQ(gpsalm_encode(back), bytes);

    GPSALM_FILE empty;
    const std::vector<uint8_t> none = gpsalm_encode(empty);
    // back still holds five blocks from above, so an empty result shows that decoding replaces the
    // old content.
    EXPECT_EQ(gpsalm_decode(none.data(), none.size(), back, error), 0);
    EXPECT_TRUE(back.blocks.empty());
}

TEST(GpsAlmFormat, EveryTruncationAndEveryFlippedByteIsRefused) {
    const std::vector<uint8_t> bytes = gpsalm_encode(sample());
    // The lengths 1 to 19 fail the minimum size and 20 to 282 fall short of the total in the
    // header; 0 is refused at the magic test.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_NE(decode_error(cut), "(accepted)") << "cut at " << n;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::vector<uint8_t> bad = bytes;
        // One bit is enough at any place: offsets 0 to 7 break the magic, 8 and 9 the version, 12
        // to 15 the length, and the others the check value.
        bad[i] ^= 0x01;
        EXPECT_NE(decode_error(bad), "(accepted)") << "flipped byte " << i;
    }
}

TEST(GpsAlmFormat, RefusalsSayWhatIsWrong) {
    const std::vector<uint8_t> good = gpsalm_encode(sample());
    // Recomputes the last four bytes, high byte first, so that a changed header gets past the
    // check value to the test behind it.
    auto with_crc = [](std::vector<uint8_t> b) {
        const uint32_t crc = gpsalm_crc32(b.data(), b.size() - 4);
        for (int k = 0; k < 4; ++k)
            b[b.size() - 4 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        return b;
    };
    // gpsalm_encode does not validate, so a bad block can be wrapped in an otherwise correct file.
    auto encoded = [](GPSALM_BLOCK b) {
        GPSALM_FILE f;
        f.blocks = {b};
        return gpsalm_encode(f);
    };
    std::vector<uint8_t> v2 = good;
    // The low byte of the version; the check value may stay wrong, as the version is tested
    // earlier.
    v2[9] = 2;
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    const std::vector<uint8_t> short_by_one(good.begin(), good.end() - 1);
    std::vector<uint8_t> fewer = good; // header counts one record less
    // The low byte of the count, 5 before; this case does need with_crc.
    fewer[11] = 4;

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "is not an almanac data file"},
        {"another format",
         {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "is not an almanac data file"},
        {"YUMA text",
         std::vector<uint8_t>(std::begin("******** Week 123 almanac"),
                              std::end("******** Week 123 almanac")),
         "is not an almanac data file"},
        {"magic only", std::vector<uint8_t>(good.begin(), good.begin() + 8), "is truncated"},
        {"newer version", v2, "has format version 2; this program reads version 1"},
        {"one byte short", short_by_one, "is truncated ("},
        {"one byte more", longer, "is damaged ("},
        {"count disagrees", with_crc(fewer), "is damaged (bytes after the last record)"},
        {"check value",
         [&] {
             std::vector<uint8_t> b = good;
             b[20] ^= 0x80;
             return b;
         }(),
         "is damaged (check value does not match)"},
        {"almanac too short", encoded(block(2, 3, 65)), "has a bad record 1: Almanac SV03 has 65"},
        {"unknown type", encoded(block(6, 3, 10)), "has a bad record 1: unknown data type 6"},
        {"almanac of SV 0", encoded(block(2, 0)), "Almanac with satellite number 0"},
        {"almanac of SV 33", encoded(block(2, 33)), "Almanac with satellite number 33"},
        {"page of a satellite", encoded(block(4, 7)), "Ionosphere with satellite number 7"},
        {"one satellite twice",
         [] {
             GPSALM_FILE f = sample();
             f.blocks.push_back(block(2, 32, -1, 0x33));
             return gpsalm_encode(f);
         }(),
         "has a second record of Almanac SV32 (record 6)"},
        {"a page twice",
         [] {
             GPSALM_FILE f = sample();
             // Put in front, the extra page comes first and the sample's own UTC block is the one
             // refused, as record 6.
             f.blocks.insert(f.blocks.begin(), block(5, 0));
             return gpsalm_encode(f);
         }(),
         "has a second record of UTC (record 6)"},
    };
    for (const auto& c : cases)
        EXPECT_NE(decode_error(c.bytes).find(c.error), std::string::npos)
            << c.name << ": " << decode_error(c.bytes);
}

TEST(GpsAlmFile, WriteThenReadGivesTheSameBlocks) {
    ALM_DIR tmp;
    std::string error;
    ASSERT_EQ(gpsalm_write(tmp.file(), sample(), error), 0) << error;
    EXPECT_EQ(slurp(tmp.file()), gpsalm_encode(sample()));
    GPSALM_FILE back;
    ASSERT_EQ(gpsalm_read(tmp.file(), back, error), 0) << error;
    EXPECT_EQ(gpsalm_encode(back), gpsalm_encode(sample()));
    // Nothing but the file itself is left in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.dir), fs::directory_iterator()), 1);
}

TEST(GpsAlmFile, ReadErrorsAreOneLineNamingTheFile) {
    ALM_DIR tmp;
    GPSALM_FILE f;
    std::string error;
    EXPECT_EQ(gpsalm_read(tmp.file(), f, error), 1);
    EXPECT_EQ(error, "Cannot open " + tmp.file() + ": No such file or directory");

    EXPECT_EQ(gpsalm_read(tmp.dir.string(), f, error), 1);
    EXPECT_EQ(error, tmp.dir.string() + " is not an almanac data file");

    // A FIFO with no writer is refused at once instead of holding the open.
    const std::string fifo = tmp.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(gpsalm_read(fifo, f, error), 1);
    EXPECT_EQ(error, fifo + " is not an almanac data file");
    fs::remove(fifo);

    spill(tmp.file(), std::vector<uint8_t>(GPSALM_MAX_FILE + 1, 'G'));
    EXPECT_EQ(gpsalm_read(tmp.file(), f, error), 1);
    EXPECT_EQ(error, tmp.file() + " is not an almanac data file");

    std::vector<uint8_t> bytes = gpsalm_encode(sample());
    // Leaves 273 of 283 bytes, enough for a full header, so the length in it gives the truncation
    // away.
    bytes.resize(bytes.size() - 10);
    spill(tmp.file(), bytes);
    EXPECT_EQ(gpsalm_read(tmp.file(), f, error), 1);
    EXPECT_EQ(error.rfind(tmp.file() + " is truncated", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(GpsAlmFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    ALM_DIR tmp;
    std::string error;
    // A directory in the way: the rename fails after the data were written.
    fs::create_directory(tmp.file());
    EXPECT_EQ(gpsalm_write(tmp.file(), sample(), error), 1);
    EXPECT_EQ(error.rfind("Cannot write " + tmp.file() + ": ", 0), 0u) << error;
    EXPECT_TRUE(fs::is_directory(tmp.file()));
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.dir), fs::directory_iterator()), 1);

    // With the folder missing, the temporary file itself cannot be made, so this fails before any
    // data are written.
    EXPECT_EQ(gpsalm_write((tmp.dir / "no" / "GPSALM.DAT").string(), sample(), error), 1);
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

    // A block that could not be sent back is never written.
    fs::remove(tmp.file());
    spill(tmp.file(), {1, 2, 3});
    GPSALM_FILE bad;
    // Ten bytes for an almanac fail the block check, which comes before the temporary file is
    // made, so the old three bytes stay.
    bad.blocks = {block(2, 5, 10)};
    EXPECT_EQ(gpsalm_write(tmp.file(), bad, error), 1);
    EXPECT_EQ(slurp(tmp.file()), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(GpsAlmFile, WritabilityIsKnownBeforeWriting) {
    ALM_DIR tmp;
    std::string error;
    EXPECT_EQ(gpsalm_check_writable(tmp.file(), error), 0) << error;
    EXPECT_EQ(tmp.entries(), 0); // the trial file is gone

    EXPECT_EQ(gpsalm_check_writable((tmp.dir / "no" / "GPSALM.DAT").string(), error), 1);
    EXPECT_EQ(error, "Cannot write " + (tmp.dir / "no" / "GPSALM.DAT").string() +
                         ": No such file or directory");

    ASSERT_EQ(mkfifo(tmp.file().c_str(), 0600), 0);
    // A temporary file could be made beside the FIFO, so only the file type test can refuse it.
    EXPECT_EQ(gpsalm_check_writable(tmp.file(), error), 1);
    EXPECT_EQ(error, "Cannot write " + tmp.file() + ": not a regular file");
}
