// The event list's cell parameters: their text rules, their drop-downs, and
// the events applying them as undoable changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/windows/CComboBox.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/tests/LayoutWindowTest.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiChannelParam.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiDurationParam.h"
#include "midi/model/CMidiHexDataParam.h"
#include "midi/model/CMidiKeySignatureParam.h"
#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CMidiMetaText.h"
#include "midi/model/CMidiMetrumDenominator.h"
#include "midi/model/CMidiMetrumNumerator.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiNumericBoundParam.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiPitchParam.h"
#include "midi/model/CMidiStringParam.h"
#include "midi/model/CMidiSysExEvent.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTimeParam.h"
#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/CMidiTonalityParam.h"
#include "midi/model/IMidiParamControls.h"
#include "midi/model/tests/ConversionSupport.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The hidden settings the parameters read: 1282 the time form (1 ticks),
// 1283 the velocity form (0 percent).
class Settings {
 public:
  // Both items are created before their values are set, and the owner is installed last, so the
  // parameters see complete settings. A time form of 0 means bars, beats and ticks; a velocity
  // form of 1 means plain numbers.
  Settings(int timeForm, int velocityForm) {
    m_Owner.InitializeHiddenProperties(false);
    m_Owner.CreateItem_int(1282, false, 0);
    m_Owner.CreateItem_int(1283, false, 0);
    m_Owner.SetHiddenPropertyValue_int(1282, timeForm);
    m_Owner.SetHiddenPropertyValue_int(1283, velocityForm);
    g_Properties.SetOwner(&m_Owner);
  }
  // g_Properties points into this object, so it has to let go before m_Owner is destroyed. It
  // resets to null rather than to an earlier owner, so two Settings must not overlap: the inner
  // one's end would leave the outer one without effect.
  ~Settings() { g_Properties.SetOwner(nullptr); }

 private:
  IPropertiesOwner m_Owner;
};

// Two 4/4 bars at division 120, an operator with undo.
struct ParamFixture : MidiFixture {
  // The base builds the document first, so its address and that of its generator can be handed to
  // the operator here.
  ParamFixture() : MidiFixture(2), op(&document, &undo, &document.m_Generator) {}
  // Measures come from the tempo track, the one track the fixture's part starts with, so notes and
  // controllers in these tests sit there too.
  CMidiMeasure* Measure(int bar = 0) { return part->GetTempoTrack()->GetMeasureAtPos(bar); }
  template <class T>
  T* Insert(T* event) {
    // Puts the event into the first bar and hands the same pointer back, so a test can create and
    // insert in one expression. The tests never delete what they insert.
    event->InsertSelfToMeasure(Measure());
    return event;
  }

  // Declared before op, which takes its address: members are built in this order and destroyed in
  // reverse, so the operator never outlives its undo manager.
  CUndoManager undo;
  CScoreOperator op;
};

// Copies into a std::string, so the result outlives a temporary CString and failed comparisons
// print readable text.
std::string Text(const CString& text) { return text.GetString(); }

// IsValid and Set are checked separately because they don't agree on every text: "0 " fails
// IsValid, yet Set takes it as 0.
TEST(MidiParam, NumericTextsFollowTheNumberRule) {
  struct Case {
    const char* text;
    bool valid;
    bool set;
    long value;  // after Set, from 99
  };
  // Leading digits count and the rest is dropped, so "12abc" gives 12. A text without a number is
  // refused and leaves 99 in place, but the empty text is taken as 0. A zero followed by a letter,
  // as in "0x", is refused by both methods.
  const Case cases[] = {
      {"12abc", true, true, 12}, {"abc", false, false, 99}, {"", true, true, 0},  {"-5", true, true, -5},
      {"0", true, true, 0},      {"0x", false, false, 99},  {"0 ", false, true, 0}, {"+7", true, true, 7},
  };
  for (const Case& c : cases) {
    // A new parameter for each row starts at 99, a value no row sets, so a refused text can be
    // told from one that gives 0.
    CMidiNumericParam param(99, nullptr, 5, CString());
    EXPECT_EQ(param.IsValid(c.text), c.valid) << c.text;
    EXPECT_EQ(param.Set(c.text), c.set) << c.text;
    EXPECT_EQ(param.GetValue(), c.value) << c.text;
    EXPECT_EQ(param.HasChanged(), c.value != 99) << c.text;
  }
  EXPECT_EQ(Text(CMidiNumericParam(0, nullptr, 5, CString()).GetAllowedChars()), "+-0123456789");
  // The last argument is the number base: 12 adds the digits for ten and eleven, in either case.
  EXPECT_EQ(Text(CMidiNumericParam(0, nullptr, 5, CString(), 12).GetAllowedChars()), "+-0123456789aAbB");
}

