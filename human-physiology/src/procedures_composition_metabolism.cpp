// Body-composition and metabolic procedures: body size and fat, energy expenditure and metabolic rate.
#include "hp/procedures.h"
#include "procedures_shared.h"
#include "qo/runtime/pybuiltins.h"

namespace hp {

using rt::f;
using rt::i;

// ---- Body composition --------------------------------------------------------------------

PyResult hp_bmi(PyValue kwargs) {
  // Only weight and height pass through the unit table. The division by 100 below treats height as
  // centimetres, so BMI comes out in kg per square metre.
  PY_TRY(PyValue d, apply_unit_table({{"weight", kSi}, {"height", kCenti}}, kwargs));
  PY_TRY(PyValue weight, rt::getitem(d, "weight"));
  PY_TRY(PyValue height, rt::getitem(d, "height"));
  PY_TRY(weight, check_positive(weight, "weight"));
  PY_TRY(height, check_positive(height, "height"));
  // Worked example: weight 70 and height 175 give 1.75 metres, a square of 3.0625 and a BMI of
  // about 22.86.
  PY_TRY(PyValue metres, rt::div(height, f(100.0)));
  PY_TRY(PyValue square, rt::pow(metres, i(2)));
  PY_TRY(PyValue BMI, rt::div(weight, square));
  return round_result(result_dict({{"BMI", BMI}}));
}

// Returns four surface-area estimates from the same checked weight and height, so they can be
// compared side by side. DuBois, Haycock and Gehan-George use the power-law helper, while
// Mosteller is a square root.
PyResult hp_body_surface_area(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"weight", kSi}, {"height", kCenti}}, kwargs));
  PY_TRY(PyValue weight, rt::getitem(d, "weight"));
  PY_TRY(PyValue height, rt::getitem(d, "height"));
  PY_TRY(PyValue W, check_positive(weight, "weight"));
  PY_TRY(PyValue H, check_positive(height, "height"));

  // coefficient * W^p * H^q: the weight power, its product, the height power, the product.
  auto power_law = [&](double coefficient, double p, double q) -> PyResult {
    PY_TRY(PyValue wp, rt::pow(W, f(p)));
    PY_TRY(PyValue cw, rt::mul(f(coefficient), wp));
    PY_TRY(PyValue hq, rt::pow(H, f(q)));
    return rt::mul(cw, hq);
  };
  // Every power-law estimate uses W in kg and H in cm. For 70 kg and 175 cm, 70^0.425 ≈ 6.08 and
  // 175^0.725 ≈ 42.3, so DuBois gives about 1.85 square metres.
  PY_TRY(PyValue BSA_DuBois, power_law(0.007184, 0.425, 0.725));
  PY_TRY(PyValue hw, rt::mul(H, W));
  PY_TRY(PyValue hw_ratio, rt::div(hw, f(3600.0)));
  // Mosteller is sqrt(H·W/3600). For 70 kg and 175 cm this is sqrt(12250/3600) = sqrt(3.40), about
  // 1.84.
  PY_TRY(PyValue BSA_Mosteller, rt::math_call("sqrt", hw_ratio));
  PY_TRY(PyValue BSA_Haycock, power_law(0.024265, 0.5378, 0.3964));
  PY_TRY(PyValue BSA_GehanGeorge, power_law(0.0235, 0.51456, 0.42246));
  return round_result(result_dict({{"BSA_DuBois", BSA_DuBois},
                                   {"BSA_Mosteller", BSA_Mosteller},
                                   {"BSA_Haycock", BSA_Haycock},
                                   {"BSA_GehanGeorge", BSA_GehanGeorge}}));
}

// Receives values already converted by the wrapper's unit table. check_sex decides which of the
// two coefficient sets applies.
PyResult hp_lean_body_mass_boer_core(PyValue weight, PyValue height, PyValue sex) {
  PY_TRY(weight, check_positive(weight, "weight"));
  PY_TRY(height, check_positive(height, "height"));
  PY_TRY(bool female, check_sex(sex));

  // LBM = a·weight + b·height − c. For a male of 70 kg and 175 cm this is 28.49 + 46.725 − 19.2 =
  // 56.0, leaving a fat mass of 14.0.
  const double a = female ? 0.252 : 0.407;
  const double b = female ? 0.473 : 0.267;
  const double c = female ? 48.3 : 19.2;
  PY_TRY(PyValue aw, rt::mul(f(a), weight));
  PY_TRY(PyValue bh, rt::mul(f(b), height));
  PY_TRY(PyValue sum, rt::add(aw, bh));
  PY_TRY(PyValue LBM, rt::sub(sum, f(c)));
  // The linear formula can leave the range for extreme inputs. LBM must lie strictly between 0 and
  // weight so that fat_mass stays positive; otherwise the call fails with this message.
  PY_CHECK(require(strictly_between(i(0), LBM, weight), "the formula gives no valid lean mass for these values"));

  PY_TRY(PyValue fat_mass, rt::sub(weight, LBM));
  return round_result(result_dict({{"LBM", LBM}, {"fat_mass", fat_mass}}));
}

