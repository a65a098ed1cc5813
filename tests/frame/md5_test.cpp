/*
 * Feeds known texts through the incremental MD5 calls and compares the digests with fixed
 * hexadecimal values. Each text goes in as two pieces, cut at each possible position in turn, so
 * the buffering between two updates is tested along with the hash.
 */
#include "frame/md5.h"

#include <gmock/gmock.h>

#include "support/expectations.h"

namespace rkdb {
namespace {

TEST(MD5Test, MatchesTheSuiteOfRfc1321HoweverTheInputIsSplit) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // Padding at the borders of a block.
      {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
      {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
      {std::string(63, 'x'), "7dc2ca208106a2f703567bdff99d8981"},
      {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
      {std::string(65, 'x'), "1bc932052302d074bdec39795fe00cf6"},
  };
  for (const auto& [text, hex] : cases) {
    // The bound is inclusive, so either piece may be empty. The empty text still gets one pass,
    // with split 0 and two empty updates.
    for (size_t split = 0; split <= text.size(); ++split) {
      TMD5Context context;
      TMD5Digest digest;
      MD5Init(context);
      MD5Update(context, AsBytes(text).first(split));
      MD5Update(context, AsBytes(text).subspan(split));
      MD5Final(context, digest);
      ASSERT_EQ(AsChars(digest), FromHex(hex)) << text << " split at " << split;
      // MD5Final also has to wipe the context: its bytes are zero afterwards, so nothing of the
      // text or the state stays in memory.
      ASSERT_THAT(BytesOf(context), testing::Each(std::byte{0}));
    }
  }
}

}  // namespace
}  // namespace rkdb
