// The exit-information conversions: golden bytes both ways for RemoteAccess
// 0.04 and QuickBBS 2.75, notices and log lines word for word, stale and
// missing saved files, and a failure injected at every file operation of
// every conversion, which must never leave the BBS without its data.
#include "kit/bbs/conversions.h"

#include "bbs_fixture.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/shutdown.h"

namespace {

// A RemoteAccess 0.04 record whose two login texts do not fill their fields,
// so the bytes after their characters show whether they were carried.
Bytes Ra004Record() {
  Bytes b = Pattern(kRa004Size, 3);
  SetText(&b, 420, "9:5");        // login time, 3 of 5
  SetText(&b, 426, "03-04-9");    // login date, 7 of 8
  SetText(&b, 241, "Ann Smith");  // inside the user record: carried as bytes
  return b;
}

// What the 1.xx record made from it holds: the BBS's bytes up to 452 and at
// 475, the login texts as values, everything else zero.
Bytes Ra004Expected1xx(const Bytes& bbs) {
  Bytes r(kExitInfoSize, 0);
  std::copy(bbs.begin(), bbs.begin() + 453, r.begin());
  r[475] = bbs[475];
  std::fill(r.begin() + 421 + bbs[420], r.begin() + 426, 0);
  std::fill(r.begin() + 427 + bbs[426], r.begin() + 435, 0);
  return r;
}

// The 476 bytes the BBS gets back when the door changed nothing: its own,
// byte for byte, the way back being built on the saved copy.
Bytes Ra004ExpectedBack(const Bytes& bbs) {
  return bbs;
}

// What comes back without the saved copy: what the 1.xx record carries, and
// zeros where it carries nothing.
Bytes Ra004ZeroedBack(const Bytes& bbs) {
  Bytes r = Ra004Expected1xx(bbs);
  r.resize(kRa004Size);
  return r;
}

const size_t kQbbsTexts[][2] = {{241, 35}, {277, 25}, {303, 15}, {319, 12}, {332, 12},
                                {345, 5},  {351, 8},  {420, 5},  {426, 8}};

Bytes QbbsRecord() {
  Bytes b = Pattern(kQbbsSize, 11);
  SetText(&b, 241, "Bob Jones");
  SetText(&b, 277, "Springfield, Anywhere USA");  // fills all 25
  SetText(&b, 303, "");
  SetText(&b, 319, "555-1234");
  SetText(&b, 332, "555-9876");
  SetText(&b, 345, "10:3");
  SetText(&b, 351, "12-31-9");
  SetText(&b, 420, "18:0");
  SetText(&b, 426, "01-01-9");
  return b;
}

Bytes QbbsExpected1xx(const Bytes& q) {
  Bytes r(kExitInfoSize, 0);
  std::copy(q.begin(), q.begin() + 241, r.begin());              // speed, system, time log
  std::copy(q.begin() + 360, q.begin() + 391, r.begin() + 360);  // attributes, flags, counters
  for (const auto& t : kQbbsTexts) {
    std::copy(q.begin() + t[0], q.begin() + t[0] + 1 + q[t[0]], r.begin() + t[0]);
  }
  r[399] = q[399];
  r[406] = q[404];
  r[407] = q[405];
  r[408] = q[406];
  r[418] = q[418];
  r[419] = q[419];
  std::copy(q.begin() + 435, q.begin() + 453, r.begin() + 435);
  r[475] = q[453];
  return r;
}

class ConversionsTest : public BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    Door.BbsDirectory = dir.path() + "/";
  }
  std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
};

TEST_F(ConversionsTest, Ra004GoesTo1xxAndBackByteForByte) {
  const Bytes bbs = Ra004Record();
  WriteBytes("EXITINFO.BBS", bbs);
  Door.DebugLogOn = true;
  Door.IsRA1 = true;

  ConvertRa004ToRa(Path("EXITINFO.BBS"));
  EXPECT_EQ(ReadBytes("EXITINFO.BBS"), Ra004Expected1xx(bbs));
  EXPECT_EQ(ReadBytes("EXITINFO.RA0"), bbs);
  EXPECT_TRUE(Door.IsRA004);
  EXPECT_FALSE(Door.IsRA1);
  EXPECT_EQ(LocalText(), "\xFE Converting RA 0.04 EXITINFO.BBS to RA 1.xx format\r\n");
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Converting RA 0.04 Exitinfo.bbs to RA 1.xx"});

  local.clear();
  KitExitHandler();
  EXPECT_EQ(ReadBytes("EXITINFO.BBS"), Ra004ExpectedBack(bbs));
  EXPECT_EQ(Names(), std::vector<std::string>{"EXITINFO.BBS"});  // saved copy gone
  EXPECT_EQ(LocalText(), "\xFE Converting RA 1.xx EXITINFO.BBS back to RA 0.04 format\r\n");
}