PyResult hp_lean_body_mass_boer(PyValue kwargs) {
  return call_core<hp_lean_body_mass_boer_core>({{"weight", kSi}, {"height", kCenti}}, kwargs,
                                                {"weight", "height", "sex"});
}

// Percent fat of a body of this density (g/mL) by Siri's two-compartment equation.
static PyResult siri_fat(const PyValue& density) {
  // The result is a percentage. A density of 1.05 gives 495/1.05 − 450 ≈ 21.43.
  PY_TRY(PyValue q, rt::div(f(495.0), density));
  return rt::sub(q, f(450.0));
}

PyResult hp_body_fat_from_density(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"density", kGPerMl}}, kwargs));
  PY_TRY(PyValue density, rt::getitem(d, "density"));
  PY_TRY(density, check_finite(density, "density"));
  // The density bound is applied before either equation, so both fat figures are computed only for
  // densities between 0.9 and 1.2 exclusive.
  PY_CHECK(require(strictly_between(f(0.9), density, f(1.2)), "body density must be between 0.9 and 1.2 g/mL"));

  PY_TRY(PyValue fat_Siri, siri_fat(density));
  // Brozek's equation for the same density of 1.05 gives 457/1.05 − 414.2 ≈ 21.04, a little below
  // Siri.
  PY_TRY(PyValue brozek_q, rt::div(f(457.0), density));
  PY_TRY(PyValue fat_Brozek, rt::sub(brozek_q, f(414.2)));
  return round_result(result_dict({{"fat_Siri", fat_Siri}, {"fat_Brozek", fat_Brozek}}));
}

// Validates each input, checks that the values are mutually plausible, then derives body volume,
// body density and Siri fat in that order, rejecting a result at each stage where it leaves range.
PyResult hp_hydrostatic_weighing_core(PyValue mass_air, PyValue mass_water, PyValue water_density, PyValue RV,
                                      PyValue GI) {
  PY_TRY(mass_air, check_positive(mass_air, "mass_air"));
  PY_TRY(mass_water, check_finite(mass_water, "mass_water"));
  PY_TRY(water_density, check_positive(water_density, "water_density"));
  PY_TRY(RV, check_nonnegative(RV, "RV"));
  PY_TRY(GI, check_nonnegative(GI, "GI"));

  // mass_water < mass_air and 0.95 < water_density <= 1.0
  PY_TRY(bool plausible, rt::lt(mass_water, mass_air));
  // Each comparison runs only when the previous one held, so the first false leaves plausible
  // false and skips the rest. An error raised by a comparison propagates through PY_TRY.
  if (plausible) {
    PY_TRY(plausible, rt::lt(f(0.95), water_density));
    if (plausible) {
      PY_TRY(plausible, rt::le(water_density, f(1.0)));
    }
  }
  PY_CHECK(require(plausible, "underwater mass below the mass in air; water density 0.95-1.0 g/mL"));

  // Worked example: 80 in air and 3.5 under water lose 76.5. Divided by 0.996 this gives 76.81;
  // less RV 1.2 and GI 0.1 it gives a volume of 75.51.
  PY_TRY(PyValue lost, rt::sub(mass_air, mass_water));
  PY_TRY(PyValue displaced, rt::div(lost, water_density));
  PY_TRY(PyValue less_rv, rt::sub(displaced, RV));
  PY_TRY(PyValue volume, rt::sub(less_rv, GI));
  // Subtracting residual volume and gut gas can drive the volume to zero or below. It is rejected
  // here, before it becomes a divisor.
  PY_CHECK(require(rt::lt(i(0), volume), "the computed body volume is not positive"));

  PY_TRY(PyValue density, rt::div(mass_air, volume));
  // Density is checked again because here it is derived from measurements rather than given.
  // Continuing the example, 80/75.51 ≈ 1.060, which Siri turns into about 17.2 percent.
  PY_CHECK(require(strictly_between(f(0.9), density, f(1.2)), "the computed density is outside 0.9-1.2 g/mL"));

  PY_TRY(PyValue fat_Siri, siri_fat(density));
  return round_result(result_dict({{"volume", volume}, {"density", density}, {"fat_Siri", fat_Siri}}));
}

