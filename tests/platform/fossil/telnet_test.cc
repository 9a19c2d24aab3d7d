// The telnet codec: what reaches the door as keys, what is answered, and
// what goes on the wire, including sequences cut at every point.
#include "platform/fossil/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fossil {
namespace {

using namespace telnet;

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

struct Decoded {
  std::string keys;
  std::string replies;
};

Decoded DecodeWhole(const std::string& wire, bool greeted = false) {
  TelnetCodec codec;
  if (greeted) codec.Greeting();
  Decoded d;
  codec.Decode(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), d.keys, d.replies);
  return d;
}

Decoded DecodeByteByByte(const std::string& wire, bool greeted = false) {
  TelnetCodec codec;
  if (greeted) codec.Greeting();
  Decoded d;
  for (char c : wire) {
    const uint8_t b = static_cast<uint8_t>(c);
    codec.Decode(&b, 1, d.keys, d.replies);
  }
  return d;
}

struct DecodeCase {
  const char* name;
  std::string wire;
  std::string keys;
  std::string replies;
};

// Every case is decoded in one piece and fed byte by byte: a sequence cut
// between two reads must decode the same.
TEST(TelnetDecode, TableOfCases) {
  const std::vector<DecodeCase> cases = {
      {"plain text and CP437 bytes pass", "ab\xFE\xF0\xFA", "ab\xFE\xF0\xFA", ""},
      {"IAC IAC is one 0xFF", B({'a', kIac, kIac, 'b'}),
       "a\xFF"
       "b",
       ""},
      {"CR NUL is CR", B({'\r', 0, 'x'}), "\rx", ""},
      {"CR LF is CR", "\r\nx", "\rx", ""},
      {"lone CR stays", "\rx", "\rx", ""},
      {"CR CR LF: two Enters", "\r\r\n", "\r\r", ""},
      {"LF and NUL alone are keys", B({'\n', 0}), B({'\n', 0}), ""},
      {"NOP, GA, AYT dropped", B({'a', kIac, 241, kIac, 249, kIac, 246, 'b'}), "ab", ""},
      {"IAC before a non-command drops both", B({kIac, 'x', 'y'}), "y", ""},
      {"sub-negotiation removed", B({'a', kIac, kSb, 24, 0, 'V', 'T', kIac, kSe, 'b'}), "ab", ""},
      {"escaped IAC inside SB stays inside", B({kIac, kSb, 31, kIac, kIac, 5, kIac, kSe, 'k'}), "k",
       ""},
      {"SB broken by a new negotiation", B({kIac, kSb, 24, 'x', kIac, kDo, 24, 'k'}), "k",
       B({kIac, kWont, 24})},
      {"SB broken by a plain byte after IAC", B({kIac, kSb, 24, kIac, 'x', 'k'}), "k", ""},
      {"DO unknown refused", B({kIac, kDo, 24}), "", B({kIac, kWont, 24})},
      {"WILL unknown refused", B({kIac, kWill, 24}), "", B({kIac, kDont, 24})},
      {"WILL NAWS agreed", B({kIac, kWill, kOptNaws}), "", B({kIac, kDo, kOptNaws})},
      {"DO ECHO agreed", B({kIac, kDo, kOptEcho}), "", B({kIac, kWill, kOptEcho})},
      {"DO SGA agreed", B({kIac, kDo, kOptSga}), "", B({kIac, kWill, kOptSga})},
      {"WILL SGA agreed", B({kIac, kWill, kOptSga}), "", B({kIac, kDo, kOptSga})},
      {"WILL ECHO from the client refused", B({kIac, kWill, kOptEcho}), "",
       B({kIac, kDont, kOptEcho})},
      {"DONT/WONT of what is off: no answer", B({kIac, kDont, 24, kIac, kWont, 24}), "", ""},
      {"repeated DO ECHO answered once", B({kIac, kDo, 1, kIac, kDo, 1}), "", B({kIac, kWill, 1})},
      {"DO then DONT ECHO confirmed", B({kIac, kDo, 1, kIac, kDont, 1}), "",
       B({kIac, kWill, 1, kIac, kWont, 1})},
      {"option byte 255 is an option, not data", B({kIac, kDo, kIac, 'a'}), "a",
       B({kIac, kWont, kIac})},
      {"CR then IAC IAC", B({'\r', kIac, kIac}), "\r\xFF", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded whole = DecodeWhole(c.wire);
    EXPECT_EQ(whole.keys, c.keys);
    EXPECT_EQ(whole.replies, c.replies);
    Decoded split = DecodeByteByByte(c.wire);
    EXPECT_EQ(split.keys, c.keys);
    EXPECT_EQ(split.replies, c.replies);
  }
}

// After the door's greeting, a client that agrees gets no second answer
// (no negotiation loop), and one that refuses gets no answer either.
TEST(TelnetDecode, AgreementToTheGreetingIsNotAnsweredAgain) {
  const std::string agree = B({kIac, kDo, kOptEcho, kIac, kDo, kOptSga, kIac, kWill, kOptSga});
  Decoded d = DecodeWhole(agree, /*greeted=*/true);
  EXPECT_EQ(d.replies, "");
  TelnetCodec codec;
  codec.Greeting();
  std::string keys, replies;
  codec.Decode(reinterpret_cast<const uint8_t*>(agree.data()), agree.size(), keys, replies);
  EXPECT_TRUE(codec.WeEcho());
  EXPECT_TRUE(codec.WeSuppressGoAhead());
  EXPECT_TRUE(codec.ClientSuppressesGoAhead());

  const std::string refuse = B({kIac, kDont, kOptEcho, kIac, kWont, kOptSga});
  d = DecodeWhole(refuse, /*greeted=*/true);
  EXPECT_EQ(d.replies, "");
}

TEST(TelnetDecode, GreetingOffersEchoAndSuppressGoAheadAndAsksForTheWindowSize) {
  TelnetCodec codec;
  EXPECT_EQ(codec.Greeting(), B({kIac, kWill, kOptEcho, kIac, kWill, kOptSga, kIac, kDo, kOptSga,
                                 kIac, kDo, kOptNaws}));
}

// The client's window size (NAWS): width and height, most significant byte
// first, 0xFF doubled; the last report counts. A report of the wrong length,
// or one from a client that refused NAWS, changes nothing.
TEST(TelnetDecode, WindowSizeReports) {
  struct Case {
    const char* name;
    std::string wire;
    int rows, cols;
  };
  const std::string will = B({kIac, kWill, kOptNaws});
  auto naws = [](std::initializer_list<int> data) {
    return B({kIac, kSb, kOptNaws}) + B(data) + B({kIac, kSe});
  };
  const Case cases[] = {
      {"80x24", will + naws({0, 80, 0, 24}), 24, 80},
      {"two reports: the last counts", will + naws({0, 80, 0, 24}) + naws({0, 132, 0, 50}), 50,
       132},
      {"255 doubled", will + naws({0, kIac, kIac, 1, 0}), 256, 255},
      {"short report ignored", will + naws({0, 80, 0}), 0, 0},
      {"long report ignored", will + naws({0, 80, 0, 24, 0}), 0, 0},
      {"refused NAWS: report ignored", B({kIac, kWont, kOptNaws}) + naws({0, 80, 0, 24}), 0, 0},
      {"keys around a report", "a" + will + naws({0, 80, 0, 30}) + "b", 30, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool split : {false, true}) {
      TelnetCodec codec;
      codec.Greeting();
      std::string keys, replies;
      const auto* bytes = reinterpret_cast<const uint8_t*>(c.wire.data());
      if (split) {
        for (size_t i = 0; i < c.wire.size(); ++i) codec.Decode(bytes + i, 1, keys, replies);
      } else {
        codec.Decode(bytes, c.wire.size(), keys, replies);
      }
      EXPECT_EQ(codec.WindowRows(), c.rows);
      EXPECT_EQ(codec.WindowColumns(), c.cols);
      EXPECT_EQ(keys, std::string(c.name).find("keys") == 0 ? "ab" : "");
    }
  }
}

// A sequence cut off at the end of the input holds back nothing the caller
// typed before it, and the next read completes it.
TEST(TelnetDecode, CutOffSequenceHoldsNoKeysAndResumes) {
  const std::vector<std::string> prefixes = {B({'a', kIac}),
                                             B({'a', kIac, kDo}),
                                             B({'a', kIac, kSb}),
                                             B({'a', kIac, kSb, 24, 1}),
                                             B({'a', kIac, kSb, 24, kIac}),
                                             B({'a', '\r'})};
  for (const auto& p : prefixes) {
    SCOPED_TRACE(testing::PrintToString(p));
    TelnetCodec codec;
    std::string keys, replies;
    codec.Decode(reinterpret_cast<const uint8_t*>(p.data()), p.size(), keys, replies);
    EXPECT_EQ(keys, p.back() == '\r' ? "a\r" : "a");
    // Whatever the cut, an IAC SE and then text get the codec back to data.
    const std::string rest = B({kSe, kIac, kSe, 'z'});
    codec.Decode(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), keys, replies);
    EXPECT_EQ(keys.back(), 'z');
    EXPECT_EQ(keys.find('\x18'), std::string::npos);  // no option byte leaked
  }
}

