// Basal metabolic rate: Harris-Benedict (original and revised), Katch-McArdle,
// Mifflin-St Jeor.
#include <limits>

#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

// Unit-less heights are metres, so 1.75 m is the questions' 175 cm. Original Harris-Benedict for a
// man: 66.473 + 13.7516·70 + 5.0033·175 − 6.755·30 = 1702.0125 kcal, and BMR_kJ = BMR·4.184 =
// 7121.22. At age 18 this becomes 1702.0125 + 6.755·12 = 1783.0725. Katch-McArdle is 370 +
// 21.6·LBM with LBM = weight·(1 − body_fat), for example 70·0.8 = 56 giving 1579.6. Mifflin-St
// Jeor: 10·70 + 6.25·175 − 5·30 + 5 = 1648.75.
const SolvedCase kSolved[] = {
    {"hp_bmr_harris_benedict", "example", {{"weight", "70"}, {"height", "1.75"}, {"age", "30"}, {"sex", "male"}, {"version", "original"}}, {{"BMR", 1702.0125, 1702.01}, {"BMR_kJ", 7121.2203, 7121.22}}},
    {"hp_bmr_harris_benedict", "question 1", {{"weight", "70 kg"}, {"height", "175 cm"}, {"age", "30"}, {"sex", "male"}, {"version", "original"}}, {{"BMR", 1702.0125, 1702.01}, {"BMR_kJ", 7121.2203, 7121.22}}},
    {"hp_bmr_harris_benedict", "question 2", {{"weight", "70 kg"}, {"height", "175 cm"}, {"age", "30"}, {"sex", "male"}, {"version", "revised"}}, {{"BMR", 1695.667, 1695.67}, {"BMR_kJ", 7094.670728, 7094.67}}},
    {"hp_bmr_harris_benedict", "question 3", {{"weight", "60 kg"}, {"height", "165 cm"}, {"age", "40"}, {"sex", "female"}, {"version", "original"}}, {{"BMR", 1347.0595, 1347.06}, {"BMR_kJ", 5636.096948, 5636.1}}},
    {"hp_bmr_harris_benedict", "question 4", {{"weight", "60 kg"}, {"height", "165 cm"}, {"age", "40"}, {"sex", "female"}, {"version", "revised"}}, {{"BMR", 1340.383, 1340.38}, {"BMR_kJ", 5608.162472, 5608.16}}},
    {"hp_bmr_harris_benedict", "age 18", {{"weight", "70 kg"}, {"height", "175 cm"}, {"age", "18"}, {"sex", "male"}, {"version", "original"}}, {{"BMR", 1783.0725, kNotQuoted}, {"BMR_kJ", 7460.37534, kNotQuoted}}},
    {"hp_bmr_katch_mcardle", "example", {{"weight", "70"}, {"body_fat", "0.2"}}, {{"LBM", 56.0, 56.0}, {"BMR", 1579.6, 1579.6}}},
    {"hp_bmr_katch_mcardle", "question 1", {{"weight", "70 kg"}, {"body_fat", "0.2"}}, {{"LBM", 56.0, 56.0}, {"BMR", 1579.6, 1579.6}}},
    {"hp_bmr_katch_mcardle", "question 2", {{"weight", "80 kg"}, {"body_fat", "0.25"}}, {{"LBM", 60.0, 60.0}, {"BMR", 1666.0, 1666.0}}},
    {"hp_bmr_katch_mcardle", "no body fat", {{"weight", "70 kg"}, {"body_fat", "0"}}, {{"LBM", 70.0, 70.0}, {"BMR", 1882.0, 1882.0}}},
    {"hp_bmr_mifflin_st_jeor", "example", {{"weight", "70"}, {"height", "1.75"}, {"age", "30"}, {"sex", "male"}}, {{"REE", 1648.75, 1648.75}, {"REE_kJ", 6898.37, 6898.37}}},
    {"hp_bmr_mifflin_st_jeor", "question 1", {{"weight", "70 kg"}, {"height", "175 cm"}, {"age", "30"}, {"sex", "male"}}, {{"REE", 1648.75, 1648.75}, {"REE_kJ", 6898.37, 6898.37}}},
    {"hp_bmr_mifflin_st_jeor", "question 2", {{"weight", "60 kg"}, {"height", "165 cm"}, {"age", "40"}, {"sex", "female"}}, {{"REE", 1270.25, 1270.25}, {"REE_kJ", 5314.726, 5314.73}}},
    {"hp_bmr_mifflin_st_jeor", "age 18", {{"weight", "60 kg"}, {"height", "165 cm"}, {"age", "18"}, {"sex", "female"}}, {{"REE", 1380.25, kNotQuoted}, {"REE_kJ", 5774.966, kNotQuoted}}},
};

