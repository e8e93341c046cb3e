#include "platform/machine/sealed_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "files/document_format.h"

namespace orv {
namespace {

// Few iterations keep the tables fast; the count is the file's own, so
// every path is the same as with the shipped one.
constexpr int kFew = 1000;

std::string allCodes() {
  std::string s;
  for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
  return s;
}

std::string seal(std::string_view plain, std::string_view password = "abc", int iterations = kFew) {
  const std::optional<std::string> image = sealBytes(plain, password, iterations);
  if (!image) ADD_FAILURE() << "not sealed";
  return image.value_or("");
}

TEST(SealedText, RoundTripKeepsEveryByte) {
  const std::string cases[] = {
      "",
      "x",
      "ab",
      std::string(57, 'q'),  // exactly one base64 line
      std::string(58, 'q'),
      allCodes(),
      "REM @@@,0,78,3,60,1,1,7,15\r\nGeheime Notiz\r\nZweite Zeile \x15 \xF4\r\n",
      "REM @@pw:ABCDEFGHIJKL\r\nlooks like the old kind inside\r\n",
      std::string(300000, '\x1A') + "end",
  };
  EXPECT_EQ(seal(cases[6]).find("Geheime"), std::string::npos);
  for (const std::string& plain : cases) {
    SCOPED_TRACE(plain.size());
    const std::string image = seal(plain);
    EXPECT_TRUE(isSealedImage(image));
    EXPECT_EQ(openSealedBytes(image, "abc"), plain);
  }
}

TEST(SealedText, EachSaveHasItsOwnSaltAndNonce) {
  const std::string a = seal("same text");
  const std::string b = seal("same text");
  EXPECT_NE(a.substr(0, a.find('\r')), b.substr(0, b.find('\r')));
  EXPECT_NE(a, b);
}

TEST(SealedText, OnlyTheExactPasswordOpens) {
  const std::string image = seal("Der Schl\x81ssel liegt unter der Matte", "Abc\x84 12");
  EXPECT_TRUE(openSealedBytes(image, "Abc\x84 12"));
  for (const char* wrong : {"", "abc\x84 12", "Abc\x84 1", "Abc\x84 123", "Abc\x8E 12", "Abc\x84 12 "}) {
    SCOPED_TRACE(wrong);
    EXPECT_FALSE(openSealedBytes(image, wrong));
  }
  EXPECT_FALSE(sealBytes("text", ""));
}

// Every byte of the file counts, the head line's included: flipping a low
// bit or the case bit anywhere is refused.
TEST(SealedText, AChangedByteAnywhereIsRefused) {
  const std::string image = seal("Kontostand 1000 DM\r\nPIN 4711\r\n", "abc", 3);
  ASSERT_TRUE(openSealedBytes(image, "abc"));
  for (size_t at = 0; at < image.size(); ++at)
    for (const char mask : {'\x01', '\x20', '\x80'}) {
      std::string changed = image;
      changed[at] = static_cast<char>(changed[at] ^ mask);
      EXPECT_FALSE(openSealedBytes(changed, "abc")) << "byte " << at << " ^ " << int(mask);
    }
}

TEST(SealedText, ACutOrLengthenedFileIsRefused) {
  const std::string image = seal(std::string(200, 'z'), "abc", 3);
  for (size_t size = 0; size < image.size(); ++size)
    EXPECT_FALSE(openSealedBytes(image.substr(0, size), "abc")) << "cut to " << size;
  for (const char* tail : {"\r\n", "A", "\x1A", "AAAA\r\n"}) EXPECT_FALSE(openSealedBytes(image + tail, "abc")) << tail;
}

TEST(SealedText, HeadLineParametersAreChecked) {
  const std::string image = seal("text", "abc", 3);
  const size_t end = image.find('\r');
  const std::string head = image.substr(0, end);
  const std::string body = image.substr(end);
  const size_t count = head.find(",3,");
  ASSERT_NE(count, std::string::npos);
  auto withCount = [&](const std::string& c) { return head.substr(0, count + 1) + c + head.substr(count + 2) + body; };
  const std::string changed[] = {
      withCount("4"),                                       // derives another key
      withCount("03"),                                      // one spelling per count
      withCount(std::to_string(kSealMaxIterations + 1)),  // refused before any work
      withCount("-3"),
      withCount(""),
      head.substr(0, count + 2) + head.substr(head.rfind(',')) + body,  // the salt gone
      head + "0" + body,
  };
  for (const std::string& c : changed) EXPECT_FALSE(openSealedBytes(c, "abc")) << c.substr(0, c.find('\r'));
}

// A copy in text mode turns every CR LF into LF: nothing of the text is
// lost, so the file still opens; lines ended both ways do not.
TEST(SealedText, LinesEndAllWithCrLfOrAllWithLf) {
  const std::string image = seal(std::string(500, 'k'));
  std::string lf;
  for (const char ch : image)
    if (ch != '\r') lf += ch;
  EXPECT_EQ(openSealedBytes(lf, "abc"), std::string(500, 'k'));
  std::string mixed = image;
  mixed.erase(mixed.rfind('\r'), 1);
  EXPECT_FALSE(openSealedBytes(mixed, "abc"));
}

// The head line begins as the old password line does: an editor that knows
// only the line cipher takes the file for protected and refuses it at the
// check, instead of showing base64 as text.
TEST(SealedText, HeadLineReadsAsAPasswordLineThatNoCheckValueMatches) {
  const std::string image = seal("text");
  const std::string head = image.substr(0, image.find('\r'));
  EXPECT_TRUE(isPasswordLine(head));
  EXPECT_TRUE(isFirstLineMarker(head));
  EXPECT_GT(head.size(), 9 + passwordCheckValue("abc").size());
  EXPECT_FALSE(isSealedImage("REM @@pw:" + passwordCheckValue("abc")));
  EXPECT_FALSE(isSealedImage("REM @@@,0,78,3,60,1,1"));
}

TEST(SealedText, ShippedCountIsAtLeast600000) {
  const auto start = std::chrono::steady_clock::now();
  const std::optional<std::string> image = sealBytes("text", "abc");
  ASSERT_TRUE(image);
  EXPECT_GE(kSealIterations, 600000);
  EXPECT_NE(image->find(",PBKDF2-SHA256," + std::to_string(kSealIterations) + ","), std::string::npos);
  EXPECT_EQ(openSealedBytes(*image, "abc"), "text");
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  RecordProperty("seal_and_open_ms", static_cast<int>(ms.count()));
}

}  // namespace
}  // namespace orv
