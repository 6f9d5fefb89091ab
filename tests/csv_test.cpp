/*
 * Checks the text a CSV row writer builds and the way files are put on disk. The writer tests
 * chain fields into rows and compare the whole text with a literal or with a second writer's text.
 * The file tests work in a folder of their own, write through the atomic calls, then read back
 * contents, names and permissions, after success and after failure alike.
 */
#include "io/csv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <vector>

#include "folder.h"
#include "io/atomic.h"

namespace {

namespace fs = std::filesystem;

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
  io::CsvWriter w;
  w.Field("plain").Field(int64_t{-42}).Skip().Field("a,b").Field("say \"hi\"").EndRow();
  w.Field(" lead").Field("trail\t").Field("two\nlines").Field("cr\r").Field("Σχολή").EndRow();
  // A lone empty field is written as a quoted empty one, so the row does not come out as a blank
  // line; with two empty fields the comma already shows the row.
  w.Skip().EndRow();
  w.Skip().Skip().EndRow();
  EXPECT_EQ(w.Text(),
            "plain,-42,,\"a,b\",\"say \"\"hi\"\"\"\n"
            "\" lead\",\"trail\t\",\"two\nlines\",\"cr\r\",Σχολή\n"
            "\"\"\n"
            ",\n");
}

// A list's numbers and a run of empty fields at once read as the same fields one by one.
TEST(CsvWriter, RunsOfFieldsAsOneByOne) {
  std::vector<uint16_t> list(150);
  // The largest value is 149 * 437 = 65113, which still fits 16 bits, so the list runs from one
  // digit to five without wrapping.
  for (std::size_t j = 0; j < list.size(); ++j) list[j] = static_cast<uint16_t>(j * 437);
  io::CsvWriter runs, one;
  runs.Fields(list.data(), 150).Skip(3).EndRow();
  // A count of 0 adds no field and no comma: this row is a,437,874.
  runs.Field("a").Fields(list.data(), 0).Skip(0).Fields(list.data() + 1, 2).EndRow();
  runs.Skip(1).EndRow();
  runs.Skip(2).Fields(list.data(), 1).EndRow();
  for (const uint16_t c : list) one.Field(c);
  one.Skip().Skip().Skip().EndRow();
  one.Field("a").Field(list[1]).Field(list[2]).EndRow();
  one.Skip().EndRow();
  one.Skip().Skip().Field(list[0]).EndRow();
  EXPECT_EQ(runs.Text(), one.Text());
}

// Fixed decimals with a point, never the locale's separator, which could be a comma.
TEST(CsvWriter, FixedDecimals) {
  io::CsvWriter w;
  w.Field(0.97, 6).Field(2.0 / 3, 2).Field(-1234.5, 1).Field(1.0, 0).EndRow();
  EXPECT_EQ(w.Text(), "0.970000,0.67,-1234.5,1\n");
}

using testing_fixture::Folder;

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WriteAtomic, CreatesThenReplacesLeavingNothingElse) {
  Folder f(false);
  const std::string nested = (f.dir / "a" / "b").string();
  ASSERT_TRUE(io::MakeFolder(nested).ok());
  ASSERT_TRUE(io::MakeFolder(nested).ok());
  const std::string path = nested + "/x.csv";
  ASSERT_TRUE(io::WriteAtomic(path, "first\n").ok());
  ASSERT_TRUE(io::WriteAtomic(path, "second\n").ok());
  EXPECT_EQ(Contents(path), "second\n");
  EXPECT_EQ(fs::directory_iterator(nested)->path().filename(), "x.csv");
  EXPECT_EQ(std::distance(fs::directory_iterator(nested), fs::directory_iterator()), 1);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask can only be read by setting it, so it is set to 0 and put back at once; a mask of 022
  // makes the expected mode 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(WriteAtomic, FailuresAreReportedAndChangeNothing) {
  Folder f(false);
  ASSERT_TRUE(io::MakeFolder(f.dir.string()).ok());
  const std::string file = (f.dir / "file").string();
  ASSERT_TRUE(io::WriteAtomic(file, "kept").ok());
  // A folder where the file should go: the rename fails after the temporary file is written.
  const std::string taken = (f.dir / "taken").string();
  fs::create_directory(taken);
  fs::create_directory(taken + "/inside");

  EXPECT_EQ(io::WriteAtomic(file + "/x.csv", "new").English(), file + "/x.csv: Not a directory");
  EXPECT_EQ(io::WriteAtomic(taken, "new").English(), taken + ": Is a directory");
  EXPECT_EQ(io::MakeFolder(file).English(), file + ": Not a directory");
  EXPECT_EQ(io::MakeFolder(file + "/sub").English(), file + "/sub: Not a directory");
  // A newline in the path is shown escaped in shell quoting, which keeps the message on one line.
  EXPECT_EQ(io::MakeFolder(file + "/a\nb").English(), "'" + file + "/a'$'\\n''b': Not a directory");
  EXPECT_EQ(Contents(file), "kept");
  EXPECT_EQ(f.Entries(), (std::vector<std::string>{"file", "taken"}));

  // A producer that throws leaves no temporary file behind, of its own file or of one before.
  const io::Pieces fails = [](std::string_view&) -> bool { throw std::bad_alloc(); };
  // The first file's new content can be produced, yet its old content must stay when the second
  // producer throws: nothing is put in place until the whole set is ready.
  EXPECT_THROW((void)io::WriteSet(f.dir.string(), {{"file", io::Once("new")}, {"other", fails}}),
               std::bad_alloc);
  EXPECT_EQ(Contents(file), "kept");
  EXPECT_EQ(f.Entries(), (std::vector<std::string>{"file", "taken"}));
}

}  // namespace