PyResult hp_hydrostatic_weighing(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"mass_air", kSi},
                                      {"mass_water", kSi},
                                      {"water_density", kGPerMl},
                                      {"RV", kMilli},
                                      {"GI", kMilli}},
                                     kwargs));
  PY_TRY(PyValue mass_air, rt::getitem(d, "mass_air"));
  PY_TRY(PyValue mass_water, rt::getitem(d, "mass_water"));
  PY_TRY(PyValue water_density, rt::getitem(d, "water_density"));
  PY_TRY(PyValue RV, rt::getitem(d, "RV"));
  // The default applies only when GI is absent from the converted dict. It is taken after
  // apply_unit_table, so the 0.1 is used as written.
  PyValue GI = rt::dict_get(d, "GI", f(0.1));  // litres: the customary estimate
  return hp_hydrostatic_weighing_core(mass_air, mass_water, water_density, RV, GI);
}

// ---- Basal metabolic rate ----------------------------------------------------------------

PyResult hp_bmr_harris_benedict_core(PyValue weight, PyValue height, PyValue age, PyValue sex, PyValue version) {
  PY_TRY(weight, check_positive(weight, "weight"));
  PY_TRY(height, check_positive(height, "height"));
  PY_TRY(age, check_finite(age, "age"));
  PY_TRY(bool female, check_sex(sex));
  // The version is validated before use, so the equality test below only has to tell "original"
  // from "revised".
  PY_CHECK(require_one_of(version, "original", "revised", "version must be original (1919) or revised (1984)"));
  // Age is first checked to be finite, then values under 18 are rejected.
  PY_CHECK(require(rt::le(i(18), age), "the equations are for adults"));

  struct Coefficients {
    double K, a, b, c;
  };
  // The coefficient sets are constants shared by every call, stored as the intercept K followed by
  // the weight, height and age factors.
  static constexpr Coefficients kOriginalFemale{655.0955, 9.5634, 1.8496, 4.6756};
  static constexpr Coefficients kOriginalMale{66.473, 13.7516, 5.0033, 6.755};
  static constexpr Coefficients kRevisedFemale{447.593, 9.247, 3.098, 4.33};
  static constexpr Coefficients kRevisedMale{88.362, 13.397, 4.799, 5.677};
  const Coefficients& k = rt::equal(version, rt::s("original")) ? (female ? kOriginalFemale : kOriginalMale)
                                                                : (female ? kRevisedFemale : kRevisedMale);

  // BMR = K + a·weight + b·height − c·age. A revised male of 70 kg, 175 cm and 30 years gives
  // 88.362 + 937.79 + 839.825 − 170.31 ≈ 1695.7 kcal.
  PY_TRY(PyValue aw, rt::mul(f(k.a), weight));
  PY_TRY(PyValue sum1, rt::add(f(k.K), aw));
  PY_TRY(PyValue bh, rt::mul(f(k.b), height));
  PY_TRY(PyValue sum2, rt::add(sum1, bh));
  PY_TRY(PyValue ca, rt::mul(f(k.c), age));
  PY_TRY(PyValue BMR, rt::sub(sum2, ca));
  // 4.184 kJ per kcal. The example above becomes about 7094.7 kJ.
  PY_TRY(PyValue BMR_kJ, rt::mul(BMR, f(4.184)));
  return round_result(result_dict({{"BMR", BMR}, {"BMR_kJ", BMR_kJ}}));
}

PyResult hp_bmr_harris_benedict(PyValue kwargs) {
  // The name list follows the core's parameter order. Only weight and height carry units; age, sex
  // and version pass through unconverted.
  return call_core<hp_bmr_harris_benedict_core>({{"weight", kSi}, {"height", kCenti}}, kwargs,
                                                {"weight", "height", "age", "sex", "version"});
}

