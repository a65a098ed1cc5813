#include "storage/bitmap/bit_page.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "storage/bitmap/bits_id.h"
#include "storage/bitmap/page_codec.h"
#include "storage/bitmap/page_expander.h"
#include "support/expectations.h"

namespace rkdb {
namespace {

// Zeros follow `bytes`.
RkBitPage PageOf(const std::string& bytes) {
  RkBitPage page{};
  CopyBytes(AsBytes(bytes), page.bytes());
  RkRecountBitPage(page);
  return page;
}

std::string Compressed(const RkBitPage& page) {
  BitPageScratch scratch;
  return std::string(AsChars(RkCompressBitPage(page, scratch)));
}

// The encoder, a byte at a time.
std::string PlainlyCompressed(const std::string& page) {
  const auto is_fill = [](char c) { return c == '\0' || c == '\xFF'; };
  std::string out;
  for (size_t at = 0, n; at < page.size(); at += n) {
    const char c = page[at];
    n = std::min(page.find_first_not_of(c, at), page.size()) - at;
    int kind = c == '\0' ? 0 : c == '\xFF' ? 1 : 2;
    if (n < (is_fill(c) ? 2u : 5u)) {
      kind = 3;
      size_t end = at;
      while (end + 1 < page.size() && !(is_fill(page[end]) && page[end] == page[end + 1])) ++end;
      n = (end + 1 < page.size() ? end : page.size()) - at;
    }
    const size_t token = n * 4 + kind;
    if (token >= 128) out += static_cast<char>(token | 0x80);
    out += static_cast<char>(token >= 128 ? token >> 7 : token);
    out += page.substr(at, kind == 3 ? n : kind == 2);
  }
  return out.size() < page.size() ? out : page;
}

// The decoder, a token at a time; empty for what is not one page.
std::string PlainlyExpanded(const std::string& stored) {
  if (stored.size() == kBitPageBytes) return stored;
  std::string page;
  size_t at = 0;
  const auto next = [&] { return at++ < stored.size() ? static_cast<uint8_t>(stored[at - 1]) : 0; };
  while (at < stored.size()) {
    int token = next();
    if (token >= 128) token += next() * 128 - 128;
    const int kind = token % 4;
    const int fill = kind == 2 ? next() : -kind;
    for (int n = token / 4; n > 0; --n) page += static_cast<char>(kind == 3 ? next() : fill);
  }
  return at == stored.size() && page.size() == kBitPageBytes ? page : "";
}

// Runs and noise, of lengths that differ from page to page.
std::string RandomPageBytes(std::mt19937& random) {
  const unsigned longest_run = 1u << random() % 10;
  const unsigned longest_noise = 1u << random() % 12;
  const bool only_zeros = random() % 2;
  std::string bytes;
  while (bytes.size() < kBitPageBytes) {
    bytes.append(random() % longest_run, only_zeros ? '\0' : "\0\xFF\x55\x80"[random() % 4]);
    for (unsigned n = 1 + random() % longest_noise; n > 0; --n)
      bytes += static_cast<char>(random());
  }
  return bytes.substr(0, kBitPageBytes);
}

TEST(BitPageTest, HasTheKnownStoredForms) {
  EXPECT_EQ(Compressed(PageOf("\x07")), FromHex("07 07 FC 7F"));
  EXPECT_EQ(Compressed(PageOf(std::string(5, '\xFF'))), FromHex("15 EC 7F"));
  EXPECT_EQ(Compressed(PageOf(std::string(10, '\0') + std::string(10, '\x55'))),
            FromHex("28 2A 55 B0 7F"));

  std::string noise;
  while (noise.size() < kBitPageBytes) noise += "\x01\x02";
  EXPECT_EQ(Compressed(PageOf(noise.substr(0, 4092))).size(), 4095u);
  EXPECT_EQ(Compressed(PageOf(noise.substr(0, 4093))), noise.substr(0, 4093) + FromHex("000000"));
}

TEST(BitPageTest, CompressesExpandsAndCombinesLikePlainLoops) {
  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    const std::string bytes = RandomPageBytes(random);
    const std::string stored = Compressed(PageOf(bytes));
    ASSERT_EQ(stored, PlainlyCompressed(bytes)) << "round " << round;

    RkBitPage page = PageOf(std::string(kBitPageBytes, 'x'));
    RkDecompressBitPage(page, AsBytes(stored));
    ASSERT_EQ(AsChars(page.bytes()), bytes) << "round " << round;

    const int op = round % 6;
    const std::string own = RandomPageBytes(random);
    std::string expected;
    int count = 0;
    for (size_t i = 0; i < own.size(); ++i) {
      const int a = own[i], b = bytes[i];
      expected += static_cast<char>(std::array{a | b, a & b, a ^ b, a & ~b, b & ~a, b}[op]);
      count += __builtin_popcount(expected.back() & 0xFF);
    }
    page = PageOf(own);
    RkCombineStoredBitPage(page, AsBytes(stored), static_cast<RkBitOp>(op));
    ASSERT_EQ(AsChars(page.bytes()), expected) << "round " << round;
    ASSERT_EQ(CountPageBits(page), count);
  }
}

TEST(BitPageTest, PagesOfAnyDensityExpandTogetherWhetherSoundOrDamaged) {
  std::mt19937 random(2);
  std::vector<PageExpander> expanders(PageExpander::kMostTogether);
  for (int round = 0; round < 600; ++round) {
    std::vector<std::string> forms(1 + round % expanders.size());
    for (size_t i = 0; i < forms.size(); ++i) {
      RkBitPage page{};
      for (int bits = random() % (16 << round % 11); bits > 0; --bits) {
        RkSetPageBit(random() % kBitPageBits, page);
      }
      std::string& stored = forms[i] = Compressed(page);
      if (random() % 4 == 0) stored[random() % stored.size()] = static_cast<char>(random());
      if (random() % 8 == 0) stored.resize(stored.size() - random() % 3);
      expanders[i].Start(AsBytes(stored));
    }
    PageExpander::RunTogether(std::span(expanders).first(forms.size()));
    for (size_t i = 0; i < forms.size(); ++i) {
      ASSERT_EQ(AsChars(expanders[i].page()), PlainlyExpanded(forms[i])) << "round " << round;
    }
  }
}

TEST(BitPageTest, RefusesTokensThatDoNotMakeOnePage) {
  std::string overlong_pairs;
  for (int i = 0; i < 200; ++i) overlong_pairs += FromHex("7C 07 01");
  for (const std::string& stored :
       {std::string(), FromHex("80 FA"), FromHex("FC 7F"), FromHex("FC 7F 0B 01 02"), FromHex("80"),
        FromHex("FC 7F 07"), FromHex("FC 7F 06"), overlong_pairs, std::string(4097, '\0')}) {
    const std::vector<char> exact(stored.begin(), stored.end());  // so that an overrun is seen
    const ByteView bytes = std::as_bytes(std::span(exact));
    RkBitPage page{};
    EXPECT_EQ(Raised([&] { RkDecompressBitPage(page, bytes); }), "DeCompressBitPage");
    EXPECT_EQ(Raised([&] { RkCombineStoredBitPage(page, bytes, boOr); }), "DeCompressBitPageOp");
  }
}

TEST(BitPageTest, APageWithinTwoBitsOfEmptyOrFullIsItsIdentifier) {
  const struct {
    bool background;
    std::vector<int32_t> exceptions;
    uint32_t id;
  } cases[] = {{false, {}, 0},         {false, {0}, 0x80000000}, {false, {9, 5}, 0x80090005},
               {true, {}, 0x7FFFFFFF}, {true, {5}, 0x80058005},  {true, {0, 32767}, 0xFFFF8000}};
  for (const auto& [background, exceptions, expected_id] : cases) {
    RkBitPage page{};
    PutPageRange(page, 0, kBitPageBits - 1, background);
    for (const int32_t bit : exceptions) RkPutPageBit(page, bit, !background);
    RkBitsID id = 1;
    ASSERT_TRUE(RkBitPageToBitsID(page, id));
    EXPECT_EQ(static_cast<uint32_t>(id), expected_id);
    EXPECT_EQ(CountOfBitsID(id), page.Count);

    RkBitPage copy = PageOf("noise");
    RkCombineBitsID(id, copy, boCopy);
    EXPECT_EQ(copy.Bits, page.Bits);
    EXPECT_EQ(copy.Count, page.Count);

    PutPageRange(page, 100, 102 - static_cast<int32_t>(exceptions.size()), !background);
    EXPECT_FALSE(RkBitPageToBitsID(page, id)) << "three bits off";
  }
  RkBitPage page{};
  EXPECT_EQ(Raised([&] { RkBitsIDToBitPage(2049, page); }), "DeCompressBitsID");
  EXPECT_EQ(Raised([&] { RkCombineBitsID(2049, page, boOr); }), "DeCompressBitsIDOp");
}

}  // namespace
}  // namespace rkdb