TEST(MidiParam, BoundValuesClampAndShowAsPercentWhenTheSettingSaysSo) {
  {
    Settings percent(0, 0);
    // The last argument names the setting that decides the form. With 1283 at 0, 64 in the range 0
    // to 127 is about 50.4 percent and shows as "50 %".
    CMidiNumericBoundParam velocity(64, 0, 127, nullptr, 5, CString(), 10, 1283);
    EXPECT_EQ(Text(velocity.GetString()), "50 %");
    EXPECT_TRUE(velocity.Set("100"));
    EXPECT_EQ(velocity.GetValue(), 127);
    EXPECT_TRUE(velocity.Set("abc"));  // a percentage is always taken
    EXPECT_EQ(velocity.GetValue(), 0);
    // 150 percent of the range would be about 190, so the value stops at the upper bound while Set
    // still reports success.
    EXPECT_TRUE(velocity.Set("150"));
    EXPECT_EQ(velocity.GetValue(), 127);
    // A range of one value has no percentages.
    CMidiNumericBoundParam single(3, 3, 3, nullptr, 5, CString(), 10, 1283);
    EXPECT_EQ(Text(single.GetString()), "3");
  }
  // The percent settings ended with their block. Had they lived on, their destructor would later
  // have removed the owner installed here.
  Settings plain(0, 1);
  CMidiNumericBoundParam velocity(64, 0, 127, nullptr, 5, CString(), 10, 1283);
  EXPECT_EQ(Text(velocity.GetString()), "64");
  // In the plain form a number out of range is clamped and accepted, whereas a text without a
  // number is refused and the last value, 127, stays.
  EXPECT_TRUE(velocity.Set("200"));
  EXPECT_EQ(velocity.GetValue(), 127);
  EXPECT_FALSE(velocity.Set("x"));
  EXPECT_EQ(velocity.GetValue(), 127);
  // SetValue clamps as well, -4 becoming 0. IsValidValue only answers whether a number lies in the
  // range, and 128 is one above it.
  velocity.SetValue(-4);
  EXPECT_EQ(velocity.GetValue(), 0);
  EXPECT_FALSE(velocity.IsValidValue(128));
}

TEST(MidiParam, HexDataTakesUpperCasePairsSplitAtSpaces) {
  struct Case {
    const char* text;
    bool set;
    std::vector<unsigned char> bytes;  // after Set, from 01
  };
  // Each group between spaces is one byte of one or two digits: "A  5 " gives 0A and 05, with
  // extra spaces ignored. Three digits, lower case or a letter past F refuse the whole text, and
  // the old byte 01 stays. Blank texts are accepted and empty the data.
  const Case cases[] = {
      {"F0 7E 7F", true, {0xF0, 0x7E, 0x7F}},
      {"f0 7e", false, {0x01}},
      {"   ", true, {}},
      {"", true, {}},
      {"A  5 ", true, {0x0A, 0x05}},
      {"F07", false, {0x01}},
      {"G1", false, {0x01}},
  };
  const unsigned char one = 0x01;
  for (const Case& c : cases) {
    CMidiHexDataParam param(1, &one, nullptr, 5, CString());
    EXPECT_EQ(param.Set(c.text), c.set) << c.text;
    EXPECT_EQ(param.GetValue(), c.bytes) << c.text;
  }
  const unsigned char bytes[] = {0xF0, 0x05};
  CMidiHexDataParam param(2, bytes, nullptr, 5, CString());
  // Each byte is written as two digits and a space, so the text ends in a space. Set takes such a
  // trailing space, as the row "A  5 " shows, so the parameter can read its own text back.
  EXPECT_EQ(Text(param.GetString()), "F0 05 ");
  EXPECT_FALSE(param.HasChanged());
  // A length of zero empties the data even though the pointer isn't null, and going from two bytes
  // to none counts as a change.
  param.SetValue(0, bytes);
  EXPECT_EQ(Text(param.GetString()), "");
  EXPECT_TRUE(param.HasChanged());
}