TEST_F(ConversionsTest, WhatTheDoorLeavesInTheRecordReachesTheBbs) {
  struct Case {
    const char* what;
    bool qbbs;
  } cases[] = {{"RemoteAccess 0.04", false}, {"QuickBBS 2.75", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Door = DoorState();
    Door.BbsDirectory = dir.path() + "/";
    const Bytes bbs = c.qbbs ? QbbsRecord() : Ra004Record();
    WriteBytes("EXITINFO.BBS", bbs);
    if (c.qbbs) {
      ConvertQbbsToRa(Path("EXITINFO.BBS"));
    } else {
      ConvertRa004ToRa(Path("EXITINFO.BBS"));
    }
    // During the run: a shorter caller name, new flags, a new screen length.
    Bytes ra = ReadBytes("EXITINFO.BBS");
    SetText(&ra, 241, "Al");
    ra[361] = 0xA5;
    PutWord(ra.data(), 389, 0x1234);
    WriteBytes("EXITINFO.BBS", ra);

    KitExitHandler();
    const Bytes back = ReadBytes("EXITINFO.BBS");
    ASSERT_EQ(back.size(), bbs.size());
    EXPECT_EQ(back[361], 0xA5);
    EXPECT_EQ(GetWord(back.data(), 389), 0x1234);
    EXPECT_EQ(GetText(back.data(), 241, 35), "Al");
    if (c.qbbs) {
      // A text copied into the saved record keeps the saved bytes after it.
      EXPECT_TRUE(std::equal(back.begin() + 244, back.begin() + 277, bbs.begin() + 244));
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"EXITINFO.BBS"});
  }
}

TEST_F(ConversionsTest, QbbsGoesTo1xxAndBackUnchanged) {
  const Bytes bbs = QbbsRecord();
  WriteBytes("EXITINFO.BBS", bbs);
  Door.DebugLogOn = true;
  Door.IsRA1 = true;

  ConvertQbbsToRa(Path("EXITINFO.BBS"));
  const Bytes ra = ReadBytes("EXITINFO.BBS");
  EXPECT_EQ(ra, QbbsExpected1xx(bbs));
  EXPECT_TRUE(std::equal(ra.begin() + 170, ra.begin() + 241, bbs.begin() + 170));
  EXPECT_TRUE(std::all_of(ra.begin() + 391, ra.begin() + 399, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(GetText(ra.data(), 400, 5), "");
  EXPECT_EQ(GetText(ra.data(), 409, 8), "");
  EXPECT_EQ(ReadBytes("EXITINFO.qck"), bbs);
  EXPECT_TRUE(Door.IsQBBS);
  EXPECT_FALSE(Door.IsRA1);
  EXPECT_EQ(LocalText(), "\xFE Converting QBBS V2.75 ExitInfo.Bbs to RA V1.00\r\n");

  // Event fields and bytes 391-398 the door changes stay the saved file's.
  Bytes changed = ra;
  changed[399] ^= 0xFF;
  changed[392] = 0x77;
  WriteBytes("EXITINFO.BBS", changed);

  local.clear();
  KitExitHandler();
  EXPECT_EQ(ReadBytes("EXITINFO.BBS"), bbs);
  EXPECT_EQ(Names(), std::vector<std::string>{"EXITINFO.BBS"});
  EXPECT_EQ(LocalText(), " \xFE Converting RA V1.xx ExitInfo.Bbs back to QBBS V2.75\r\n");
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{
                            "Converting QBBS 2.75 Exitinfo.bbs to RA 1.xx", "Reading EXITINFO.QCK",
                            "Reading Exitinfo.bbs", "Reading into QBBS 2.75 Exitinfo Record",
                            "Updating QBBS 2.75 Exitinfo.qck", "Deleting Exitinfo.bbs",
                            "Renaming Exitinfo.qck to Exitinfo.bbs", "Done!"}));
}