// Age 17.99 is refused while 18 is solved, so adulthood starts at exactly 18. body_fat must lie in
// [0, 1): 1 is refused, and so is 20, written as a percentage. Weight and height are checked
// before the adult age, and weight before body_fat.
const RefusedCase kRefused[] = {
    {"hp_bmr_harris_benedict", {{"weight", "70 kg"}, {"height", "175 cm"}, {"age", "10"}, {"sex", "male"}, {"version", "original"}},
     "the equations are for adults"},
    {"hp_bmr_harris_benedict",
     {{"weight", "70 kg"}, {"height", "175 cm"}, {"age", "17.99"}, {"sex", "female"}, {"version", "revised"}},
     "the equations are for adults"},
    {"hp_bmr_harris_benedict", {{"weight", "0 kg"}, {"height", "175 cm"}, {"age", "30"}, {"sex", "male"}, {"version", "original"}},
     "weight must be positive"},
    {"hp_bmr_harris_benedict", {{"weight", "70 kg"}, {"height", "0 cm"}, {"age", "10"}, {"sex", "male"}, {"version", "original"}},
     "height must be positive"},
    {"hp_bmr_katch_mcardle", {{"weight", "70 kg"}, {"body_fat", "1"}}, "body_fat must be a fraction between 0 and 1"},
    {"hp_bmr_katch_mcardle", {{"weight", "70 kg"}, {"body_fat", "20"}}, "body_fat must be a fraction between 0 and 1"},
    {"hp_bmr_katch_mcardle", {{"weight", "70 kg"}, {"body_fat", "-0.01"}}, "body_fat must be a fraction between 0 and 1"},
    {"hp_bmr_katch_mcardle", {{"weight", "0 kg"}, {"body_fat", "1"}}, "weight must be positive"},
    {"hp_bmr_mifflin_st_jeor", {{"weight", "0 kg"}, {"height", "175 cm"}, {"age", "30"}, {"sex", "male"}}, "weight must be positive"},
    {"hp_bmr_mifflin_st_jeor", {{"weight", "70 kg"}, {"height", "175 cm"}, {"age", "17"}, {"sex", "male"}},
     "the equation is for adults"},
    {"hp_bmr_mifflin_st_jeor", {{"weight", "70 kg"}, {"height", "-175 cm"}, {"age", "17"}, {"sex", "male"}},
     "height must be positive"},
};

// kSolved and kRefused must keep these names, because nothing else in this file refers to them.
HP_SOLVED_AND_REFUSED_SUITES(MetabolicRate, MetabolicRate);

// Taken together, the rows below fix the adapter's order of checks: a non-finite age is reported
// before an unknown sex, an unknown sex before a bad version, and a bad version before an age
// under 18.
TEST(MetabolicRateDirect, FirstFailingCheckDecidesTheMessage) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Weight and height stay fixed and valid, so only the three varied arguments can fail.
  auto harris = [](qo::PyValue age, qo::PyValue sex, qo::PyValue version) {
    return value_error_of(call("hp_bmr_harris_benedict", {arg("weight", num(70.0)), arg("height", num(1.75)),
                                                          arg("age", std::move(age)), arg("sex", std::move(sex)),
                                                          arg("version", std::move(version))}));
  };
  // The version must be the text original or revised. The year shown in the message is not
  // accepted in its place.
  EXPECT_EQ(harris(num(30.0), text("male"), text("1919")), "version must be original (1919) or revised (1984)");
  // The version is tested before the age.
  EXPECT_EQ(harris(num(10.0), text("male"), text("Original")), "version must be original (1919) or revised (1984)");
  // Both sex and version are wrong here, and the sex is the one named.
  EXPECT_EQ(harris(num(30.0), text("man"), text("1919")), "sex must be female or male");
  // A NaN age is reported ahead of the wrong sex.
  EXPECT_EQ(harris(num(nan), text("man"), text("1919")), "age must be a finite number");
  // A Float version gets the same message as a wrong text, not a type error.
  EXPECT_EQ(harris(num(30.0), text("male"), num(1.0)), "version must be original (1919) or revised (1984)");

  // With age 10 and sex "x", the sex is named, so Mifflin-St Jeor also checks the sex before the
  // adult age.
  EXPECT_EQ(value_error_of(call("hp_bmr_mifflin_st_jeor", {arg("weight", num(70.0)), arg("height", num(1.75)),
                                                          arg("age", num(10.0)), arg("sex", text("x"))})),
            "sex must be female or male");
  // NaN is reported as not finite rather than as outside [0, 1).
  EXPECT_EQ(value_error_of(call("hp_bmr_katch_mcardle", {arg("weight", num(70.0)), arg("body_fat", num(nan))})),
            "body_fat must be a finite number");
}

// An Int age (as a caller other than the engine may hand it) computes exactly
// as the same Float.
TEST(MetabolicRateDirect, IntegerAgeIsTheSameAsItsFloat) {
  // Weight, height and sex are the same in both calls, so only the type of age differs.
  auto run = [](qo::PyValue age) {
    return call("hp_bmr_mifflin_st_jeor",
                {arg("weight", num(70.0)), arg("height", num(1.75)), arg("age", std::move(age)), arg("sex", text("male"))});
  };
  // 10·70 + 6.25·175 − 5·30 + 5 = 1648.75, which a double holds exactly, so both runs are compared
  // with ==.
  EXPECT_EQ(item(run(integer(30)), "REE"), 1648.75);
  EXPECT_EQ(item(run(num(30.0)), "REE"), 1648.75);
}

}  // namespace