PyResult hp_bmr_katch_mcardle(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"weight", kSi}}, kwargs));
  PY_TRY(PyValue weight, rt::getitem(d, "weight"));
  PY_TRY(PyValue body_fat, rt::getitem(d, "body_fat"));
  PY_TRY(weight, check_positive(weight, "weight"));
  // body_fat is a fraction rather than a percentage, since 1 − body_fat is used as the lean share.
  PY_TRY(body_fat, check_fraction(body_fat, "body_fat", false, true));

  PY_TRY(PyValue lean_fraction, rt::sub(f(1.0), body_fat));
  // Worked example: 80 kg at 0.2 body fat gives LBM 64 and BMR 370 + 21.6·64 = 1752.4.
  PY_TRY(PyValue LBM, rt::mul(weight, lean_fraction));
  PY_TRY(PyValue per_lean, rt::mul(f(21.6), LBM));
  PY_TRY(PyValue BMR, rt::add(f(370.0), per_lean));
  return round_result(result_dict({{"LBM", LBM}, {"BMR", BMR}}));
}

PyResult hp_bmr_mifflin_st_jeor_core(PyValue weight, PyValue height, PyValue age, PyValue sex) {
  PY_TRY(weight, check_positive(weight, "weight"));
  PY_TRY(height, check_positive(height, "height"));
  PY_TRY(age, check_finite(age, "age"));
  PY_TRY(bool female, check_sex(sex));
  // Age is first checked to be finite, then values under 18 are rejected.
  PY_CHECK(require(rt::le(i(18), age), "the equation is for adults"));

  PY_TRY(PyValue tw, rt::mul(f(10.0), weight));
  PY_TRY(PyValue hh, rt::mul(f(6.25), height));
  PY_TRY(PyValue sum, rt::add(tw, hh));
  PY_TRY(PyValue fa, rt::mul(f(5.0), age));
  PY_TRY(PyValue diff, rt::sub(sum, fa));
  // The sex constant is +5 for males, replaced by −161 for females.
  PyValue s = f(5.0);
  if (female) {
    PY_TRY(s, rt::neg(f(161.0)));
  }
  // Worked example: a male of 70 kg, 175 cm and 30 years gives 700 + 1093.75 − 150 + 5 = 1648.75
  // kcal.
  PY_TRY(PyValue REE, rt::add(diff, s));
  PY_TRY(PyValue REE_kJ, rt::mul(REE, f(4.184)));
  return round_result(result_dict({{"REE", REE}, {"REE_kJ", REE_kJ}}));
}

PyResult hp_bmr_mifflin_st_jeor(PyValue kwargs) {
  return call_core<hp_bmr_mifflin_st_jeor_core>({{"weight", kSi}, {"height", kCenti}}, kwargs,
                                                {"weight", "height", "age", "sex"});
}

// ---- Energy expenditure, exercise and drug elimination -----------------------------------

PyResult hp_met_energy_core(PyValue MET, PyValue weight, PyValue duration) {
  PY_TRY(MET, check_positive(MET, "MET"));
  PY_TRY(weight, check_positive(weight, "weight"));
  PY_TRY(duration, check_positive(duration, "duration"));

  // Each MET counts as 3.5 mL O2 per kg per minute. MET 8 at 70 kg gives a VO2 of 1960 mL/min.
  PY_TRY(PyValue per_kg, rt::mul(MET, f(3.5)));
  PY_TRY(PyValue VO2, rt::mul(per_kg, weight));  // mL O2/min
  // Dividing mL/min by 200 is litres per minute times 5 kcal per litre. The example gives 9.8
  // kcal/min.
  PY_TRY(PyValue kcal_per_min, rt::div(VO2, f(200.0)));
  PY_TRY(PyValue rate, rt::div(VO2, f(200.0)));
  // Duration goes through the minute unit, so the total is the rate times minutes. 30 minutes of
  // the example gives 294 kcal.
  PY_TRY(PyValue kcal, rt::mul(rate, duration));
  return round_result(result_dict({{"VO2", VO2}, {"kcal_per_min", kcal_per_min}, {"kcal", kcal}}));
}

PyResult hp_met_energy(PyValue kwargs) {
  return call_core<hp_met_energy_core>({{"weight", kSi}, {"duration", kMinute}}, kwargs, {"MET", "weight", "duration"});
}