TEST(MidiParam, TimesReadAndWriteBarsBeatsAndTicksOrPlainTicks) {
  ParamFixture f;
  // A bar has 4 times 120, or 480 ticks. Tick 130 is therefore one beat and 10 ticks into the
  // first bar, written "1:2:0010" because bars and beats count from 1 and ticks from 0.
  auto* bend = f.Insert(new CMidiPitchBend(f.midi.GenID()));
  bend->SetTimes(130, 130);
  {
    Settings bars(0, 1);
    CMidiTimeParam time(bend, 2, CString());
    EXPECT_EQ(time.GetValue(), 130);
    EXPECT_EQ(Text(time.GetString()), "1:2:0010");
    EXPECT_EQ(Text(time.GetAllowedChars()), "0123456789:");
    struct Case {
      const char* text;
      bool valid;
      long value;  // after Set; -1 refused
    };
    // "3:2:0" is two full bars and one beat, 960 + 120 = 1080. A bar alone means its first beat,
    // so "2" gives 480. Bar 0, beat 0 and negative ticks are refused, and the parameter keeps the
    // event's 130.
    const Case cases[] = {{"3:2:0", true, 1080}, {"2", true, 480}, {"1:1:5", true, 5},
                          {"0:1:0", false, -1},  {"1:0:0", false, -1}, {"1:1:-1", false, -1}};
    for (const Case& c : cases) {
      CMidiTimeParam param(bend, 2, CString());
      EXPECT_EQ(param.IsValid(c.text), c.valid) << c.text;
      EXPECT_EQ(param.Set(c.text), c.value >= 0) << c.text;
      EXPECT_EQ(param.GetValue(), c.value >= 0 ? c.value : 130) << c.text;
    }
  }
  // With the time form at 1 the same event reads and writes plain ticks, and the colon is no
  // longer an allowed character.
  Settings ticks(1, 1);
  CMidiTimeParam time(bend, 2, CString());
  EXPECT_EQ(Text(time.GetAllowedChars()), "0123456789");
  EXPECT_TRUE(time.Set("480"));
  EXPECT_EQ(time.GetValue(), 480);
  EXPECT_EQ(Text(time.GetString()), "480");
  // Without its MIDI root an event's time takes no text.
  CMidiPitchBend loose(1);
  CMidiTimeParam alone(&loose, 2, CString());
  EXPECT_FALSE(alone.Set("480"));
  EXPECT_EQ(Text(alone.GetString()), "");
}

TEST(MidiParam, DurationsCountBarsBeatsAndTicksFromTheNotesBar) {
  Settings bars(0, 1);
  ParamFixture f;
  // The arguments after the id are pitch, velocity, start and length. Durations count bars and
  // beats from 0, unlike times: 250 is no bar, two beats of 120 and 10 ticks, so "0:2:0010".
  auto* note = f.Insert(new CMidiNote(f.midi.GenID(), 60, 90, 0, 250));
  CMidiDurationParam duration(note, 3, CString());
  EXPECT_EQ(duration.GetValue(), 250);
  EXPECT_EQ(Text(duration.GetString()), "0:2:0010");
  EXPECT_TRUE(duration.IsValid("0:1:0"));
  EXPECT_FALSE(duration.IsValid("0:-1:0"));
  EXPECT_FALSE(duration.Set("0:-1:0"));
  // One bar and one beat make 480 + 120 = 600 ticks.
  EXPECT_TRUE(duration.Set("1:1:0"));
  EXPECT_EQ(duration.GetValue(), 600);
  // Outside a measure there is no bar to count from.
  CMidiNote loose(1, 60, 90, 0, 100);
  CMidiDurationParam alone(&loose, 3, CString());
  // The length itself is still readable without a measure; only turning it into text, or text into
  // it, needs the bar.
  EXPECT_EQ(alone.GetValue(), 100);
  EXPECT_FALSE(alone.Set("0:1:0"));
  EXPECT_EQ(Text(alone.GetString()), "");
}

