/*
 * Feeds raw terminal bytes to the key decoder and compares the keys and pointer reports that come
 * out. Time is a plain number passed to Feed and Tick, so the Esc delay is tested without
 * sleeping. Bytes go in through Feed, Tick lets a delay run out, and Next hands over the decoded
 * events until it returns false.
 */
#include "platform/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/pointer.h"

namespace {

using plat::InputEvent;
using plat::KeyDecoder;

// Each test gets a new decoder, but within a test a half-read sequence and the held mouse buttons
// carry over from one Feed to the next, so the order of calls matters.
class KeyDecodeTest : public ::testing::Test {
 protected:
  void Feed(const std::string& bytes, double now) {
    d.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), now);
  }
  // Keys decoded so far; a pointer report shows as -1.
  std::vector<int> Keys() {
    // Reading empties the decoder's queue, so a second call returns only what was decoded since
    // the first.
    std::vector<int> out;
    InputEvent e;
    while (d.Next(e)) out.push_back(e.kind == InputEvent::kKey ? e.key : -1);
    return out;
  }
  // Keeps the whole event, for tests that need the typed letter or the pointer fields that Keys()
  // leaves out.
  std::vector<InputEvent> Events() {
    std::vector<InputEvent> out;
    InputEvent e;
    while (d.Next(e)) out.push_back(e);
    return out;
  }

  KeyDecoder d;
};

TEST_F(KeyDecodeTest, LoneEscArrivesOnlyOnceTheDelayHasPassed) {
  Feed("\x1b", 1.0);
  EXPECT_TRUE(Keys().empty());
  EXPECT_DOUBLE_EQ(d.Deadline(), 1.0 + plat::kDefaultEscDelay);
  d.Tick(1.01);
  EXPECT_TRUE(Keys().empty());
  d.Tick(1.03);
  EXPECT_EQ(Keys(), std::vector<int>{key::kEsc});
  EXPECT_FALSE(d.Pending());
}

TEST_F(KeyDecodeTest, SequenceSplitAcrossReadsInsideTheDelayIsOneKey) {
  // The bytes take 60 ms in all, but no gap is longer than 23 ms. A delay counted from the Esc
  // alone would break the sequence up.
  Feed("\x1b", 1.0);
  d.Tick(1.01);
  Feed("[", 1.02);
  d.Tick(1.04);  // the delay counts from the last byte
  Feed("2", 1.043);
  Feed("1~", 1.06);
  EXPECT_EQ(Keys(), std::vector<int>{key::F(10)});
}

TEST_F(KeyDecodeTest, BytesAfterTheDelayAreSeparateKeys) {
  Feed("\x1b", 1.0);
  // Feed has to compare its own time with the deadline before it takes the new bytes; otherwise
  // these three would join into F1.
  Feed("OP", 1.2);  // read late, without a Tick in between
  EXPECT_EQ(Keys(), (std::vector<int>{key::kEsc, 'O', 'P'}));
}

TEST_F(KeyDecodeTest, EscDelayFollowsTheEnvironment) {
  // The text is in milliseconds and the result in seconds. Zero is a valid delay; anything but
  // plain digits falls back to the default.
  EXPECT_DOUBLE_EQ(plat::EscDelayFrom(nullptr), 0.025);
  EXPECT_DOUBLE_EQ(plat::EscDelayFrom(""), 0.025);
  EXPECT_DOUBLE_EQ(plat::EscDelayFrom("100"), 0.1);
  EXPECT_DOUBLE_EQ(plat::EscDelayFrom("0"), 0.0);
  EXPECT_DOUBLE_EQ(plat::EscDelayFrom("12x"), 0.025);
  EXPECT_DOUBLE_EQ(plat::EscDelayFrom("-5"), 0.025);

  KeyDecoder slow(plat::EscDelayFrom("100"));
  slow.Feed(reinterpret_cast<const std::uint8_t*>("\x1b"), 1, 0.0);
  // The gap of 80 ms is inside the 100 ms asked for but beyond the default 25 ms, so F2 shows that
  // the constructor's delay is the one used.
  slow.Feed(reinterpret_cast<const std::uint8_t*>("OQ"), 2, 0.08);
  slow.Tick(0.5);
  InputEvent e;
  ASSERT_TRUE(slow.Next(e));
  EXPECT_EQ(e.key, key::F(2));
  EXPECT_FALSE(slow.Next(e));

  // With no delay at all a sequence read in one piece still decodes.
  KeyDecoder instant(0.0);
  // The deadline is already reached at the time of the read, so the sequence must be decoded whole
  // before the delay is applied.
  instant.Feed(reinterpret_cast<const std::uint8_t*>("\x1b[B"), 3, 0.0);
  instant.Tick(0.0);
  ASSERT_TRUE(instant.Next(e));
  EXPECT_EQ(e.key, key::kDown);
}

