/*
 * Compares the bytes that the stream writer produces with literal hex and reads them back through
 * the reader. It also feeds the reader lengths that its data cannot cover, and checks how a memory
 * stream grows in steps.
 */
#include "frame/stream_io.h"

#include <gmock/gmock.h>

#include "support/expectations.h"

namespace rkdb {
namespace {

TEST(StreamTest, CompactIntegersTakeOneTwoOrFourBytes) {
  // Two bytes carry seven bits each and a flag for more, and two further bytes carry 16 bits, 30
  // in all. 16384 is 1 << 14, so its low 14 bits give 80 80 and the rest gives 01 00. 1 << 30
  // loses its top bit and is written as 0.
  const std::pair<uint32_t, const char*> cases[] = {{0, "00"},
                                                    {127, "7F"},
                                                    {128, "80 01"},
                                                    {16383, "FF 7F"},
                                                    {16384, "80 80 01 00"},
                                                    {0x3FFFFFFF, "FF FF FF FF"},
                                                    {1 << 30, "00"}};
  for (const auto& [value, hex] : cases) {
    const auto writer = MakeRef<RkStreamWriter>();
    writer->WriteCompactInt(value);
    EXPECT_EQ(writer->GetDataString(), FromHex(hex)) << value;
    EXPECT_EQ(MakeRef<RkStreamReader>(FromHex(hex))->ReadCompactInt(), value % (1 << 30));
  }
}

TEST(StreamTest, ReadsBackWhatWasWritten) {
  const std::string text(300, 'x');
  const auto writer = MakeRef<RkStreamWriter>();
  writer->WriteInteger(-2);
  writer->WriteByte(9);
  writer->WriteStrArray({"", text});
  // After the integer and the byte come the count 02, the empty string's length 00 and the length
  // AC 02, which is 0x2C + 2 * 128 = 300.
  EXPECT_EQ(writer->GetDataString(), FromHex("FE FF FF FF 09 02 00 AC 02") + text);

  const auto reader = MakeRef<RkStreamReader>(writer->GetDataString());
  EXPECT_EQ(reader->ReadInteger(), -2);
  EXPECT_EQ(reader->ReadByte(), 9);
  EXPECT_FALSE(reader->Eof());
  EXPECT_THAT(reader->ReadStrArray(), testing::ElementsAre("", text));
  EXPECT_TRUE(reader->Eof());
}

TEST(StreamTest, RefusesLengthsThatTheBytesCannotBack) {
  // C8 and 80 80 01 end inside the length itself. 02 00 promises two bytes, or two strings, and
  // has too little for either.
  for (const char* hex : {"", "C8", "80 80 01", "02 00", "FF FF FF FF 00"}) {
    const std::string data = FromHex(hex);
    EXPECT_EQ(Raised<StreamError>([&] { MakeRef<RkStreamReader>(data)->ReadString(); }),
              "Stream read error");
    EXPECT_EQ(Raised<StreamError>([&] { MakeRef<RkStreamReader>(data)->ReadStrArray(); }),
              "Stream read error");
  }
  EXPECT_THROW(MakeRef<RkStreamReader>("abc")->ReadChars(-1), StreamError);
}

TEST(StreamTest, TheSteppedStreamGrowsByPagesAndIsNoPlainMemoryStream) {
  RkMemoryStream2 stream;
  // The skipped 8192 bytes read as zeros, and the one byte after them takes a second step of
  // capacity.
  stream.SetPosition(8192);
  stream.WriteBuffer(AsBytes("x"));
  EXPECT_EQ(stream.Capacity(), 16384u);
  EXPECT_EQ(AsChars(stream.Content()), std::string(8192, '\0') + "x");
  EXPECT_EQ(Raised([&] { MakeRef<RkStreamHandler>(stream)->GetDataString(); }),
            "Unsupported: RkMemoryStream2");
}

}  // namespace
}  // namespace rkdb