TEST(MidiParam, KeyAndModeTexts) {
  CMidiMetaKeySignature key(1);
  // The sign picks the side: negative keys are written as a count of flats, positive ones as
  // sharps, and 0 as "C".
  key.SetKey(-3);
  CMidiKeySignatureParam keyParam(&key, 5, CString());
  EXPECT_EQ(keyParam.GetValue(), -3);
  EXPECT_EQ(Text(keyParam.GetString()), "3 b");
  EXPECT_EQ(Text(CMidiKeySignatureParam::KeyText(0)), "C");
  EXPECT_EQ(Text(CMidiKeySignatureParam::KeyText(2)), "2 #");
  // The mode is a number shown as a word, 0 for "Major" and 1 for "Minor". A new key signature
  // starts in major.
  CMidiTonalityParam mode(&key, 6, CString());
  EXPECT_EQ(Text(mode.GetString()), "Major");
  mode.SetValue(1);
  EXPECT_EQ(Text(mode.GetString()), "Minor");
  // The item heights of the channel drop-down follow the font.
  EXPECT_EQ(CMidiChannelParam::ItemHeightForFont(-16), 15);
  // Positive font heights come back unchanged, while negative ones give less than their magnitude,
  // as -19 gives 17. In Windows fonts a negative height measures the characters and a positive one
  // the whole cell.
  EXPECT_EQ(CMidiChannelParam::ItemHeightForFont(17), 17);
  EXPECT_EQ(CMidiChannelParam::ItemHeightForFont(-19), 17);
  EXPECT_EQ(CMidiChannelParam::ItemHeightForFont(20), 20);
}

// Makes plain controls for the parameters and keeps the colours of the
// colour drop-down's items.
class PlainControls : public IMidiParamControls {
 public:
  // Registers itself as the one maker that CreateControl asks, so a parameter under test gets its
  // editor from the methods below.
  PlainControls() { IMidiParamControls::Install(this); }
  // Clears the registration, since the pointer would dangle otherwise and a later test that
  // expects no maker would find one.
  ~PlainControls() override { IMidiParamControls::Install(nullptr); }
  // The makers return bare objects from new without a window; whoever calls CreateControl owns the
  // result.
  CEdit* NewParamEdit(CMidiParam*) override { return new CEdit; }
  CComboBox* NewParamCombo(CMidiNumericParam*) override { return new CComboBox; }
  CComboBox* NewColorParamCombo(CMidiNumericParam*) override { return new CComboBox; }
  // Returns the index from AddString, so the item really stands in the list, and notes the colour
  // beside it.
  int AddColorItem(CComboBox* combo, COLORREF colour, const CString& text) override {
    colours.push_back(colour);
    return combo->AddString(text);
  }
  // Gets one entry for each AddColorItem call, which lets a test prove that all items of a list
  // were added with a colour.
  std::vector<COLORREF> colours;
};

const char* kCellWindow = R"(<layout><window name="1" width="300" height="300"/></layout>)";

// The base supplies dlg, the parent window for the cell editors.
class MidiParamControls : public LayoutWindowTest<CWnd> {
 protected:
  MidiParamControls() : LayoutWindowTest(kCellWindow) {}
  // The parameter's editor over a cell, owned by the test.
  template <class T>
  std::unique_ptr<T> Editor(CMidiParam& param) {
    CWnd* control = param.CreateControl(CRect(10, 10, 110, 26), &dlg, 100);
    // An EXPECT and not an ASSERT, because gtest's fatal checks can't be used in a function that
    // returns a value. On a wrong class the result is empty, which is why callers test it with
    // ASSERT_TRUE before use.
    EXPECT_NE(dynamic_cast<T*>(control), nullptr);
    return std::unique_ptr<T>(dynamic_cast<T*>(control));
  }
  // Reads the texts in list order, so the tests can compare an item's position as well as its
  // text.
  std::vector<std::string> Items(CComboBox& combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString text;
      combo.GetLBText(i, text);
      items.push_back(text.GetString());
    }
    return items;
  }
  // Being a fixture member, the maker is installed before the test body runs and removed only
  // after the body's editors are gone.
  PlainControls controls;
};