TEST_F(KeyDecodeTest, TwoEscapesAreTwoKeys) {
  Feed("\x1b\x1b", 0.0);
  d.Tick(0.1);
  EXPECT_EQ(Keys(), (std::vector<int>{key::kEsc, key::kEsc}));
  // The first Esc is let go as a key as soon as the second arrives, and the second still opens a
  // sequence.
  Feed("\x1b\x1bOP", 1.0);
  EXPECT_EQ(Keys(), (std::vector<int>{key::kEsc, key::F(1)}));
}

struct KeyCase {
  const char* bytes;
  int key;
};

TEST_F(KeyDecodeTest, FunctionAndCursorKeysInEveryTerminalsForm) {
  // A second '[' must not end a sequence, or the Linux console's F1 to F5 would leak a letter; '^'
  // and '$' must end one. Esc and "c" are separate literals because "\x1bc" would be read as one
  // hexadecimal escape.
  const KeyCase cases[] = {
      // xterm / VT100 application mode
      {"\x1bOP", key::F(1)},
      {"\x1bOQ", key::F(2)},
      {"\x1bOR", key::F(3)},
      {"\x1bOS", key::F(4)},
      // VT220 / rxvt / xterm numbered keys
      {"\x1b[11~", key::F(1)},
      {"\x1b[12~", key::F(2)},
      {"\x1b[13~", key::F(3)},
      {"\x1b[14~", key::F(4)},
      {"\x1b[15~", key::F(5)},
      {"\x1b[17~", key::F(6)},
      {"\x1b[18~", key::F(7)},
      {"\x1b[19~", key::F(8)},
      {"\x1b[20~", key::F(9)},
      {"\x1b[21~", key::F(10)},
      // Linux console
      {"\x1b[[A", key::F(1)},
      {"\x1b[[B", key::F(2)},
      {"\x1b[[C", key::F(3)},
      {"\x1b[[D", key::F(4)},
      {"\x1b[[E", key::F(5)},
      // with modifiers: the same key
      {"\x1b[1;2P", key::F(1)},
      {"\x1b[1;5S", key::F(4)},
      {"\x1b[15;2~", key::F(5)},
      {"\x1b[21;5~", key::F(10)},
      {"\x1bO2Q", key::F(2)},
      {"\x1b[11^", key::F(1)},
      {"\x1b[17$", key::F(6)},
      // cursor keys, normal and application mode, with modifiers
      {"\x1b[A", key::kUp},
      {"\x1b[B", key::kDown},
      {"\x1b[C", key::kRight},
      {"\x1b[D", key::kLeft},
      {"\x1bOA", key::kUp},
      {"\x1bOB", key::kDown},
      {"\x1bOC", key::kRight},
      {"\x1bOD", key::kLeft},
      {"\x1b[1;5A", key::kUp},
      {"\x1b[1;2D", key::kLeft},
      // keys with no meaning of their own, which still count as a key
      {"\x1b[5~", key::kPageUp},
      {"\x1b[6~", key::kPageDown},
      {"\x1b[1~", key::kHome},
      {"\x1b[7~", key::kHome},
      {"\x1b[H", key::kHome},
      {"\x1bOH", key::kHome},
      {"\x1b[4~", key::kEnd},
      {"\x1b[8~", key::kEnd},
      {"\x1b[F", key::kEnd},
      {"\x1bOF", key::kEnd},
      {"\x1b[2~", key::kInsert},
      {"\x1b[3~", key::kDelete},
      {"\x1b[23~", key::kFunction11},
      {"\x1b[24~", key::kFunction12},
      {"\x1b[24;2~", key::kFunction12},
      {"\x1b[Z", key::kShiftTab},
      {"\x1b[1;5H", key::kHome},
      // Alt-Q and Alt-C stand in for F1 and F10
      {"\x1bq", key::F(1)},
      {"\x1bQ", key::F(1)},
      {"\x1b"
       "c",
       key::F(10)},
      {"\x1b"
       "C",
       key::F(10)},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.bytes + 1);
    const std::string bytes = c.bytes;
    // The added x shows that the sequence takes exactly its own bytes: one too many would lose the
    // x, one too few would leak a key before it.
    Feed(bytes + "x", 0.0);
    EXPECT_EQ(Keys(), (std::vector<int>{c.key, 'x'}));
    // The same bytes one read at a time, each within the delay.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // Byte i arrives at 1.0 + 0.01 * i with a Tick 5 ms later, so the decoder is asked about its
      // deadline in the middle of every sequence and must hold on.
      Feed(bytes.substr(i, 1), 1.0 + 0.01 * static_cast<double>(i));
      d.Tick(1.0 + 0.01 * static_cast<double>(i) + 0.005);
    }
    // Well past any deadline, so nothing is left pending when the next case sets the time back to
    // 0.0.
    d.Tick(5.0);
    EXPECT_EQ(Keys(), std::vector<int>{c.key});
  }
}