PyResult hp_weir_energy_expenditure(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"VO2", kMlPerMin}, {"VCO2", kMlPerMin}}, kwargs));
  PY_TRY(PyValue VO2, rt::getitem(d, "VO2"));
  PY_TRY(PyValue VCO2, rt::getitem(d, "VCO2"));
  PY_TRY(VO2, check_positive(VO2, "VO2"));
  PY_TRY(VCO2, check_positive(VCO2, "VCO2"));

  // Abbreviated Weir: litres per minute to kcal per day, no urinary nitrogen term.
  PY_TRY(PyValue o2_term, rt::mul(f(3.941), VO2));
  // The coefficients are kcal per litre, so dividing by 1000 turns the mL/min inputs into litres.
  PY_TRY(PyValue o2_litres, rt::div(o2_term, f(1000.0)));
  PY_TRY(PyValue co2_term, rt::mul(f(1.106), VCO2));
  PY_TRY(PyValue co2_litres, rt::div(co2_term, f(1000.0)));
  PY_TRY(PyValue per_min, rt::add(o2_litres, co2_litres));
  // Multiplying by 1440 minutes per day: VO2 250 and VCO2 200 give (0.985 + 0.221)·1440 ≈ 1737
  // kcal/day, with an RQ of 0.8.
  PY_TRY(PyValue EE, rt::mul(per_min, f(1440.0)));
  PY_TRY(PyValue RQ, rt::div(VCO2, VO2));
  PY_TRY(PyValue EE_kJ, rt::mul(EE, f(4.184)));
  return round_result(result_dict({{"RQ", RQ}, {"EE", EE}, {"EE_kJ", EE_kJ}}));
}

PyResult hp_atwater_energy_core(PyValue carbohydrate, PyValue fat, PyValue protein, PyValue alcohol) {
  // A zero is allowed for each amount on its own. Only an all-zero total is rejected below.
  PY_TRY(carbohydrate, check_nonnegative(carbohydrate, "carbohydrate"));
  PY_TRY(fat, check_nonnegative(fat, "fat"));
  PY_TRY(protein, check_nonnegative(protein, "protein"));
  PY_TRY(alcohol, check_nonnegative(alcohol, "alcohol"));

  // Energy factors are 4, 9, 4 and 7 kcal per gram. 50 g carbohydrate, 20 g fat and 30 g protein
  // give 200 + 180 + 120 = 500 kcal.
  PY_TRY(PyValue c, rt::mul(f(4.0), carbohydrate));
  PY_TRY(PyValue fa, rt::mul(f(9.0), fat));
  PY_TRY(PyValue sum1, rt::add(c, fa));
  PY_TRY(PyValue p, rt::mul(f(4.0), protein));
  PY_TRY(PyValue sum2, rt::add(sum1, p));
  PY_TRY(PyValue a, rt::mul(f(7.0), alcohol));
  PY_TRY(PyValue kcal, rt::add(sum2, a));
  PY_CHECK(require(rt::lt(i(0), kcal), "at least one amount must be positive"));
  PY_TRY(PyValue kJ, rt::mul(kcal, f(4.184)));
  return round_result(result_dict({{"kcal", kcal}, {"kJ", kJ}}));
}

PyResult hp_atwater_energy(PyValue kwargs) {
  // Carbohydrate, fat and protein are required. Alcohol is optional and defaults to 0.0.
  return call_core<hp_atwater_energy_core>(
      {{"carbohydrate", kMilli}, {"fat", kMilli}, {"protein", kMilli}, {"alcohol", kMilli}},
      kwargs, {"carbohydrate", "fat", "protein"}, {"alcohol", f(0.0)});
}