TEST_F(MidiParamControls, DropDownsListTheirValuesAndSelectTheCurrentOne) {
  // The pitches are listed from the highest down, so an item's index is 127 minus the pitch: 60
  // stands at 67, and choosing index 0 gives 127.
  CMidiPitchParam pitch(60, nullptr, 4, CString());
  auto pitches = Editor<CComboBox>(pitch);
  ASSERT_TRUE(pitches);
  std::vector<std::string> names = Items(*pitches);
  ASSERT_EQ(names.size(), 128u);
  EXPECT_EQ(names.front(), Text(CMidiNote::GetReadableNote(127)));
  EXPECT_EQ(names.back(), Text(CMidiNote::GetReadableNote(0)));
  EXPECT_EQ(pitches->GetCurSel(), 67);
  pitches->SetCurSel(0);
  EXPECT_TRUE(pitch.UpdateFromControl(pitches.get()));
  EXPECT_EQ(pitch.GetValue(), 127);

  CMidiTimeSignature meter(1);
  // The items are the powers of two from 1 to 64. A new meter has denominator 4 at index 2, and
  // index 3 is 8.
  CMidiMetrumDenominator denominator(&meter, 6, CString());
  auto denominators = Editor<CComboBox>(denominator);
  ASSERT_TRUE(denominators);
  EXPECT_EQ(Items(*denominators), (std::vector<std::string>{"1", "2", "4", "8", "16", "32", "64"}));
  EXPECT_EQ(denominators->GetCurSel(), 2);
  denominators->SetCurSel(3);
  EXPECT_TRUE(denominator.UpdateFromControl(denominators.get()));
  EXPECT_EQ(denominator.GetValue(), 8);

  // Numerators run from 1 to 32, so the index is the value less one: 4 is selected at index 3, and
  // index 5 gives 6.
  CMidiMetrumNumerator numerator(&meter, 5, CString());
  auto numerators = Editor<CComboBox>(numerator);
  ASSERT_TRUE(numerators);
  EXPECT_EQ(numerators->GetCount(), 32);
  EXPECT_EQ(numerators->GetCurSel(), 3);
  numerators->SetCurSel(5);
  EXPECT_TRUE(numerator.UpdateFromControl(numerators.get()));
  EXPECT_EQ(numerator.GetValue(), 6);

  CMidiMetaKeySignature key(2);
  key.SetKey(-3);
  // The fifteen keys run from seven flats to seven sharps, so the index is the key plus 7, and -3
  // is selected at 4.
  CMidiKeySignatureParam keyParam(&key, 5, CString());
  auto keys = Editor<CComboBox>(keyParam);
  ASSERT_TRUE(keys);
  std::vector<std::string> keyNames = Items(*keys);
  ASSERT_EQ(keyNames.size(), 15u);
  EXPECT_EQ(keyNames[0], "7 b");
  EXPECT_EQ(keyNames[7], "C");
  EXPECT_EQ(keyNames[14], "7 #");
  EXPECT_EQ(keys->GetCurSel(), 4);

  CMidiTonalityParam mode(&key, 6, CString());
  auto modes = Editor<CComboBox>(mode);
  ASSERT_TRUE(modes);
  EXPECT_EQ(Items(*modes), (std::vector<std::string>{"Major", "Minor"}));
  modes->SetCurSel(1);
  EXPECT_TRUE(mode.UpdateFromControl(modes.get()));
  EXPECT_EQ(mode.GetValue(), 1);

  // Drop-down parameters refuse an edit field, and numbers refuse a
  // control that is neither.
  CEdit edit;
  EXPECT_FALSE(pitch.UpdateFromControl(&edit));
  CMidiNumericParam number(5, nullptr, 5, CString());
  CWnd other;
  EXPECT_FALSE(number.UpdateFromControl(&other));
}

TEST_F(MidiParamControls, TheChannelListCarriesItsColoursAndNumbersFromOne) {
  // Channels are stored from 0 but shown from 1, padded to three characters. Value 2 is thus
  // selected at index 2 and reads "  3", and choosing index 9 stores 9.
  CMidiChannelParam channel(2, nullptr, 1, CString());
  // With no event behind the parameter, the column means a channel and not a voice.
  EXPECT_FALSE(channel.IsVoiceMode());
  auto channels = Editor<CComboBox>(channel);
  ASSERT_TRUE(channels);
  std::vector<std::string> items = Items(*channels);
  ASSERT_EQ(items.size(), 16u);
  EXPECT_EQ(items[0], "  1");
  EXPECT_EQ(items[15], " 16");
  EXPECT_EQ(controls.colours.size(), 16u);
  EXPECT_EQ(channels->GetCurSel(), 2);
  channels->SetCurSel(9);
  EXPECT_TRUE(channel.UpdateFromControl(channels.get()));
  EXPECT_EQ(channel.GetValue(), 9);
}

TEST_F(MidiParamControls, EditFieldsShowTheTextAndGiveItBack) {
  // No setting is named here, so the value shows as a plain number without any Settings being
  // installed.
  CMidiNumericBoundParam value(40, 0, 127, nullptr, 5, CString());
  auto field = Editor<CEdit>(value);
  ASSERT_TRUE(field);
  CString shown;
  field->GetWindowTextA(shown);
  EXPECT_EQ(Text(shown), "40");
  // The field's text goes through the same rules as Set: 300 is clamped to 127 and accepted, and
  // "none" is refused.
  field->SetWindowText("300");
  EXPECT_TRUE(value.UpdateFromControl(field.get()));
  EXPECT_EQ(value.GetValue(), 127);
  field->SetWindowText("none");
  EXPECT_FALSE(value.UpdateFromControl(field.get()));

  // The last argument limits the length of a text taken from the field to three characters, so
  // "Fine al segno" is cut to "Fin" and not refused.
  CMidiStringParam text("Coda", nullptr, 5, CString(), 3);
  auto textField = Editor<CEdit>(text);
  ASSERT_TRUE(textField);
  textField->SetWindowText("Fine al segno");
  EXPECT_TRUE(text.UpdateFromControl(textField.get()));
  EXPECT_EQ(Text(text.GetValue()), "Fin");
  EXPECT_TRUE(text.HasChanged());
}

