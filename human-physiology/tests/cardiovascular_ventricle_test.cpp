// Stroke volume and ejection fraction, Teichholz volumes, stroke work, QT
// correction and the QRS axis.
#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

// Each row gives the procedure key, a label, the inputs as value and unit text, and then the
// outputs in result order as name, twelve-digit value and rounder published figure (or
// kNotQuoted). Rows without a unit carry SI values: 0.00012 m³ is 120 mL, so SV = 120 − 50 = 70 mL
// and EF = 70/120 = 0.583333. The Teichholz volumes match 7/(2.4 + D)·D³ with D in cm: 5 cm gives
// 118.243 mL, and FS = (5 − 3.2)/5 = 0.36.
const SolvedCase kSolved[] = {
    {"hp_stroke_volume_ef", "example", {{"EDV", "0.00011999999999999999"}, {"ESV", "4.9999999999999996e-05"}}, {{"SV", 70.0, 70.0}, {"EF", 0.583333333333, 0.583333}, {"EF_percent", 58.3333333333, 58.3333}}},
    {"hp_stroke_volume_ef", "template2", {{"EDV", "150 mL"}, {"ESV", "90 mL"}}, {{"SV", 60.0, kNotQuoted}, {"EF", 0.4, kNotQuoted}, {"EF_percent", 40.0, kNotQuoted}}},
    {"hp_teichholz_volumes", "example", {{"LVIDd", "0.05"}, {"LVIDs", "0.032"}}, {{"EDV", 118.243243243, 118.243}, {"ESV", 40.96, 40.96}, {"EF", 0.653595428571, 0.653595}, {"FS", 0.36, 0.36}}},
    {"hp_teichholz_volumes", "template2", {{"LVIDd", "5.5 cm"}, {"LVIDs", "4.5 cm"}}, {{"EDV", 147.420886076, kNotQuoted}, {"ESV", 92.4456521739, kNotQuoted}, {"EF", 0.372913468134, kNotQuoted}, {"FS", 0.181818181818, kNotQuoted}}},
    {"hp_stroke_work", "example", {{"SV", "7e-05"}, {"MAP", "13332.238741500001"}, {"HR", "72"}}, {{"SW", 0.933256711905, 0.933257}, {"SW_gm", 95.1657, 95.1657}, {"power", 1.11990805429, 1.11991}}},
    {"hp_stroke_work", "template2", {{"SV", "80 mL"}, {"MAP", "90 mmHg"}, {"HR", "60"}}, {{"SW", 0.959921189388, kNotQuoted}, {"SW_gm", 97.88472, kNotQuoted}, {"power", 0.959921189388, kNotQuoted}}},
    {"hp_stroke_work", "without HR", {{"SV", "70 mL"}, {"MAP", "100 mmHg"}}, {{"SW", 0.933256711905, 0.933257}, {"SW_gm", 95.1657, 95.1657}}},
    {"hp_qt_correction", "example", {{"QT", "0.4"}, {"HR", "75"}}, {{"RR", 0.8, 0.8}, {"QTc_Bazett", 447.2135955, 447.214}, {"QTc_Fridericia", 430.886938006, 430.887}, {"QTc_Framingham", 430.8, 430.8}}},
    {"hp_qt_correction", "template2", {{"QT", "360 ms"}, {"HR", "100"}}, {{"RR", 0.6, kNotQuoted}, {"QTc_Bazett", 464.758001545, kNotQuoted}, {"QTc_Fridericia", 426.827196539, kNotQuoted}, {"QTc_Framingham", 421.6, kNotQuoted}}},
    {"hp_qrs_axis", "example", {{"lead_I", "0.5"}, {"aVF", "-0.5"}}, {{"axis", -45.0, -45.0}, {"amplitude", 0.707106781187, 0.707107}}},
    {"hp_qrs_axis", "template2", {{"lead_I", "-0.2"}, {"aVF", "0.8"}}, {{"axis", 104.036243468, 104.036}, {"amplitude", 0.824621125124, 0.824621}}},
};

// The message comes from the first check that fails. Equal volumes and equal diameters are both
// refused, so the smaller-than tests are strict. EDV 0 with ESV −1 names EDV, and QT 0 with HR 0
// names QT. −0 counts as zero for the axis.
const RefusedCase kRefused[] = {
    {"hp_stroke_volume_ef", {{"EDV", "100 mL"}, {"ESV", "120 mL"}}, "ESV must be smaller than EDV"},
    {"hp_stroke_volume_ef", {{"EDV", "100 mL"}, {"ESV", "100 mL"}}, "ESV must be smaller than EDV"},
    {"hp_stroke_volume_ef", {{"EDV", "0 mL"}, {"ESV", "-1 mL"}}, "EDV must be positive"},
    {"hp_stroke_volume_ef", {{"EDV", "100 mL"}, {"ESV", "-1 mL"}}, "ESV must be zero or positive"},
    {"hp_teichholz_volumes", {{"LVIDd", "3 cm"}, {"LVIDs", "5 cm"}}, "the end-systolic diameter must be smaller than the end-diastolic"},
    {"hp_teichholz_volumes", {{"LVIDd", "4 cm"}, {"LVIDs", "4 cm"}}, "the end-systolic diameter must be smaller than the end-diastolic"},
    {"hp_teichholz_volumes", {{"LVIDd", "5 cm"}, {"LVIDs", "0 cm"}}, "LVIDs must be positive"},
    {"hp_stroke_work", {{"SV", "70 mL"}, {"MAP", "0 mmHg"}, {"HR", "72"}}, "MAP must be positive"},
    {"hp_stroke_work", {{"SV", "70 mL"}, {"MAP", "100 mmHg"}, {"HR", "0"}}, "HR must be positive"},
    {"hp_qt_correction", {{"QT", "400 ms"}, {"HR", "0"}}, "HR must be positive"},
    {"hp_qt_correction", {{"QT", "0 ms"}, {"HR", "0"}}, "QT must be positive"},
    {"hp_qrs_axis", {{"lead_I", "0"}, {"aVF", "0"}}, "at least one net deflection must be nonzero"},
    {"hp_qrs_axis", {{"lead_I", "-0"}, {"aVF", "0"}}, "at least one net deflection must be nonzero"},
};

