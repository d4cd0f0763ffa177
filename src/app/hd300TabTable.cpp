// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hd300TabTable.h"

namespace pm::ui {

namespace {

// clang-format off
constexpr EffectMappingRow kHd300Rows[] = {
    {"threePg3LbEffectsMapping300", "HD 300 Missing Effects Mapping:", true, nullptr, 0},
    {"threePg3LbDynamics", "Dynamics:", true, nullptr, 0},
    {"threePg3LbTubeComp", "Tube Comp:", false, "threePg3CbTubeComp", 9},
    {"threePg3LbBlueCompTreb", "Blue Comp Treb:", false, "threePg3CbBlueComp", 10},
    {"threePg3LbVettaJuice", "Vetta Juice:", false, "threePg3CbVettaJuice", 11},
    {"threePg3LbDistortion", "Distortion:", true, nullptr, 0},
    {"threePg3LbBuzzSaw", "Buzz Saw:", false, "threePg3CbBuzzSaw", 14},
    {"threePg3LbModulation", "Modulation:", true, nullptr, 0},
    {"threePg3LbTriChorus", "Tri Chorus:", false, "threePg3CbTriChorus", 37},
    {"threePg3LbJetFlanger", "Jet Flanger:", false, "threePg3CbJetFlanger", 38},
    {"threePg3LbACFlanger", "AC Flanger:", false, "threePg3CbACFlanger", 38},
    {"threePg3Lb80AFlanger", "80A Flanger:", false, "threePg3Cb80AFlanger", 38},
    {"threePg3LbRotaryDrum", "Rotary Drum & Horn:", false, "threePg3CbRotaryDrum", 27},
    {"threePg3LbFilter", "Filter:", true, nullptr, 0},
    {"threePg3LbVocoder", "Vocoder:", false, "threePg3CbVocoder", 46},
    {"threePg3LbSlowFilter", "Slow Filter:", false, "threePg3CbSlowFilter", 47},
    {"threePg3LbCometTrails", "Comet Trails:", false, "threePg3CbCometTrails", 48},
    {"threePg3LbOctiSynth", "Octisynth:", false, "threePg3CbOctiSynth", 48},
    {"threePg3LbAttackSynth", "Attack Synth:", false, "threePg3CbAttackSynth", 30},
    {"threePg3LbEqualizer", "Equalizer:", true, nullptr, 0},
    {"threePg3LbGraphicEQ", "Graphic EQ:", false, "threePg3CbGraphicEQ", 19},
    {"threePg3LbStudioEQ", "Studio EQ:", false, "threePg3CbStudioEQ", 20},
    {"threePg3LbMidFocusEQ", "Mid Focus EQ:", false, "threePg3CbMidFocusEQ", 20},
    {"threePg3LbDelay", "Delay:", true, nullptr, 0},
    {"threePg3LbMultiHeadDisplay", "Multi-Head-Delay:", false, "threePg3CbMultiHeadDelay", 55},
    {"threePg3LbReverb", "Reverb:", true, nullptr, 0},
    {"threePg3LbDucking", "Ducking:", false, "threePg3CbDucking", 77},
    {"threePg3Lb63Spring", "'63 Spring:", false, "threePg3Cb63Spring", 18},
    {"threePg3LbParticleVerb", "Particle Verb:", false, "threePg3CbParticleVerb", 18},
    {"threePg3LbWah", "Wah:", true, nullptr, 0},
    {"threePg3LbThroaty", "Throaty:", false, "threePg3CbThroaty", 85},
    {"threePg3LbChromeCustom", "Chrome Custom:", false, "threePg3CbChromeCustom", 83},
};

// Starting positions count from 0 in the HD 400 effect list, which differs from the HD 300 one, so
// they cannot be copied between the tables: Tri Chorus starts at 49 here and at 37 there. Several
// rows may share a start, as the three flangers do at 50. If the effect list changes order, these
// numbers must follow. The text without its colon also names the effect in the selections, so
// "Comet Trails:" is reported as "Comet Trails", and rewording a row changes that name. The title
// must stay first, since only row 0 spans both columns; the 0 of a heading is not used.
constexpr EffectMappingRow kHd400Rows[] = {
    {"threePg3LbEffectsMapping400", "HD 400 Missing Effects Mapping:", true, nullptr, 0},
    {"threePg4LbDynamics", "Dynamics:", true, nullptr, 0},
    {"threePg4LbTubeComp", "Tube Comp:", false, "threePg4CbTubeComp", 9},
    {"threePg4LbModulation", "Modulation:", true, nullptr, 0},
    {"threePg4LbTriChorus", "Tri Chorus:", false, "threePg4CbTriChorus", 49},
    {"threePg4LbJetFlanger", "Jet Flanger:", false, "threePg4CbJetFlanger", 50},
    {"threePg4LbACFlanger", "AC Flanger:", false, "threePg4CbACFlanger", 50},
    {"threePg4Lb80AFlanger", "80A Flanger:", false, "threePg4Cb80AFlanger", 50},
    {"threePg4LbFilter", "Filter:", true, nullptr, 0},
    {"threePg4LbVocoder", "Vocoder:", false, "threePg4CbVocoder", 58},
    {"threePg4LbCometTrails", "Comet Trails:", false, "threePg4CbCometTrails", 60},
};
// clang-format on

constexpr std::array<EffectMappingPage, 2> kPages{{
    {"threePage300", "gridLayout_12", "threeScrollArea300", "scrollAreaWidgetContents_2", "gridLayout_14",
     kHd300Rows, false},
    {"threePage400", "gridLayout_13", "threeScrollArea400", "scrollAreaWidgetContents_5", "gridLayout_15",
     kHd400Rows, true},
}};

} // namespace

// Returns a reference to static data, because the form keeps pointers to these pages and rows for
// as long as the window lives; pointers to the pages of a local copy would dangle. The order
// matters: the form adds the pages after an empty one, so entry 0 becomes stacked page 1, shown
// for HD 300, and entry 1 becomes page 2, shown for HD 400. The hd400 flag has to match the rows,
// as it picks both the list that fills the boxes and the list that receives the picks.
const std::array<EffectMappingPage, 2> &effectMappingPages()
{
    return kPages;
}

} // namespace pm::ui