TEST(MidiParam, WithoutAControlMakerNoCellHasAnEditor) {
  // A plain TEST without the fixture, so no PlainControls is installed and CreateControl has
  // nothing to ask. The null parent is never needed.
  CMidiNumericParam number(5, nullptr, 5, CString());
  EXPECT_EQ(number.CreateControl(CRect(0, 0, 10, 10), nullptr, 1), nullptr);
  CMidiPitchParam pitch(5, nullptr, 4, CString());
  EXPECT_EQ(pitch.CreateControl(CRect(0, 0, 10, 10), nullptr, 1), nullptr);
  // No bytes and a null pointer make a valid, empty parameter.
  CMidiHexDataParam data(0, nullptr, nullptr, 5, CString());
  EXPECT_EQ(data.CreateControl(CRect(0, 0, 10, 10), nullptr, 1), nullptr);
}

// Edits the event's column through the list's calling order: GetParam,
// Set of the text, UpdateInEvent.
bool Edit(ParamFixture& f, CMidiTrackEvent* event, int index, const char* text) {
  // The caller owns what GetParam returns. False from this helper can mean that the column has no
  // parameter, that the text was refused or that nothing was applied, so a test has to know which
  // case it provokes.
  std::unique_ptr<CMidiParam> param(event->GetParam(index));
  if (!param) return false;
  if (!param->Set(text)) return false;
  // Set changes only the parameter; the event is touched here, through the operator that records
  // the undo step.
  return param->UpdateInEvent(&f.op);
}

