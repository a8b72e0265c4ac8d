/*
 * Exercises base::RandomAccessFile on real files in a game folder: scattered writes, short reads,
 * resizing, a second object opened for reading alone, and refusals by the system. Each test makes
 * its GameFolder first, because the relative names used after it are meant to land there.
 * GameFolder::read gives a second look at the bytes without the class under test.
 */
#include "base/randomaccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "base/error.h"
#include "game_folder.h"

namespace {

// Cuts the string to the count that read returns, so a short read shows as a shorter string and
// not as trailing zero bytes.
std::string readAt(base::RandomAccessFile& file, std::uint64_t offset, std::size_t n) {
  std::vector<char> buffer(n);
  return std::string(buffer.data(), file.read(offset, buffer));
}

TEST(RandomAccessFile, WritesAndReadsAtAnyOffsetAndKeepsWhatItHeld) {
  GameFolder folder;
  {
    base::RandomAccessFile file("a.zpart");
    EXPECT_EQ(file.size(), 0u);
    file.write(6, "world");  // out of order, past the end
    file.write(0, "hello ");
    file.write(3, "LO");
    file.flush();
    // The first write alone sets the end, 6 + 5 = 11; the two after it fall inside.
    EXPECT_EQ(file.size(), 11u);
    EXPECT_EQ(readAt(file, 2, 4), "lLO ");
    EXPECT_EQ(readAt(file, 8, 100), "rld") << "fewer at the end";
    EXPECT_EQ(readAt(file, 50, 10), "") << "past the end";
  }
  EXPECT_EQ(GameFolder::read("a.zpart"), "helLO world");
  base::RandomAccessFile again("a.zpart");  // opened, not made anew
  EXPECT_EQ(readAt(again, 0, 11), "helLO world");
  again.resize(14);
  // Of 14 bytes, five are left from offset 9. The length is given because a plain literal would
  // end at its first zero byte.
  EXPECT_EQ(readAt(again, 9, 10), std::string("ld\0\0\0", 5)) << "grown with zeros";
  again.resize(5);
  EXPECT_EQ(readAt(again, 0, 10), "helLO");
}

// A piece goes out through a file of its own, opened to be read beside the fetch's.
TEST(RandomAccessFile, OneOpenedToBeReadSeesTheWritersBytesAndWritesNothing) {
  GameFolder folder;
  base::RandomAccessFile writer("a.zpart");
  writer.write(4, "late");
  base::RandomAccessFile reader("a.zpart", base::RandomAccessFile::Access::Read);
  EXPECT_EQ(readAt(reader, 0, 10), std::string("\0\0\0\0late", 8));
  writer.write(0, "soon");
  EXPECT_EQ(readAt(reader, 0, 10), "soonlate") << "what the writer adds";
  EXPECT_THROW(reader.write(0, "x"), base::Error);
  EXPECT_EQ(GameFolder::read("a.zpart"), "soonlate");
  EXPECT_THROW(base::RandomAccessFile("missing.zpart", base::RandomAccessFile::Access::Read),
               base::Error)
      << "never made";
  EXPECT_FALSE(std::filesystem::exists("missing.zpart"));
  std::filesystem::create_directory("folder.zpart");
  EXPECT_THROW(base::RandomAccessFile("folder.zpart", base::RandomAccessFile::Access::Read),
               base::Error);
}

TEST(RandomAccessFile, AnyFailureIsAnErrorWithTheSystemsReason) {
  GameFolder folder;
  std::filesystem::create_directory("folder.zpart");
  EXPECT_THROW(base::RandomAccessFile("folder.zpart"), base::Error);
  EXPECT_THROW(base::RandomAccessFile("missing/a.zpart"), base::Error);
  // A device that is always full takes no byte.
  base::RandomAccessFile full("/dev/full");
  try {
    full.write(0, "bytes");
    // Without this a write that throws nothing would pass the test.
    ADD_FAILURE() << "a write to a full disk passed";
  } catch (const base::Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write file \"/dev/full\". No space left on device");
  }
}

}  // namespace
