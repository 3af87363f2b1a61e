// The exported entry, the AEffect a new instance describes itself with, its identity answers and
// the answers to every request it does not take up.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "test_host.h"
#include "test_support/case_name.h"

namespace tw3::vsttest {
namespace {

using test::CaseNames;

// Loads the plug-in library and checks its entry function, the AEffect a new instance fills in,
// and the dispatcher's answers. The first tests call the entry directly, since they expect no
// instance or only compare addresses; the later ones create an Effect and send it opcodes. Tables
// hold the expected texts and yes-or-no answers, and two sweeps send a wide range of opcodes to
// one instance each. After a sweep the instance still has to render finite samples.
TEST(Entry, LoadsAndExportsOneFunctionUnderBothNames) {
    // Asserted first, with the load error in the message, because the lookups below need an open
    // library.
    ASSERT_TRUE(pluginLibrary().isOpen()) << pluginPath() << ": " << pluginLibrary().loadError();
    const VstPluginMainProc main = pluginLibrary().entry("main");
    ASSERT_NE(pluginEntry(), nullptr);
    EXPECT_EQ(main, pluginEntry());
}

TEST(Entry, AHostAnsweringVersionZeroGetsNoInstance) {
    ASSERT_NE(pluginEntry(), nullptr);
    // The list is compared as a whole below, so requests recorded earlier have to go first.
    hostRequests().clear();
    EXPECT_EQ(pluginEntry()(&vsthost::recordingHostWithoutVersion), nullptr);
    // The version question is the only one asked: no object was made that could ask more.
    EXPECT_EQ(hostRequests(), std::vector<VstInt32>{audioMasterVersion});
}

TEST(Entry, NoHostCallbackGetsNoInstance) {
    ASSERT_NE(pluginEntry(), nullptr);
    EXPECT_EQ(pluginEntry()(nullptr), nullptr);
}

TEST(Entry, NewInstanceDescribesAnEffectWithoutEditor) {
    Effect effect;
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_EQ(effect->magic, 0x56737450);
    // No programs are announced, although the instance does answer the program name opcodes.
    EXPECT_EQ(effect->numPrograms, 0);
    EXPECT_EQ(effect->numParams, 5);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->uniqueID, 0x74776833);
    // The flags are compared as a whole, so an added flag fails here as well as a lost one.
    EXPECT_EQ(effect->flags,
              effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanDoubleReplacing);
    EXPECT_EQ(effect->flags & effFlagsHasEditor, 0);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_EQ(effect->ioRatio, 1.0f);
    EXPECT_NE(effect->dispatcher, nullptr);
    EXPECT_NE(effect->process, nullptr);
    EXPECT_NE(effect->setParameter, nullptr);
    EXPECT_NE(effect->getParameter, nullptr);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_NE(effect->processDoubleReplacing, nullptr);
    EXPECT_EQ(effect->resvd1, 0);
    EXPECT_EQ(effect->resvd2, 0);
    for (char c : effect->future) EXPECT_EQ(c, 0);
}

TEST(Entry, InstancesAreIndependent) {
    Effect first;
    {
        // The inner block closes the second instance before the first is used again.
        Effect second;
        second.setParameter(0, 0.9f);
        EXPECT_EQ(first.getParameter(0), 0.2f);
        EXPECT_EQ(second.getParameter(0), 0.9f);
    }
    // Closing one instance leaves the other working.
    first.setParameter(1, 0.7f);
    EXPECT_EQ(first.getParameter(1), 0.7f);
    tw3::ClockSettings expected = initialSettings();
    // 0.7f lies in the range of count index 23: 0.7 * 32.99 = 23.09, cut to 23.
    expected.countIndex = 23;
    EXPECT_EQ(first.renderDouble(100000), referenceClick(expected, 44100.0, 100000));
}

// One text opcode, the most characters it may write and the text expected. The name serves only as
// the test's name.
struct IdentityCase {
    const char* name;
    VstInt32 opcode;
    std::size_t limit;
    const char* text;
};

// GoogleTest finds this overload by argument type and prints the case name; without it, it would
// dump the struct's bytes.
void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

class Identity : public testing::TestWithParam<IdentityCase> {};

TEST_P(Identity, AnswersTrueAndWritesItsTextWithinTheLimit) {
    Effect effect;
    HostText text;
    EXPECT_EQ(effect.dispatch(GetParam().opcode, 0, 0, text.data()), 1);
    EXPECT_TRUE(text.writtenLimited(GetParam().text, GetParam().limit)) << text.text();
}

// The host buffers of these three are larger than this one, so the test looks at the first 65.
INSTANTIATE_TEST_SUITE_P(
    Texts, Identity,
    testing::Values(IdentityCase{"EffectName", effGetEffectName, 32, "Tockwhirl3"},
                    IdentityCase{"VendorString", effGetVendorString, 64, "larkwisper"},
                    IdentityCase{"ProductString", effGetProductString, 64,
                                 "larkwisper Tockwhirl3"}),
    CaseNames());

TEST(Entry, VendorVersionAndCategory) {
    Effect effect;
    EXPECT_EQ(effect.dispatch(effGetVendorVersion), 1000);
    EXPECT_EQ(effect.dispatch(effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(effect.dispatch(effGetVstVersion), 2400);
}

// The name is separate from the text because texts such as "" or one with a trailing space cannot
// serve as test names.
struct CanDoCase {
    const char* name;
    const char* text;
    VstIntPtr answer;
};

void PrintTo(const CanDoCase& c, std::ostream* os) { *os << c.name; }

class CanDo : public testing::TestWithParam<CanDoCase> {};

TEST_P(CanDo, AnswersOneOrMinusOneNeverZero) {
    Effect effect;
    // The dispatcher takes a pointer to non-const data, so the text is copied into a string of its
    // own.
    std::string text = GetParam().text;
    EXPECT_EQ(effect.dispatch(effCanDo, 0, 0, text.data()), GetParam().answer) << text;
}

// The match is exact. "PlugAsSend" differs in case, "plugAsSen" is a prefix and "plugAsSend " is
// one character too long, and all three get -1. By VST 2 convention 0 would mean "don't know", so
// a clear no has to be -1.
INSTANTIATE_TEST_SUITE_P(
    Texts, CanDo,
    testing::Values(CanDoCase{"plugAsChannelInsert", "plugAsChannelInsert", 1},
                    CanDoCase{"plugAsSend", "plugAsSend", 1}, CanDoCase{"x2in2out", "x2in2out", 1},
                    CanDoCase{"PlugAsSendCapitalised", "PlugAsSend", -1},
                    CanDoCase{"EmptyText", "", -1},
                    CanDoCase{"receiveVstMidiEvent", "receiveVstMidiEvent", -1},
                    CanDoCase{"plugAsSendWithTrailingSpace", "plugAsSend ", -1},
                    CanDoCase{"plugAsSenCutShort", "plugAsSen", -1},
                    CanDoCase{"X2in2outCapitalised", "X2in2out", -1},
                    CanDoCase{"receiveVstTimeInfo", "receiveVstTimeInfo", -1},
                    CanDoCase{"bypass", "bypass", -1}),
    CaseNames());

TEST(Entry, CanDoWithoutTextIsNo) {
    Effect effect;
    EXPECT_EQ(effect.dispatch(effCanDo), -1);
}

TEST(Entry, ResumingAsksTheHostForNoMidi) {
    Effect effect;
    // Cleared after construction, so that only requests made while suspending and resuming count.
    hostRequests().clear();
    // Value 0 suspends the effect and value 1 resumes it.
    effect.dispatch(effMainsChanged, 0, 0);
    effect.dispatch(effMainsChanged, 0, 1);
    for (VstInt32 opcode : hostRequests()) EXPECT_NE(opcode, audioMasterWantMidi);
}

// Every opcode up to well past the last known one, and a few that no host should send. The
// answers a 2.4 effect gives when it takes nothing up are 0, except these.
const std::map<VstInt32, VstIntPtr> kNonZeroAnswersWithoutBuffer = {
    {effIdentify, 0x4E764566},   {effGetPlugCategory, 1},
    {effGetVendorVersion, 1000}, {effCanDo, -1},
    {effGetVstVersion, 2400},    {effGetCurrentMidiProgram, -1},
    {effCanBeAutomated, 1},  // parameter 0
};

// effClose is left out because it ends the instance that the rest of the sweep still needs. The
// negative and extreme values would expose a dispatcher that uses the opcode as an index without a
// range check.
std::vector<VstInt32> sweptOpcodes() {
    std::vector<VstInt32> opcodes;
    for (VstInt32 opcode = 0; opcode < 300; ++opcode) {
        if (opcode != effClose) opcodes.push_back(opcode);
    }
    opcodes.insert(opcodes.end(), {-1, -1000, INT_MIN, INT_MAX});
    return opcodes;
}

TEST(Entry, EveryOpcodeWithoutABufferGetsAnAnswerAndNoCrash) {
    // One instance takes the whole sweep in order, so whatever an opcode changes is still in force
    // for those after it.
    Effect effect;
    for (VstInt32 opcode : sweptOpcodes()) {
        const auto known = kNonZeroAnswersWithoutBuffer.find(opcode);
        // An opcode missing from the table must answer 0.
        const VstIntPtr expected = known != kNonZeroAnswersWithoutBuffer.end() ? known->second : 0;
        EXPECT_EQ(effect.dispatch(opcode, 0, 0, nullptr), expected) << "opcode " << opcode;
    }
    // Still a working instance (the sweep set the sample rate to 0, which the engine cannot use:
    // the output has to stay finite all the same).
    for (double sample : effect.renderDouble(4096)) ASSERT_TRUE(std::isfinite(sample));
}

TEST(Entry, EveryOpcodeWithAZeroedBufferGetsAnAnswerAndNoCrash) {
    // These four opcodes need somewhere to write, so only with a buffer do they answer something
    // other than 0. effGetChunk returns the chunk's length, the others 1.
    std::map<VstInt32, VstIntPtr> expectedAnswers = kNonZeroAnswersWithoutBuffer;
    expectedAnswers[effGetChunk] = 20;
    expectedAnswers[effGetEffectName] = 1;
    expectedAnswers[effGetVendorString] = 1;
    expectedAnswers[effGetProductString] = 1;

    Effect effect;
    for (VstInt32 opcode : sweptOpcodes()) {
        // Made anew for each opcode, so none sees what an earlier one wrote. effGetChunk stores a
        // pointer here, hence the alignment. To effCanDo the zeroes read as an empty text, which
        // still gets -1.
        alignas(8) std::array<char, 4096> buffer{};
        const auto known = expectedAnswers.find(opcode);
        const VstIntPtr expected = known != expectedAnswers.end() ? known->second : 0;
        EXPECT_EQ(effect.dispatch(opcode, 0, 0, buffer.data()), expected) << "opcode " << opcode;
    }
    for (double sample : effect.renderDouble(4096)) ASSERT_TRUE(std::isfinite(sample));
}

TEST(Entry, ProgramChangesReachNothing) {
    Effect effect;
    HostText before, after;
    effect.dispatch(effGetProgramName, 0, 0, before.data());
    // With no programs, both 3 and -1 are out of range; neither may alter the current program, the
    // name or the sound.
    effect.dispatch(effSetProgram, 0, 3);
    effect.dispatch(effSetProgram, 0, -1);
    EXPECT_EQ(effect.dispatch(effGetProgram), 0);
    effect.dispatch(effGetProgramName, 0, 0, after.data());
    EXPECT_EQ(after.text(), before.text());
    // Exact equality with the initial settings shows that the parameters were not touched either.
    EXPECT_EQ(effect.renderDouble(2048), referenceClick(initialSettings(), 44100.0, 2048));
}

}  // namespace
}  // namespace tw3::vsttest