TEST(MidiParamEvents, EachEventOffersItsColumnsAsParameters) {
  ParamFixture f;
  struct Case {
    const char* name;
    CMidiTrackEvent* event;
    int index;
    bool offered;
  };
  auto* note = f.Insert(new CMidiNote(f.midi.GenID(), 60, 90, 0, 100));
  auto* control = f.Insert(new CMidiControlEvent(f.midi.GenID()));
  // Controller 64 is the sustain pedal, which has no second value, so its column 6 offers nothing,
  // whereas controller 1 in a later test has one.
  control->SetControllerNumber(64);
  auto* meter = f.Insert(new CMidiTimeSignature(f.midi.GenID()));
  auto* text = f.Insert(new CMidiMetaText(f.midi.GenID(), CMidiMetaText::kMarker));
  auto* sysex = f.Insert(new CMidiSysExEvent(f.midi.GenID()));
  // Stays outside every measure, so it has no time to edit and its column 2 gives null.
  CMidiPitchBend loose(f.midi.GenID());
  const Case cases[] = {
      {"note time", note, 2, true},          {"note channel", note, 1, true},
      {"note duration", note, 3, true},      {"note pitch", note, 4, true},
      {"note velocity", note, 5, true},      {"note name", note, 0, false},
      {"sustain value", control, 5, true},   {"sustain second value", control, 6, false},
      {"meter numerator", meter, 5, true},   {"meter 32nds", meter, 8, true},
      {"meter time", meter, 2, true},        {"marker text", text, 5, true},
      {"sysex data", sysex, 5, true},        {"sysex channel", sysex, 1, false},
      {"loose time", &loose, 2, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CMidiParam> param(c.event->GetParam(c.index));
    EXPECT_EQ(param != nullptr, c.offered) << c.name;
    if (param) {
      // The parameter has to carry its column and event, since UpdateInEvent is given only the
      // operator and must find its way back from them.
      EXPECT_EQ(param->GetIndex(), c.index) << c.name;
      EXPECT_EQ(param->GetEvent(), c.event) << c.name;
    }
  }
  // The class matters as well as the presence: it decides which texts a cell takes and which
  // editor it gets.
  std::unique_ptr<CMidiParam> time(note->GetParam(2));
  EXPECT_NE(dynamic_cast<CMidiTimeParam*>(time.get()), nullptr);
  std::unique_ptr<CMidiParam> pitch(note->GetParam(4));
  EXPECT_NE(dynamic_cast<CMidiPitchParam*>(pitch.get()), nullptr);
  std::unique_ptr<CMidiParam> data(sysex->GetParam(5));
  EXPECT_NE(dynamic_cast<CMidiHexDataParam*>(data.get()), nullptr);
}

TEST(MidiParamEvents, NoteEditsAreUndoableSteps) {
  // Both forms are plain, so the texts below are ticks and raw numbers.
  Settings plain(1, 1);
  ParamFixture f;
  auto* note = f.Insert(new CMidiNote(f.midi.GenID(), 60, 90, 0, 100));
  EXPECT_TRUE(Edit(f, note, 4, "64"));
  EXPECT_TRUE(Edit(f, note, 5, "70"));
  EXPECT_TRUE(Edit(f, note, 3, "200"));
  EXPECT_TRUE(Edit(f, note, 2, "30"));
  EXPECT_EQ(note->GetPitch(), 64);
  EXPECT_EQ(note->GetVelocity(MIDI_TIME_PLAYED), 70);
  EXPECT_EQ(note->GetTotalDuration(MIDI_TIME_PLAYED), 200);
  EXPECT_EQ(note->GetAbsTime(), 30);
  // An unchanged value applies nothing.
  EXPECT_FALSE(Edit(f, note, 4, "64"));
  // Four undos match the four applied edits. Had the unchanged edit recorded a step, it would use
  // up one of them, and the pitch, changed first, would still be 64 below.
  for (int step = 0; step < 4; ++step) ASSERT_TRUE(f.undo.Undo()) << step;
  EXPECT_EQ(note->GetPitch(), 60);
  EXPECT_EQ(note->GetVelocity(MIDI_TIME_PLAYED), 90);
  EXPECT_EQ(note->GetTotalDuration(MIDI_TIME_PLAYED), 100);
  EXPECT_EQ(note->GetAbsTime(), 0);

  // The end's time sets the note's length.
  CMidiDurationEndEvent* end = note->GetTiedEnd();
  ASSERT_NE(end, nullptr);
  CMidiTimeParam endTime(end, 2, CString());
  // Makes 250 a played time, the kind in which the length is read back below. The note starts at 0
  // again after the undos, so an end at 250 is a length of 250.
  endTime.SetTimeType(MIDI_TIME_PLAYED);
  endTime.SetValue(250);
  EXPECT_TRUE(end->SetParam(&f.op, &endTime));
  EXPECT_EQ(note->GetTotalDuration(MIDI_TIME_PLAYED), 250);
  // A parameter of another class is refused.
  CMidiStringParam words("x", note, 4, CString());
  EXPECT_FALSE(note->SetParam(&f.op, &words));
}

TEST(MidiParamEvents, ChannelEventValuesGoThroughTheirOperations) {
  Settings plain(1, 1);
  ParamFixture f;
  auto* modulation = f.Insert(new CMidiControlEvent(f.midi.GenID()));
  modulation->SetControllerNumber(1);
  // A 14-bit value is 128 times the first part plus the second. 8192 is 64 and 0; a second part of
  // 5 makes 8197, and a first part of 1 then makes 128 + 5 = 133.
  modulation->SetValue(8192);
  // The second value of a 14-bit controller keeps the first.
  EXPECT_TRUE(Edit(f, modulation, 6, "5"));
  EXPECT_EQ(modulation->GetValue(), 8197);
  EXPECT_TRUE(Edit(f, modulation, 5, "1"));
  EXPECT_EQ(modulation->GetValue(), 133);
  ASSERT_TRUE(f.undo.Undo());
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(modulation->GetValue(), 8192);

  auto* bend = f.Insert(new CMidiPitchBend(f.midi.GenID()));
  // The bend's lower limit is -8192, so -9000 is clamped and still applied.
  EXPECT_TRUE(Edit(f, bend, 5, "-9000"));
  EXPECT_EQ(bend->GetBend(), -8192);
  // The channel column counts modulo 16 on an event without score twin.
  CMidiNumericParam channel(17, bend, 1, CString());
  // Gives the bend a place to get its instrument from. Declared after f, the list is destroyed
  // before it, so the events have to be cleared by hand at the end.
  CInstrumentList list(&f.document);
  f.document.m_pInstruments = &list;
  EXPECT_TRUE(bend->SetParam(&f.op, &channel));
  ASSERT_NE(bend->GetInstrument(), nullptr);
  EXPECT_EQ(bend->GetInstrument()->GetChannel(), 1);
  f.midi.ClearMidi();  // the events go before the list that holds their instruments
}

TEST(MidiParamEvents, MetaAndSystemEventValues) {
  Settings plain(1, 1);
  ParamFixture f;
  auto* tempo = f.Insert(new CMidiTempo(f.midi.GenID()));
  // Tempo is stored as microseconds per quarter note, for which zero beats per minute has no
  // value. The refusal leaves 500000, or 120 beats, in place.
  CMidiNumericParam zero(0, tempo, 5, CString());
  EXPECT_FALSE(tempo->SetParam(&f.op, &zero));
  EXPECT_EQ(tempo->GetTempo(), 500000);
  // 60 beats per minute are 60,000,000 / 60 = 1,000,000 microseconds per quarter note.
  EXPECT_TRUE(Edit(f, tempo, 5, "60"));
  EXPECT_EQ(tempo->GetTempo(), 1000000);

  auto* meter = f.Insert(new CMidiTimeSignature(f.midi.GenID()));
  EXPECT_TRUE(Edit(f, meter, 7, "24"));
  EXPECT_EQ(meter->GetSignature().m_nClocks, 24);

  auto* sysex = f.Insert(new CMidiSysExEvent(f.midi.GenID()));
  sysex->SetData({0x7E, 0xF7});
  EXPECT_FALSE(Edit(f, sysex, 5, "7E F7"));  // equal bytes record nothing
  EXPECT_TRUE(Edit(f, sysex, 5, "7E 7F 09 F7"));
  EXPECT_EQ(sysex->GetData(), (std::vector<unsigned char>{0x7E, 0x7F, 0x09, 0xF7}));
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(sysex->GetData(), (std::vector<unsigned char>{0x7E, 0xF7}));

  auto* marker = f.Insert(new CMidiMetaText(f.midi.GenID(), CMidiMetaText::kMarker));
  marker->SetText("Coda");
  // Calls SetParam directly with an equal text, which must report that nothing was applied.
  CMidiStringParam same("Coda", marker, 5, CString());
  EXPECT_FALSE(marker->SetParam(&f.op, &same));
  EXPECT_TRUE(Edit(f, marker, 5, "Fine"));
  EXPECT_EQ(Text(marker->GetText()), "Fine");

  auto* key = f.Insert(new CMidiMetaKeySignature(f.midi.GenID()));
  // The key column also accepts a plain numeric parameter, with the same sign rule: -2 for two
  // flats.
  CMidiNumericParam flats(-2, key, 5, CString());
  EXPECT_TRUE(key->SetParam(&f.op, &flats));
  EXPECT_EQ(key->GetKey(), -2);
}

}  // namespace

