// SPDX-License-Identifier: MIT
#include "relro_pages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Segment {
  unsigned type;
  std::uintptr_t address;
  std::uintptr_t size;
};

struct Layout {
  const char* name;
  std::vector<Segment> segments;
  std::uintptr_t page;
  musl_startup::PageRange expected;
};

constexpr std::uintptr_t KiB = 1024;

// The segments of fourfunction as the two linkers lay it out: GNU ld for
// arm64 (the relocations end on a 64 KiB boundary, .data follows them in their
// segment), lld for arm64 (each segment on pages of its own, the relocations
// ending on a 4 KiB boundary) and lld for amd64 (4 KiB apart only).
const std::vector<Segment> gnu_ld_arm64 = {
    {PT_LOAD, 0x0, 0x7140}, {PT_LOAD, 0x1fdc0, 0x114b8}, {PT_GNU_RELRO, 0x1fdc0, 0x240}};
const std::vector<Segment> lld_arm64 = {{PT_LOAD, 0x0, 0x174c},         {PT_LOAD, 0x11750, 0x5a94},
                                        {PT_LOAD, 0x271e8, 0x1e0},      {PT_LOAD, 0x373c8, 0x11278},
                                        {PT_GNU_RELRO, 0x271e8, 0xe18}, {PT_GNU_STACK, 0x0, 0x0}};
const std::vector<Segment> lld_amd64 = {{PT_LOAD, 0x0, 0x1614},
                                        {PT_LOAD, 0x2620, 0x5174},
                                        {PT_LOAD, 0x8798, 0x198},
                                        {PT_LOAD, 0x9930, 0x11298},
                                        {PT_GNU_RELRO, 0x8798, 0x868}};

class ReadOnlyPages : public testing::TestWithParam<Layout> {};

TEST_P(ReadOnlyPages, AreThePagesTheRelocationsShareWithNothingElse) {
  std::vector<ElfW(Phdr)> headers;
  for (const auto& segment : GetParam().segments) {
    ElfW(Phdr) header{};
    header.p_type = segment.type;
    header.p_vaddr = segment.address;
    header.p_memsz = segment.size;
    headers.push_back(header);
  }
  const auto pages = musl_startup::read_only_pages(
      headers.data(), static_cast<unsigned>(headers.size()), GetParam().page);
  const auto& expected = GetParam().expected;
  if (expected.end <= expected.start) {
    EXPECT_LE(pages.end, pages.start);
  } else {
    EXPECT_EQ(pages.start, expected.start);
    EXPECT_EQ(pages.end, expected.end);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ReadOnlyPages,
    testing::Values(
        // The page .data shares stays writable.
        Layout{"GnuLdOn4KiBPages", gnu_ld_arm64, 4 * KiB, {0x1f000, 0x20000}},
        Layout{"GnuLdOn64KiBPages", gnu_ld_arm64, 64 * KiB, {0x10000, 0x20000}},
        Layout{"LldOn4KiBPages", lld_arm64, 4 * KiB, {0x27000, 0x28000}},
        // The relocations end within a page that nothing else uses.
        Layout{"LldOn16KiBPages", lld_arm64, 16 * KiB, {0x24000, 0x28000}},
        Layout{"LldOn64KiBPages", lld_arm64, 64 * KiB, {0x20000, 0x30000}},
        // Data after them in the one page: nothing; code before them too.
        Layout{"LldForSmallerPagesOn16KiBPages", lld_amd64, 16 * KiB, {0, 0}},
        Layout{"LldForSmallerPagesOn64KiBPages", lld_amd64, 64 * KiB, {0, 0}},
        // Code in their first page, nothing after them in their last.
        Layout{"CodeInTheirFirstPage",
               {{PT_LOAD, 0x0, 0x9000},
                {PT_LOAD, 0xa000, 0x100},
                {PT_LOAD, 0x20000, 0x1000},
                {PT_GNU_RELRO, 0xa000, 0x7000}},
               16 * KiB,
               {0xc000, 0x14000}},
        Layout{"NoRelocationsToProtect",
               {{PT_LOAD, 0x0, 0x7140}, {PT_LOAD, 0x1fdc0, 0x114b8}},
               4 * KiB,
               {0, 0}}),
    [](const testing::TestParamInfo<Layout>& layout) { return layout.param.name; });

}  // namespace