TEST_F(ConversionsTest, ADamagedLengthByteIsCutToTheFieldAndNeverReadsPastIt) {
  Bytes bbs = QbbsRecord();
  bbs[345] = 200;  // LastCallTime claims 200 characters of 5
  bbs[420] = 255;
  WriteBytes("EXITINFO.BBS", bbs);
  ConvertQbbsToRa(Path("EXITINFO.BBS"));
  const Bytes ra = ReadBytes("EXITINFO.BBS");
  EXPECT_EQ(ra[345], 5);
  EXPECT_TRUE(std::equal(ra.begin() + 346, ra.begin() + 351, bbs.begin() + 346));
  EXPECT_EQ(ra[351], bbs[351]);  // the next field is its own
  EXPECT_EQ(ra[420], 5);
  EXPECT_EQ(ra[426], bbs[426]);
}

TEST_F(ConversionsTest, AStaleSavedFileFromAKilledRunIsReplaced) {
  // The new copy is named after the BBS's base name whatever spelling the
  // stale one has, and the stale spelling goes: one saved copy exists.
  struct Case {
    const char* stale_name;
    const char* saved_name;
    bool qbbs;
  } cases[] = {{"EXITINFO.RA0", "EXITINFO.RA0", false},
               {"exitinfo.ra0", "EXITINFO.RA0", false},
               {"EXITINFO.QCK", "EXITINFO.qck", true},
               {"EXITINFO.qck", "EXITINFO.qck", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stale_name);
    Door = DoorState();
    Door.BbsDirectory = dir.path() + "/";
    const Bytes bbs = c.qbbs ? QbbsRecord() : Ra004Record();
    WriteBytes("EXITINFO.BBS", bbs);
    WriteBytes(c.stale_name, Pattern(c.qbbs ? kQbbsSize : kRa004Size, 99));
    if (c.qbbs) {
      ConvertQbbsToRa(Path("EXITINFO.BBS"));
    } else {
      ConvertRa004ToRa(Path("EXITINFO.BBS"));
    }
    EXPECT_EQ(ReadBytes(c.saved_name), bbs);  // the one saved file, now this call's
    EXPECT_EQ(Names(), (std::vector<std::string>{"EXITINFO.BBS", c.saved_name}));
    KitExitHandler();
    EXPECT_EQ(ReadBytes("EXITINFO.BBS"), c.qbbs ? bbs : Ra004ExpectedBack(bbs));
    EXPECT_EQ(Names(), std::vector<std::string>{"EXITINFO.BBS"});
  }
}

TEST_F(ConversionsTest, AMissingBbsFileEndsWithCode5) {
  EXPECT_EQ(HaltCode([&] { ConvertRa004ToRa(Path("EXITINFO.BBS")); }), 5);
  EXPECT_EQ(LocalText(), "");  // no notice for RemoteAccess 0.04
  EXPECT_FALSE(Door.IsRA004);

  EXPECT_EQ(HaltCode([&] { ConvertQbbsToRa(Path("EXITINFO.BBS")); }), 5);
  EXPECT_EQ(LocalText(), "\xFE Converting QBBS V2.75 ExitInfo.Bbs to RA V1.00\r\n \r\n\x07 \xFE " +
                             Path("EXITINFO.BBS") + " Not Found!\r\n");
  EXPECT_FALSE(Door.IsQBBS);
  EXPECT_TRUE(Names().empty());
}