// tmux joins an Esc and the key typed within its escape-time into Alt and
// that key; the game cannot tell them apart, so both count as typed.
TEST_F(KeyDecodeTest, EscThenAKeyIsEscAndThatKeyEvenReadAsOne) {
  for (const char* typed : {"0", "1", "4", "7", "9", "d", "R", "y", " ", "!"}) {
    SCOPED_TRACE(typed);
    Feed(std::string("\x1b") + typed, 0.0);
    EXPECT_EQ(Keys(), (std::vector<int>{key::kEsc, typed[0]}));
  }
  Feed("\x1b\r", 0.0);
  EXPECT_EQ(Keys(), (std::vector<int>{key::kEsc, key::kEnter}));
  // The two stand-ins carry the letter they were typed as.
  Feed(
      "\x1bq\x1b"
      "C",
      0.0);
  const std::vector<InputEvent> e = Events();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].key, key::F(1));
  EXPECT_EQ(e[0].letter, 'q');
  EXPECT_EQ(e[1].key, key::F(10));
  EXPECT_EQ(e[1].letter, 'C');
}

TEST_F(KeyDecodeTest, OrdinaryKeys) {
  Feed("aZ9 !~", 0.0);
  EXPECT_EQ(Keys(), (std::vector<int>{'a', 'Z', '9', ' ', '!', '~'}));
  // A carriage return followed by a line feed counts as two Enters; the pair is not merged.
  Feed("\r\n\x7f\x08\x0b", 0.0);
  EXPECT_EQ(Keys(),
            (std::vector<int>{key::kEnter, key::kEnter, key::kBackspace, key::kBackspace, key::kCtrlK}));
  // Keypad digits and Enter in application mode.
  Feed("\x1bOq\x1bOy\x1bOM", 0.0);
  // The final letters lie 0x40 above the characters they stand for: 'q' is 0x71 and '1' is 0x31,
  // and 'M' is 0x4D where carriage return is 0x0D.
  EXPECT_EQ(Keys(), (std::vector<int>{'1', '9', key::kEnter}));
}

TEST_F(KeyDecodeTest, Utf8AndUnknownSequencesAreSwallowedWhole) {
  const char* junk[] = {
      "\xc3\xa9",                                            // e acute
      "\xe2\x82\xac",                                        // euro sign
      "\xf0\x9f\x98\x80",                                    // an emoji
      "\x80\xbf\xff",                                        // stray bytes
      "\x1b[I",                                              // focus in
      "\x1b[200~",                                           // bracketed paste start
      "\x1b[?1;2c",                                          // a device attributes reply
      "\x1b[12 q",                                           // intermediate byte
      "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18A",  // too many parameters
      "\x1b[<64;10;5M",                                      // wheel
      "\x1b[<0;10M",                                         // a mouse report short of a field
      "\x1b[[Z",                                             // not a console F-key
      "\x1bOZ",
  };
  for (const char* j : junk) {
    SCOPED_TRACE(j);
    // The k must be the only event: neither an Esc nor a byte of the sequence may come through,
    // and the k itself must not be swallowed. The overlong one ends in A but must not count as an
    // up arrow.
    Feed(std::string(j) + "k", 0.0);
    d.Tick(1.0);
    EXPECT_EQ(Keys(), std::vector<int>{'k'});
  }
}

TEST_F(KeyDecodeTest, UnfinishedSequenceIsDroppedNotLeaked) {
  Feed("\x1b[1;", 0.0);
  // Unlike a lone Esc, a sequence that has begun gives no key when its time runs out. The later
  // "5A" is therefore typed text, not the end of a modified cursor key.
  d.Tick(0.1);
  EXPECT_TRUE(Keys().empty());
  Feed("5A", 0.2);
  EXPECT_EQ(Keys(), (std::vector<int>{'5', 'A'}));
  // A control byte inside a sequence ends it and counts by itself.
  Feed("\x1b[1\r", 1.0);
  EXPECT_EQ(Keys(), std::vector<int>{key::kEnter});
}

// The buttons are those held after the report, not the one it names, so a row's expected value
// depends on the rows before it.
struct MouseCase {
  std::string bytes;
  int x, y, buttons;
  bool press, motion;
};

// Builds the older mouse report, in which code, column and row are one byte each, raised by 32.
// Column 150 becomes byte 182, and 223 is the largest that fits. Positions count from 1.
std::string X10(int code, int x, int y) {
  return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(32 + x) +
         static_cast<char>(32 + y);
}

