// Reading a content or store file whole: one read for a file that keeps its
// size, the limit, and what is not a regular file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/json_limits.h"
#include "engine_world.h"

namespace {

using sh::engine::readRegularFile;
using sh::enginetest::TempDir;

// The pattern repeats every 26 bytes, which does not divide a block such as 65536 (remainder 16),
// so a block read twice, skipped or misplaced shows up as a mismatch. The temporary stream closes
// at the end of its statement, so the file is complete on disk before the caller reads it.
std::string write(const std::filesystem::path& p, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char('a' + i % 26);
    std::ofstream(p, std::ios::binary) << bytes;
    return bytes;
}

TEST(ReadRegularFile, ReadsEveryByteUpToTheLimit) {
    TempDir dir;
    // The limit is inclusive: a file of exactly 1048576 bytes is read, one byte more is refused.
    constexpr std::size_t kLimit = 1u << 20;
    const struct {
        std::size_t size;
        bool fits;
    } cases[] = {{0, true}, {1, true}, {65536, true}, {200'000, true}, {kLimit, true}, {kLimit + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const auto file = dir.path() / ("f" + std::to_string(c.size));
        const std::string bytes = write(file, c.size);
        // Stale text and flags set to true prove that the call resets all three outputs itself.
        // The empty file, for one, must turn "left over" into "".
        std::string text = "left over", error;
        bool missing = true, notRegular = true;
        EXPECT_EQ(readRegularFile(file.string(), text, error, missing, kLimit, &notRegular), c.fits);
        EXPECT_FALSE(missing);
        EXPECT_FALSE(notRegular);
        if (c.fits) EXPECT_EQ(text, bytes);
        else {
            EXPECT_TRUE(text.empty());
            EXPECT_EQ(error, "it is larger than 1 MiB");
        }
    }
}

TEST(ReadRegularFile, TellsMissingFromNotARegularFile) {
    TempDir dir;
    const auto fifo = dir.path() / "fifo";
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here,
    // so a reader that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::filesystem::path path;
        bool missing, notRegular;
        const char* error;
    } cases[] = {
        {dir.path() / "none.json", true, false, "no such file"},
        {dir.path() / "none" / "x.json", true, false, "no such file"},
        {dir.path(), false, true, "it is a directory"},
        {fifo, false, true, "it is a FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string text, error;
        bool missing = false, notRegular = false;
        EXPECT_FALSE(readRegularFile(c.path.string(), text, error, missing, sh::engine::kMaxFileBytes, &notRegular));
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(notRegular, c.notRegular);
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