TEST_F(ConversionsTest, AMissingSavedFileAtExitIsARunTimeError) {
  // RemoteAccess 0.04: EXITINFO.BBS is rebuilt first, then the delete fails.
  const Bytes ra004 = Ra004Record();
  WriteBytes("EXITINFO.BBS", ra004);
  ConvertRa004ToRa(Path("EXITINFO.BBS"));
  ASSERT_EQ(unlink(Path("EXITINFO.RA0").c_str()), 0);
  EXPECT_EQ(RunTimeErrorOf([] { ConvertRaToRa004(); }), 2);
  EXPECT_EQ(ReadBytes("EXITINFO.BBS"), Ra004ZeroedBack(ra004));

  // QuickBBS: without the saved record nothing can be rebuilt.
  Door = DoorState();
  Door.BbsDirectory = dir.path() + "/";
  WriteBytes("EXITINFO.BBS", QbbsRecord());
  ConvertQbbsToRa(Path("EXITINFO.BBS"));
  const Bytes ra = ReadBytes("EXITINFO.BBS");
  ASSERT_EQ(unlink(Path("EXITINFO.qck").c_str()), 0);
  EXPECT_EQ(RunTimeErrorOf([] { ConvertRaToQbbs(); }), 2);
  EXPECT_EQ(ReadBytes("EXITINFO.BBS"), ra);
}

TEST_F(ConversionsTest, AShortFileAtEitherEndOfTheRunIsARunTimeErrorThatTouchesNothing) {
  // Cut at every length, the record a conversion reads raises "read past end"
  // and leaves every file as it found it.
  struct Case {
    const char* what;
    bool qbbs;
    bool cut_saved;  // cut the saved record rather than EXITINFO.BBS
  } cases[] = {{"0.04, EXITINFO.BBS", false, false},
               {"QuickBBS, EXITINFO.BBS", true, false},
               {"QuickBBS, EXITINFO.qck", true, true}};
  for (const Case& c : cases) {
    Door = DoorState();
    Door.BbsDirectory = dir.path() + "/";
    const Bytes bbs = c.qbbs ? QbbsRecord() : Ra004Record();
    WriteBytes("EXITINFO.BBS", bbs);
    if (c.qbbs) {
      ConvertQbbsToRa(Path("EXITINFO.BBS"));
    } else {
      ConvertRa004ToRa(Path("EXITINFO.BBS"));
    }
    const std::string cut_name = c.cut_saved ? "EXITINFO.qck" : "EXITINFO.BBS";
    const std::string other =
        c.cut_saved ? "EXITINFO.BBS" : (c.qbbs ? "EXITINFO.qck" : "EXITINFO.RA0");
    const Bytes whole = ReadBytes(cut_name);
    const Bytes other_bytes = ReadBytes(other);
    for (size_t length = 0; length < whole.size(); ++length) {
      SCOPED_TRACE(std::string(c.what) + " cut at " + std::to_string(length));
      const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
      WriteBytes(cut_name, cut);
      EXPECT_EQ(RunTimeErrorOf([&] {
                  if (c.qbbs) {
                    ConvertRaToQbbs();
                  } else {
                    ConvertRaToRa004();
                  }
                }),
                100);
      EXPECT_EQ(ReadBytes(cut_name), cut);
      EXPECT_EQ(ReadBytes(other), other_bytes);
    }
  }
}

TEST_F(ConversionsTest, AShortBbsFileAtStartIsARunTimeErrorThatConvertsNothing) {
  // Called on a file cut short of its record, the start conversion ends with
  // "read past end" before it writes anything: no saved copy, no flag.
  struct Case {
    const char* what;
    bool qbbs;
  } cases[] = {{"RemoteAccess 0.04", false}, {"QuickBBS 2.75", true}};
  for (const Case& c : cases) {
    const Bytes whole = c.qbbs ? QbbsRecord() : Ra004Record();
    for (size_t length = 0; length < whole.size(); ++length) {
      SCOPED_TRACE(std::string(c.what) + " cut at " + std::to_string(length));
      Door = DoorState();
      Door.BbsDirectory = dir.path() + "/";
      Door.IsRA1 = true;
      const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
      WriteBytes("EXITINFO.BBS", cut);
      EXPECT_EQ(RunTimeErrorOf([&] {
                  if (c.qbbs) {
                    ConvertQbbsToRa(Path("EXITINFO.BBS"));
                  } else {
                    ConvertRa004ToRa(Path("EXITINFO.BBS"));
                  }
                }),
                100);
      EXPECT_EQ(ReadBytes("EXITINFO.BBS"), cut);
      EXPECT_EQ(Names(), std::vector<std::string>{"EXITINFO.BBS"});
      EXPECT_FALSE(Door.IsRA004 || Door.IsQBBS);
      EXPECT_TRUE(Door.IsRA1);
    }
  }
}