// kSolved and kRefused must keep these names, because nothing else in this file refers to them.
HP_SOLVED_AND_REFUSED_SUITES(Cardiovascular, Ventricle);

// ESV 0 is accepted, since only negatives are refused. EF = (120 − 0)/120 then comes out exactly
// 1, which is why == is used.
TEST(StrokeVolume, ZeroEndSystolicVolumeEjectsEverything) {
  auto r = call("hp_stroke_volume_ef", {arg("EDV", num(0.00012)), arg("ESV", num(0.0))});
  EXPECT_EQ(item(r, "EF"), 1.0);
  EXPECT_EQ(item(r, "EF_percent"), 100.0);
}

// SW = SV·MAP: 7e-05 m³ at 13332.24 Pa (100 mmHg) is 0.933257 J. Power = SW·HR/60 = 0.933257·1.2 =
// 1.11991 W. Without HR the power key is absent rather than NaN, and SW does not change.
TEST(StrokeWork, PowerNeedsTheHeartRate) {
  auto without = call("hp_stroke_work", {arg("SV", num(7e-05)), arg("MAP", num(13332.238741500001))});
  EXPECT_EQ(keys(without), (std::vector<std::string>{"SW", "SW_gm"}));
  auto with = call("hp_stroke_work", {arg("SV", num(7e-05)), arg("MAP", num(13332.238741500001)), arg("HR", num(72.0))});
  EXPECT_EQ(keys(with), (std::vector<std::string>{"SW", "SW_gm", "power"}));
  EXPECT_EQ(item(with, "SW"), item(without, "SW"));
  // A negative HR given directly gets the same message as HR 0 given through the engine.
  EXPECT_EQ(value_error_of(call("hp_stroke_work", {arg("SV", num(7e-05)), arg("MAP", num(13332.2)), arg("HR", num(-1.0))})),
            "HR must be positive");
}

// RR = 60/HR, so at 60 beats RR is 1 s. Bazett divides by √RR, Fridericia by ∛RR, and Framingham
// adds 154·(1 − RR), so each leaves QT unchanged. QT goes in as seconds and comes out in ms.
TEST(QtCorrection, AtSixtyBeatsEveryCorrectionReturnsTheMeasuredInterval) {
  auto r = call("hp_qt_correction", {arg("QT", num(0.4)), arg("HR", num(60.0))});
  EXPECT_EQ(item(r, "RR"), 1.0);
  for (const char* k : {"QTc_Bazett", "QTc_Fridericia", "QTc_Framingham"}) EXPECT_EQ(item(r, k), 400.0) << k;
}

TEST(QrsAxis, QuadrantsFollowAtan2) {
  struct Row {
    double lead_I, aVF, axis;
  };
  // The axis is atan2(aVF, lead_I) in degrees, within (−180, 180]. A negative lead_I with zero aVF
  // gives +180, not −180.
  const Row rows[] = {{0.0, 1.0, 90.0}, {-1.0, 0.0, 180.0}, {0.0, -1.0, -90.0}, {1.0, 0.0, 0.0}, {-1.0, -1.0, -135.0}};
  for (const Row& row : rows) {
    auto r = call("hp_qrs_axis", {arg("lead_I", num(row.lead_I)), arg("aVF", num(row.aVF))});
    EXPECT_EQ(item(r, "axis"), row.axis) << row.lead_I << ", " << row.aVF;
  }
  // The amplitude is the length of (lead_I, aVF): √(3² + 4²) = 5 exactly.
  EXPECT_EQ(item(call("hp_qrs_axis", {arg("lead_I", num(3.0)), arg("aVF", num(4.0))}), "amplitude"), 5.0);
}

TEST(QrsAxis, NonNumbersAreRefusedByName) {
  // A Bool is refused as a non-number. The Int 0 below passes the type check and reaches the
  // deflection test, where −0.0 and 0 together count as no deflection.
  EXPECT_EQ(value_error_of(call("hp_qrs_axis", {arg("lead_I", qo::py_bool(true)), arg("aVF", num(1.0))})), "lead_I must be a finite number");
  EXPECT_EQ(value_error_of(call("hp_qrs_axis", {arg("lead_I", num(1.0)), arg("aVF", num(INFINITY))})), "aVF must be a finite number");
  EXPECT_EQ(value_error_of(call("hp_qrs_axis", {arg("lead_I", num(-0.0)), arg("aVF", qo::py_int(0))})),
            "at least one net deflection must be nonzero");
}

// FS = (5 − 2.5)/5 = 0.5 from the diameters alone. The cubic volumes give EDV 118.243 and ESV
// 22.32 mL, so EF ≈ 0.81: above FS and below 1.
TEST(Teichholz, EjectionFractionIsAFractionAndShorteningFollowsTheDiameters) {
  auto r = call("hp_teichholz_volumes", {arg("LVIDd", num(0.05)), arg("LVIDs", num(0.025))});
  EXPECT_EQ(item(r, "FS"), 0.5);
  EXPECT_GT(item(r, "EF"), 0.5);
  EXPECT_LT(item(r, "EF"), 1.0);
  EXPECT_EQ(keys(r), (std::vector<std::string>{"EDV", "ESV", "EF", "FS"}));
}

}  // namespace