// Takes three separate values instead of a kwargs object, and no unit table is applied, so the
// inputs are used as given.
PyResult hp_heart_rate_reserve(PyValue age, PyValue HR_rest, PyValue intensity) {
  PY_TRY(age, check_finite(age, "age"));
  PY_TRY(HR_rest, check_positive(HR_rest, "HR_rest"));
  PY_TRY(intensity, check_fraction(intensity, "intensity", false, false));
  // 5 <= age <= 100
  PY_TRY(bool in_range, rt::le(i(5), age));
  // The upper bound is tested only when the lower one held, so in_range is true only for ages from
  // 5 to 100 inclusive.
  if (in_range) {
    PY_TRY(in_range, rt::le(age, i(100)));
  }
  PY_CHECK(require(in_range, "age must be between 5 and 100"));

  // Fox's estimate is 220 − age, so age 40 gives 180.
  PY_TRY(PyValue HRmax, rt::sub(f(220.0), age));  // Fox
  // The resting rate must lie below the maximum so that the reserve used for the target is
  // positive.
  PY_CHECK(require(rt::lt(HR_rest, HRmax), "the resting heart rate must be below the estimated maximum"));
  PY_TRY(PyValue tanaka_slope, rt::mul(f(0.7), age));
  // Tanaka's estimate is 208 − 0.7·age, which is also 180 at age 40.
  PY_TRY(PyValue HRmax_Tanaka, rt::sub(f(208.0), tanaka_slope));
  PY_TRY(PyValue HRR, rt::sub(HRmax, HR_rest));
  // Karvonen, always on the Fox maximum; the Tanaka maximum is reported only.
  PY_TRY(PyValue reserve, rt::sub(HRmax, HR_rest));
  PY_TRY(PyValue share, rt::mul(intensity, reserve));
  // Karvonen's target is rest + intensity·reserve. Rest 60 at intensity 0.7 with a reserve of 120
  // gives 144.
  PY_TRY(PyValue target, rt::add(HR_rest, share));
  return round_result(
      result_dict({{"HRmax", HRmax}, {"HRmax_Tanaka", HRmax_Tanaka}, {"HRR", HRR}, {"target", target}}));
}

PyResult hp_elimination_half_life_core(PyValue CL, PyValue Vd, PyValue t) {
  PY_TRY(CL, check_positive(CL, "CL"));
  PY_TRY(Vd, check_positive(Vd, "Vd"));

  // k is CL/Vd. CL 5 and Vd 50 give k = 0.1, so the half life is ln 2/0.1 ≈ 6.93.
  PY_TRY(PyValue k, rt::div(CL, Vd));  // per hour
  PY_TRY(PyValue ln2, rt::math_call("log", f(2.0)));
  PY_TRY(PyValue half_life, rt::div(ln2, k));
  PyValue result = result_dict({{"k", k}, {"half_life", half_life}});
  // Without t, fraction_remaining is left out of the result. t is validated only when it is
  // present.
  if (!t.is_none()) {
    PY_TRY(t, check_nonnegative(t, "t"));
    PY_TRY(PyValue minus_k, rt::neg(k));
    PY_TRY(PyValue exponent, rt::mul(minus_k, t));
    // The fraction remaining is exp(−k·t). With k 0.1 and t 10 it is e^−1 ≈ 0.368.
    PY_TRY(PyValue fraction_remaining, rt::math_call("exp", exponent));
    PY_CHECK(rt::setitem(result, rt::s("fraction_remaining"), fraction_remaining));
  }
  return round_result(result);
}

PyResult hp_elimination_half_life(PyValue kwargs) {
  // CL and Vd are required. t is optional; when it is absent, the default PyValue() is passed and
  // the core's is_none branch skips it.
  return call_core<hp_elimination_half_life_core>({{"CL", kLPerHour}, {"Vd", kMilli}, {"t", kHour}}, kwargs,
                                                  {"CL", "Vd"}, {"t", PyValue()});
}

// ---- Dispatch: one line per capability of this topic -------------------------------------

std::optional<Capability> find_composition_metabolism(std::string_view id) {
  // Each line handles one capability id, and an id matched by none of them reaches the nullopt
  // return. The heart-rate entry is positional to match its three-argument signature.
  HP_KWARGS(hp_bmi, "weight", "height")
  HP_KWARGS(hp_body_surface_area, "weight", "height")
  HP_KWARGS(hp_lean_body_mass_boer, "weight", "height", "sex")
  HP_KWARGS(hp_body_fat_from_density, "density")
  HP_KWARGS(hp_hydrostatic_weighing, "mass_air", "mass_water", "water_density", "RV", "GI")
  HP_KWARGS(hp_bmr_harris_benedict, "weight", "height", "age", "sex", "version")
  HP_KWARGS(hp_bmr_katch_mcardle, "weight", "body_fat")
  HP_KWARGS(hp_bmr_mifflin_st_jeor, "weight", "height", "age", "sex")
  HP_KWARGS(hp_met_energy, "MET", "weight", "duration")
  HP_KWARGS(hp_weir_energy_expenditure, "VO2", "VCO2")
  HP_KWARGS(hp_atwater_energy, "carbohydrate", "fat", "protein", "alcohol")
  HP_POSITIONAL(hp_heart_rate_reserve, "age", "HR_rest", "intensity")
  HP_KWARGS(hp_elimination_half_life, "CL", "Vd", "t")
  return std::nullopt;
}

}  // namespace hp