// One conversion under test, with the state it starts from.
struct Step {
  const char* what;
  bool qbbs;
  bool at_exit;
};
void PrintTo(const Step& s, std::ostream* os) {
  *os << s.what;
}

class FaultInjectionTest : public ConversionsTest, public ::testing::WithParamInterface<Step> {
 protected:
  std::string SavedName() const { return GetParam().qbbs ? "EXITINFO.qck" : "EXITINFO.RA0"; }
  Bytes Original() const { return GetParam().qbbs ? QbbsRecord() : Ra004Record(); }
  Bytes Converted() const {
    return GetParam().qbbs ? QbbsExpected1xx(QbbsRecord()) : Ra004Expected1xx(Ra004Record());
  }
  Bytes Back() const { return GetParam().qbbs ? QbbsRecord() : Ra004ExpectedBack(Ra004Record()); }

  // The files and flags as the BBS left them, or as the start-up conversion left them.
  void Prepare() {
    Door = DoorState();
    Door.BbsDirectory = dir.path() + "/";
    Door.IsRA1 = true;
    for (const std::string& n : Names()) unlink(Path(n).c_str());
    WriteBytes("EXITINFO.BBS", Original());
    if (GetParam().at_exit) {
      Run(false);
      ASSERT_EQ(ReadBytes("EXITINFO.BBS"), Converted());
    }
  }
  void Run(bool at_exit) {
    if (at_exit) {
      if (GetParam().qbbs) {
        ConvertRaToQbbs();
      } else {
        ConvertRaToRa004();
      }
    } else if (GetParam().qbbs) {
      ConvertQbbsToRa(Path("EXITINFO.BBS"));
    } else {
      ConvertRa004ToRa(Path("EXITINFO.BBS"));
    }
  }
  bool& ConvertedFlag() { return GetParam().qbbs ? Door.IsQBBS : Door.IsRA004; }
};

TEST_P(FaultInjectionTest, AFailureAtAnyOperationLeavesTheBbsItsData) {
  Prepare();
  dos::InjectFileFault(0, 0);
  Run(GetParam().at_exit);
  const int operations = dos::FileOperationCount();
  ASSERT_GT(operations, 0);

  for (int n = 1; n <= operations; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n) + " of " + std::to_string(operations));
    Prepare();
    dos::InjectFileFault(n, 101);
    EXPECT_EQ(RunTimeErrorOf([&] { Run(GetParam().at_exit); }), 101);
    dos::InjectFileFault(0, 0);

    // What a kill at this point leaves: EXITINFO.BBS complete in one of the
    // two layouts, and the BBS's bytes in it or in the saved copy.
    const Bytes now = ReadBytes("EXITINFO.BBS");
    const bool in_bbs_layout = now == Original() || now == Back();
    ASSERT_TRUE(in_bbs_layout || now == Converted())
        << "EXITINFO.BBS is " << now.size() << " bytes";
    if (!in_bbs_layout) {
      EXPECT_EQ(ReadBytes(SavedName()), Original());
    }
    for (const std::string& name : Names()) {
      EXPECT_TRUE(name == "EXITINFO.BBS" || name == SavedName()) << "left behind: " << name;
    }

    // And the exit handler, run after the failure, still gives the BBS its layout.
    if (!GetParam().at_exit) {
      EXPECT_EQ(ConvertedFlag(), now == Converted());
      // A start that failed leaves no duplicate of the BBS's file behind.
      if (in_bbs_layout) {
        EXPECT_EQ(Names(), std::vector<std::string>{"EXITINFO.BBS"});
      }
      KitExitHandler();
      EXPECT_TRUE(ReadBytes("EXITINFO.BBS") == Back() || ReadBytes("EXITINFO.BBS") == Original());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllFourConversions, FaultInjectionTest,
    ::testing::Values(Step{"Ra004ToRa", false, false}, Step{"RaToRa004", false, true},
                      Step{"QbbsToRa", true, false}, Step{"RaToQbbs", true, true}),
    [](const ::testing::TestParamInfo<Step>& info) { return std::string(info.param.what); });

}  // namespace