namespace {

TEST(MidiParamEvents, AScoreNotesVoiceColumnMovesItsNoteheadToAnotherStem) {
  ScoreBench bench(1);
  CStemChunk* chord = bench.Chord(0, 0, QVF_QUARTER, {kC, kE});
  CNoteChunk* upper = static_cast<CNoteChunk*>(chord->GetLastNote());
  // Pairs the score notes with MIDI notes, so it has to come before the twin is looked up.
  bench.Link();
  CUndoManager undo;
  CScoreOperator op(&bench.document, &undo, &bench.document.m_Generator);
  auto* twin = dynamic_cast<CMidiNote*>(upper->GetCorrespondingMidiObject());
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->GetCorrespondingScoreNote(), upper);

  // The chord keeps its lower note; the upper one goes to a stem of its own
  // in the other voice of the same note position.
  CMidiNumericParam voice(5, twin, 1, CString());  // 5 counts as voice 1
  // For a note with a score twin, column 1 means the voice, and SetParam changes the score instead
  // of the channel.
  EXPECT_TRUE(twin->SetParam(&op, &voice));
  CVerticalEventChunk* position = chord->GetVerticalEvent();
  // Fatal on null, since the lines below follow the parent pointer.
  ASSERT_NE(upper->GetParent(), nullptr);
  EXPECT_NE(upper->GetParent(), chord);
  EXPECT_EQ(upper->GetParent()->GetVerticalEvent(), position);
  EXPECT_EQ(chord->GetNumNotes(), 1);
  ASSERT_TRUE(undo.Undo());
  // Undo brings the note back under the same chord object, so comparing pointers is enough.
  EXPECT_EQ(upper->GetParent(), chord);
  EXPECT_EQ(chord->GetNumNotes(), 2);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
