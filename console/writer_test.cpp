// SPDX-License-Identifier: MIT
#include "console/writer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <limits>
#include <string>

namespace console {
namespace {

// Collects what is written; refuses after `capacity` bytes, like a full disk.
struct TextSink {
  // A pointer, because the writer keeps its own copy of the sink while the test reads the
  // collected text from outside.
  std::string* text;
  std::size_t capacity = std::numeric_limits<std::size_t>::max();
  int* writes = nullptr;

  bool write_all(std::span<const char> bytes) {
    // Counted before the capacity check, so a refused write counts as well.
    if (writes != nullptr) {
      ++*writes;
    }
    // A write that would pass the capacity is refused whole; no part of it is appended.
    if (text->size() + bytes.size() > capacity) {
      return false;
    }
    text->append(bytes.data(), bytes.size());
    return true;
  }
};

// The identity type keeps the template out of deduction, so the value types come from the values
// alone and the literal is then checked against them at compile time.
template <typename... Values>
std::string written(Template<std::type_identity_t<Values>...> text, Values... values) {
  std::string output;
  Writer<TextSink> writer(TextSink{&output});
  // The extra element keeps the array from having length zero when there are no values; the span
  // below leaves it out.
  const Argument arguments[sizeof...(Values) + 1] = {values..., Argument{0}};
  writer.write_template(text.text(), std::span(arguments, sizeof...(Values)));
  EXPECT_TRUE(writer.flush());
  return output;
}

TEST(WriterTemplates, ReplaceEachConversionInOrder) {
  EXPECT_EQ(written("%.2f %c %.2f = %.2f \n", 2.5F, '+', 4.0F, 6.5), "2.50 + 4.00 = 6.50 \n");
  EXPECT_EQ(written("%i and %i and %i are equal\n", 8, 8, 8), "8 and 8 and 8 are equal\n");
  EXPECT_EQ(written("%.3f - num1 is the MIN-number.\n", -1.0F),
            "-1.000 - num1 is the MIN-number.\n");
  // Written as a subtraction because 2147483648 alone does not fit an int.
  EXPECT_EQ(written("\nThe n-th term is: %d\n", -2147483647 - 1),
            "\nThe n-th term is: -2147483648\n");
  EXPECT_EQ(written("%d%d", 0, 2147483647), "02147483647");
  EXPECT_EQ(written("a1:"), "a1:");
  // Built with an explicit length, since a plain literal would end at the NUL byte.
  EXPECT_EQ(written("%c", '\0'), std::string(1, '\0'));
}

TEST(WriterTemplates, NonFiniteReals) {
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(written("%.2f %.2f %.2f", infinity, -infinity, infinity - infinity), "inf -inf nan");
}

TEST(WriterBuffer, LongOutputArrivesWholeAndInOrder) {
  std::string output;
  int writes = 0;
  Writer<TextSink> writer(TextSink{&output, std::numeric_limits<std::size_t>::max(), &writes});
  std::string expected;
  for (int line = 0; line < 1000; ++line) {
    const std::string text = "line " + std::to_string(line) + "\n";
    writer.write_text(text);
    expected += text;
  }
  EXPECT_TRUE(writer.flush());
  EXPECT_EQ(output, expected);
  // The lines come to 8890 bytes, so the 4096-byte buffer goes out full twice and the last flush
  // hands over the remaining 698.
  EXPECT_GT(writes, 1);
}

TEST(WriterBuffer, FlushWritesNothingWhenEmpty) {
  std::string output;
  int writes = 0;
  Writer<TextSink> writer(TextSink{&output, std::numeric_limits<std::size_t>::max(), &writes});
  EXPECT_TRUE(writer.flush());
  EXPECT_EQ(writes, 0);
}

TEST(WriterBuffer, AFailedSinkStaysFailed) {
  std::string output;
  Writer<TextSink> writer(TextSink{&output, 5});
  writer.write_text("0123456789");
  EXPECT_FALSE(writer.flush());
  // These two bytes would fit the sink's capacity of 5, so the next flush fails only because the
  // writer remembers the first failure.
  writer.write_text("ab");
  EXPECT_FALSE(writer.flush());
  EXPECT_EQ(output, "");
}

TEST(WriterBuffer, MuchOutputToAFailedSinkIsDropped) {
  // A writer that went on filling its buffer after a failed flush would never
  // return here: the test process ends itself rather than hang.
  alarm(10);
  std::string output;
  int writes = 0;
  Writer<TextSink> writer(TextSink{&output, 0, &writes});
  const std::string line(1000, 'x');
  // The fifth line fills the buffer and triggers the one failing write. Later lines fill it once
  // more, and from then on each call returns at once.
  for (int count = 0; count != 20; ++count) {
    writer.write_text(line);
  }
  writer.write_text(std::string(10000, 'y'));
  // Cancels the pending alarm so that it cannot end the process during a later test.
  alarm(0);
  EXPECT_FALSE(writer.flush());
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(output, "");
}

TEST(DecimalFormat, WholeRange) {
  // Room for a sign and ten digits; left uninitialized, as only the returned length is read.
  std::array<char, 11> digits;
  for (const auto& [value, text] : {std::pair{0, "0"},
                                    {7, "7"},
                                    {-7, "-7"},
                                    {1000, "1000"},
                                    {2147483647, "2147483647"},
                                    {-2147483647 - 1, "-2147483648"}}) {
    EXPECT_EQ(std::string(digits.data(), format_decimal(value, digits)), text);
  }
}

}  // namespace
}  // namespace console