// An SB that never ends cannot swallow the caller's keys for ever.
TEST(TelnetDecode, EndlessSubnegotiationIsAbandonedAfterTheBound) {
  std::string wire = B({kIac, kSb, 24});
  wire += std::string(kMaxSubnegotiation + 10, 'x');
  Decoded d = DecodeWhole(wire);
  EXPECT_LE(d.keys.size(), 10u);  // the bound swallowed all but the tail
  d = DecodeWhole(wire + "k");
  EXPECT_EQ(d.keys.back(), 'k');
  // Within the bound, all of it is swallowed.
  std::string shorter = B({kIac, kSb, 24}) + std::string(kMaxSubnegotiation - 2, 'x') + "k";
  EXPECT_EQ(DecodeWhole(shorter).keys, "");
}

struct EncodeCase {
  const char* name;
  std::string data;
  std::string wire;
};

TEST(TelnetEncode, TableOfCases) {
  const std::vector<EncodeCase> cases = {
      {"plain", "ab", "ab"},
      {"0xFF doubled", B({'a', 0xFF, 'b'}), B({'a', 0xFF, 0xFF, 'b'})},
      {"CR LF unchanged", "x\r\ny", "x\r\ny"},
      {"bare CR gets NUL", "\rab", B({'\r', 0, 'a', 'b'})},
      {"CR CR LF", "\r\r\n", B({'\r', 0, '\r', '\n'})},
      {"CR before 0xFF", B({'\r', 0xFF}), B({'\r', 0, 0xFF, 0xFF})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetCodec codec;
    std::string wire;
    for (char ch : c.data) codec.Encode(static_cast<uint8_t>(ch), wire);
    EXPECT_EQ(wire, c.wire);
  }
}

// What the door sends comes back as the same bytes through a decoder (a
// CR LF pair is one Enter on the way in, so it is left out here).
TEST(TelnetEncode, EveryByteSurvivesTheRoundTrip) {
  std::string data;
  for (int b = 0; b < 256; ++b) {
    if (b != '\n') data.push_back(static_cast<char>(b));
  }
  data += "\r";
  TelnetCodec out;
  std::string wire;
  for (char ch : data) out.Encode(static_cast<uint8_t>(ch), wire);
  out.Encode('x', wire);  // the byte after a final CR
  Decoded d = DecodeByteByByte(wire);
  EXPECT_EQ(d.keys, data + "x");
  EXPECT_EQ(d.replies, "");
}

}  // namespace
}  // namespace fossil