TEST_F(KeyDecodeTest, MouseReportsInBothEncodings) {
  // The low two bits of the code name the button and 32 marks motion, so 34 is a move with the
  // right button. In the older form 3 is a release that names no button and clears them all; the
  // "<" form names it and ends in 'm', so letting go of left leaves right held.
  const MouseCase script[] = {
      {X10(0, 10, 5), 10, 5, plat::kButtonLeft, true, false},
      {X10(32, 11, 5), 11, 5, plat::kButtonLeft, false, true},  // drag
      {X10(3, 11, 6), 11, 6, 0, false, false},                  // release
      {X10(2, 80, 25), 80, 25, plat::kButtonRight, true, false},
      {X10(3, 80, 25), 80, 25, 0, false, false},
      {X10(1, 150, 40), 150, 40, plat::kButtonMiddle, true, false},  // bytes above 127
      {X10(35, 1, 1), 1, 1, 0, false, true},                         // motion, nothing held
      {"\x1b[<0;10;5M", 10, 5, plat::kButtonLeft, true, false},
      {"\x1b[<2;12;5M", 12, 5, plat::kButtonLeft | plat::kButtonRight, true, false},
      {"\x1b[<0;12;5m", 12, 5, plat::kButtonRight, false, false},
      {"\x1b[<34;13;7M", 13, 7, plat::kButtonRight, false, true},
      {"\x1b[<2;13;7m", 13, 7, 0, false, false},
      {"\x1b[<35;300;100M", 300, 100, 0, false, true},
      {"\x1b[<1;4;3M", 4, 3, plat::kButtonMiddle, true, false},
      {"\x1b[<1;4;3m", 4, 3, 0, false, false},
  };
  for (const MouseCase& m : script) {
    SCOPED_TRACE(m.bytes.substr(1));
    Feed(m.bytes, 0.0);
    const std::vector<InputEvent> ev = Events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, InputEvent::kPointer);
    EXPECT_EQ(ev[0].x, m.x);
    EXPECT_EQ(ev[0].y, m.y);
    EXPECT_EQ(ev[0].buttons, m.buttons);
    EXPECT_EQ(ev[0].press, m.press);
    EXPECT_EQ(ev[0].motion, m.motion);
  }
}

TEST_F(KeyDecodeTest, X10ReportSplitAcrossReadsAndFollowedByKeys) {
  // Column 59 is sent as byte 91, which is '[', and row 27 as byte 59, which is ';'. The decoder
  // must take them by count, not by what they look like.
  const std::string r = X10(0, 27 - 32 + 64, 27);  // coordinate bytes that look like Esc and '['
  // The first read ends after the code byte, so both coordinates arrive with the next one,
  // directly followed by a key.
  Feed(r.substr(0, 4), 0.0);
  Feed(r.substr(4) + "q", 0.01);
  const std::vector<InputEvent> ev = Events();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].kind, InputEvent::kPointer);
  EXPECT_EQ(ev[0].x, 27 + 32);
  EXPECT_EQ(ev[0].y, 27);
  EXPECT_EQ(ev[1].key, 'q');
}

TEST_F(KeyDecodeTest, RandomBytesGiveOnlyValidKeysAndPositions) {
  // A fixed seed makes each run the same, so a failure can be repeated. The unsigned arithmetic
  // wraps by definition.
  std::uint32_t seed = 2024;
  const std::uint8_t favourites[] = {27, '[', 'O', '<', ';', 'M', 'm', '1', '~', 0xC3};
  double now = 0;
  for (int round = 0; round < 20000; ++round) {
    seed = seed * 1664525u + 1013904223u;
    std::uint8_t b = static_cast<std::uint8_t>(seed >> 24);
    // About one byte in three is swapped for one that opens, continues or ends a sequence, since
    // evenly spread bytes would seldom form one.
    if ((seed >> 8) % 3 == 0) b = favourites[(seed >> 12) % sizeof favourites];
    // About one step in sixteen is 50 ms, longer than the delay, so sequences also run out at
    // random points. There is no Tick here, which leaves that to Feed.
    now += ((seed >> 4) % 16 == 0) ? 0.05 : 0.001;
    d.Feed(&b, 1, now);
    InputEvent e;
    while (d.Next(e)) {
      if (e.kind == InputEvent::kKey) {
        // Byte 127 is outside the plain range because it is decoded as Backspace.
        EXPECT_TRUE((e.key >= 1 && e.key <= 126) || key::IsEventKey(e.key) || key::IsKeyWithoutMeaning(e.key))
            << e.key;
      } else {
        // In the older mouse form a coordinate byte of 32 means 0 and a lower one is negative, so
        // such reports must not come out as they stand.
        EXPECT_GE(e.x, 1);
        EXPECT_GE(e.y, 1);
        EXPECT_EQ(e.buttons & ~7, 0);
      }
    }
  }
}

}  // namespace
