// Nerve and muscle procedures: membrane potentials, passive membrane properties, conduction, excitability, muscle mechanics.
#include "hp/procedures.h"
#include "procedures_shared.h"
#include "qo/runtime/pybuiltins.h"

namespace hp {

using rt::f;
using rt::i;

namespace {

// Hill's force at shortening velocity v: (F0 b - a v) / (v + b).
PyResult hill_force(const PyValue& F0, const PyValue& a, const PyValue& b, const PyValue& v) {
  // With b > 0 and v >= 0 the denominator v + b is positive. The numerator stays nonnegative
  // exactly when v <= b F0 / a, the bound the callers check first. Example: F0 = 100, a = 25, b =
  // 1, v = 1 gives (100 - 25) / 2 = 37.5.
  PY_TRY(PyValue f0b, rt::mul(F0, b));
  PY_TRY(PyValue av, rt::mul(a, v));
  PY_TRY(PyValue numerator, rt::sub(f0b, av));
  PY_TRY(PyValue denominator, rt::add(v, b));
  return rt::div(numerator, denominator);
}

// vmax = b F0 / a.
PyResult hill_vmax(const PyValue& F0, const PyValue& a, const PyValue& b) {
  // This is the velocity at which hill_force reaches zero; for F0 = 100, a = 25, b = 1 it is 4.
  PY_TRY(PyValue bf0, rt::mul(b, F0));
  return rt::div(bf0, a);
}

}  // namespace

// ---- Membrane potentials -----------------------------------------------------------------

namespace {

// RT/F in millivolts at a temperature in degrees Celsius; the callers validate T.
PyResult rt_over_f(const PyValue& T) {
  // Celsius is converted to kelvin before the product, and volts are multiplied by 1000 to give
  // millivolts. With the standard constants, 37 degC gives about 26.7 mV.
  PY_TRY(PyValue kelvin, rt::add(T, ZERO_CELSIUS_K));
  PY_TRY(PyValue rt_product, rt::mul(GAS_CONSTANT, kelvin));
  PY_TRY(PyValue volts, rt::div(rt_product, FARADAY_CONSTANT));
  return rt::mul(volts, f(1000.0));
}

// -20 < T < 100 (degrees Celsius), as the two temperature-dependent potentials require.
PyStatus require_temperature(const PyValue& T) {
  // Both ends are excluded, so a temperature of exactly -20 or exactly 100 fails.
  return require(strictly_between(i(-20), T, i(100)), "temperature must be between -20 and 100 degC");
}

}  // namespace

PyResult hp_nernst_potential_core(PyValue z, PyValue Cout, PyValue Cin, PyValue T) {
  // The valence is turned into an Int before any range test, so the checks below compare whole
  // numbers.
  PY_TRY(z, qo::py_int(z));
  PY_TRY(Cout, check_positive(Cout, "Cout"));
  PY_TRY(Cin, check_positive(Cin, "Cin"));
  PY_TRY(T, check_finite(T, "T"));
  // z != 0 and -3 <= z <= 3
  bool valence_ok = !rt::equal(z, i(0));
  if (valence_ok) {
    PY_TRY(valence_ok, between(i(-3), true, z, i(3), true));
  }
  PY_CHECK(require(valence_ok, "the valence must be a nonzero whole number from -3 to 3"));
  PY_CHECK(require_temperature(T));

  // E = (RT/F) / z x ln(Cout/Cin), and both concentrations being positive keeps the logarithm
  // defined. Example at 37 degC, z = 1 and Cout/Cin = 10: about 26.7 x 2.303, roughly 61.5 mV; z =
  // -1 flips the sign.
  PY_TRY(PyValue rtf, rt_over_f(T));
  PY_TRY(PyValue per_charge, rt::div(rtf, z));
  PY_TRY(PyValue ratio, rt::div(Cout, Cin));
  PY_TRY(PyValue ln_ratio, rt::math_call("log", ratio));
  PY_TRY(PyValue E, rt::mul(per_charge, ln_ratio));
  // RT_F is evaluated a second time for the result rather than reused from rtf.
  PY_TRY(PyValue RT_F, rt_over_f(T));
  return round_result(result_dict({{"E", E}, {"RT_F", RT_F}}));
}

PyResult hp_nernst_potential(PyValue kwargs) {
  // T defaults to 37 degC when it is not given; the other three arguments are required.
  return call_core<hp_nernst_potential_core>({{"T", kCelsius}}, kwargs, {"z", "Cout", "Cin"}, {"T", f(37.0)});
}

PyResult hp_ghk_voltage_core(PyValue PK, PyValue PNa, PyValue PCl, PyValue K_o, PyValue K_i, PyValue Na_o,
                             PyValue Na_i, PyValue Cl_o, PyValue Cl_i, PyValue T) {
  // PK must be positive while the other two permeabilities may be zero. With positive
  // concentrations, this keeps both N and D below positive and the logarithm defined.
  PY_TRY(PK, check_positive(PK, "PK"));
  PY_TRY(PNa, check_nonnegative(PNa, "PNa"));
  PY_TRY(PCl, check_nonnegative(PCl, "PCl"));
  // One shared label, "concentrations", names whichever of the six fails.
  for (PyValue* c : {&K_o, &K_i, &Na_o, &Na_i, &Cl_o, &Cl_i}) {
    PY_TRY(*c, check_positive(*c, "concentrations"));
  }
  PY_TRY(T, check_finite(T, "T"));
  PY_CHECK(require_temperature(T));

  // Outside cations and inside chloride over inside cations and outside chloride.
  PY_TRY(PyValue nk, rt::mul(PK, K_o));
  PY_TRY(PyValue nna, rt::mul(PNa, Na_o));
  PY_TRY(PyValue n_cations, rt::add(nk, nna));
  PY_TRY(PyValue ncl, rt::mul(PCl, Cl_i));
  PY_TRY(PyValue N, rt::add(n_cations, ncl));
  PY_TRY(PyValue dk, rt::mul(PK, K_i));
  PY_TRY(PyValue dna, rt::mul(PNa, Na_i));
  PY_TRY(PyValue d_cations, rt::add(dk, dna));
  PY_TRY(PyValue dcl, rt::mul(PCl, Cl_o));
  PY_TRY(PyValue D, rt::add(d_cations, dcl));

  // Vm = RT/F x ln(N/D) carries no valence factor; placing chloride's inside and outside terms the
  // other way round stands in for its negative charge.
  PY_TRY(PyValue rtf, rt_over_f(T));
  PY_TRY(PyValue ratio, rt::div(N, D));
  PY_TRY(PyValue ln_ratio, rt::math_call("log", ratio));
  PY_TRY(PyValue Vm, rt::mul(rtf, ln_ratio));
  return round_result(result_dict({{"Vm", Vm}}));
}

PyResult hp_ghk_voltage(PyValue kwargs) {
  return call_core<hp_ghk_voltage_core>(
      {{"T", kCelsius}},
      kwargs, {"PK", "PNa", "PCl", "K_o", "K_i", "Na_o", "Na_i", "Cl_o", "Cl_i"}, {"T", f(37.0)});
}

PyResult hp_chord_conductance_core(PyValue gK, PyValue gNa, PyValue gCl, PyValue EK, PyValue ENa, PyValue ECl) {
  PY_TRY(gK, check_nonnegative(gK, "gK"));
  PY_TRY(gNa, check_nonnegative(gNa, "gNa"));
  PY_TRY(gCl, check_nonnegative(gCl, "gCl"));
  PY_TRY(EK, check_finite(EK, "EK"));
  PY_TRY(ENa, check_finite(ENa, "ENa"));
  PY_TRY(ECl, check_finite(ECl, "ECl"));

  PY_TRY(PyValue g_cations, rt::add(gK, gNa));
  PY_TRY(PyValue G, rt::add(g_cations, gCl));
  // The sum is checked before the division because three zero conductances would divide by zero.
  PY_CHECK(require(rt::lt(i(0), G), "at least one conductance must be positive"));

  // Vm is the conductance-weighted mean of the reversal potentials. Example: gK = 10, gNa = 1, gCl
  // = 0, EK = -90, ENa = 60 gives (-900 + 60) / 11, about -76.4 mV.
  PY_TRY(PyValue ik, rt::mul(gK, EK));
  PY_TRY(PyValue ina, rt::mul(gNa, ENa));
  PY_TRY(PyValue i_cations, rt::add(ik, ina));
  PY_TRY(PyValue icl, rt::mul(gCl, ECl));
  PY_TRY(PyValue weighted, rt::add(i_cations, icl));
  PY_TRY(PyValue Vm, rt::div(weighted, G));
  return round_result(result_dict({{"Vm", Vm}}));
}

PyResult hp_chord_conductance(PyValue kwargs) {
  return call_core<hp_chord_conductance_core>({{"EK", kMilli}, {"ENa", kMilli}, {"ECl", kMilli}}, kwargs,
                                              {"gK", "gNa", "gCl", "EK", "ENa", "ECl"});
}

PyResult hp_ionic_current_core(PyValue g, PyValue Vm, PyValue E) {
  PY_TRY(g, check_nonnegative(g, "g"));
  PY_TRY(Vm, check_finite(Vm, "Vm"));
  PY_TRY(E, check_finite(E, "E"));

  // The driving force is Vm - E, so at the reversal potential the current is zero whatever g is.
  PY_TRY(PyValue drive, rt::sub(Vm, E));
  PY_TRY(PyValue I, rt::mul(g, drive));  // nS x mV = pA, positive outward
  // The driving force is recomputed for the result rather than reused from drive.
  PY_TRY(PyValue driving_force, rt::sub(Vm, E));
  return round_result(result_dict({{"I", I}, {"driving_force", driving_force}}));
}

PyResult hp_ionic_current(PyValue kwargs) {
  return call_core<hp_ionic_current_core>({{"g", kNano}, {"Vm", kMilli}, {"E", kMilli}}, kwargs, {"g", "Vm", "E"});
}

// ---- Passive membrane properties and nerve conduction ------------------------------------

PyResult hp_membrane_charge_core(PyValue Cm, PyValue dV, PyValue area) {
  PY_TRY(Cm, check_positive(Cm, "Cm"));
  PY_TRY(dV, check_finite(dV, "dV"));
  PY_TRY(area, check_positive(area, "area"));
  // A zero step is rejected even though the arithmetic would simply give zero charge.
  PY_CHECK(require(!rt::equal(dV, i(0)), "the voltage change must not be zero"));

  // uF/cm^2 to F/cm^2, um^2 to cm^2, mV to V: coulombs.
  PY_TRY(PyValue farads_per_cm2, rt::mul(Cm, f(1e-06)));
  PY_TRY(PyValue cm2, rt::mul(area, f(1e-08)));
  PY_TRY(PyValue farads, rt::mul(farads_per_cm2, cm2));
  PY_TRY(PyValue volts, rt::mul(dV, f(0.001)));
  PY_TRY(PyValue Q, rt::mul(farads, volts));
  // Coulombs times 1e12 give picocoulombs. The ion count uses |Q|, so a negative dV gives a
  // negative Q_pC but a positive count. Example: Cm = 1, dV = 100, area = 1e4 gives 1e-10 F x 0.1
  // V = 10 pC, about 6.2e7 ions.
  PY_TRY(PyValue Q_pC, rt::mul(Q, f(1000000000000.0)));
  PY_TRY(PyValue magnitude, rt::abs(Q));
  PY_TRY(PyValue ions, rt::div(magnitude, ELEMENTARY_CHARGE));
  return round_result(result_dict({{"Q_pC", Q_pC}, {"ions", ions}}));
}

PyResult hp_membrane_charge(PyValue kwargs) {
  return call_core<hp_membrane_charge_core>({{"Cm", kUfPerCm2}, {"dV", kMilli}, {"area", kUm2}}, kwargs,
                                            {"Cm", "dV", "area"});
}

PyResult hp_membrane_time_constant_core(PyValue Rm, PyValue Cm, PyValue t) {
  PY_TRY(Rm, check_positive(Rm, "Rm"));
  PY_TRY(Cm, check_positive(Cm, "Cm"));

  PY_TRY(PyValue rc, rt::mul(Rm, Cm));  // ohm cm^2 x uF/cm^2 = us
  // Microseconds are turned into milliseconds here. Example: Rm = 5000, Cm = 1 gives 5000 us, so
  // tau = 5 ms.
  PY_TRY(PyValue tau, rt::mul(rc, f(0.001)));
  PyValue result = result_dict({{"tau", tau}});
  // t defaults to None. Only when it is given is it checked and the "fraction" key added to the
  // result.
  if (!t.is_none()) {
    PY_TRY(t, check_nonnegative(t, "t"));
    PY_TRY(PyValue fraction, fraction_done_after(t, tau));
    PY_CHECK(rt::setitem(result, rt::s("fraction"), fraction));
  }
  return round_result(result);
}

PyResult hp_membrane_time_constant(PyValue kwargs) {
  return call_core<hp_membrane_time_constant_core>({{"Cm", kUfPerCm2}, {"t", kMilli}}, kwargs,
                                                   {"Rm", "Cm"}, {"t", PyValue()});
}

PyResult hp_length_constant_core(PyValue Rm, PyValue Ri, PyValue d, PyValue x) {
  PY_TRY(Rm, check_positive(Rm, "Rm"));
  PY_TRY(Ri, check_positive(Ri, "Ri"));
  PY_TRY(d, check_positive(d, "d"));

  // d is taken as micrometres and turned into cm, so lambda = sqrt(Rm d / (4 Ri)) comes out in cm
  // before the x10 to mm.
  PY_TRY(PyValue d_cm, rt::mul(d, f(0.0001)));
  PY_TRY(PyValue rm_d, rt::mul(Rm, d_cm));
  PY_TRY(PyValue four_ri, rt::mul(f(4.0), Ri));
  PY_TRY(PyValue quotient, rt::div(rm_d, four_ri));
  PY_TRY(PyValue lam, rt::math_call("sqrt", quotient));  // cm
  PY_TRY(PyValue lambda_mm, rt::mul(lam, f(10.0)));
  PyValue result = result_dict({{"lambda", lambda_mm}});
  if (!x.is_none()) {
    PY_TRY(x, check_nonnegative(x, "x"));
    // x is divided by 10 to share lam's unit, so -x/lambda has no unit. At x equal to lambda the
    // attenuation is e^-1, about 0.37.
    PY_TRY(PyValue x_cm, rt::div(x, f(10.0)));
    PY_TRY(PyValue minus_x, rt::neg(x_cm));
    PY_TRY(PyValue exponent, rt::div(minus_x, lam));
    PY_TRY(PyValue attenuation, rt::math_call("exp", exponent));
    PY_CHECK(rt::setitem(result, rt::s("attenuation"), attenuation));
  }
  return round_result(result);
}

PyResult hp_length_constant(PyValue kwargs) {
  return call_core<hp_length_constant_core>({{"d", kMicro}, {"x", kMilli}}, kwargs,
                                            {"Rm", "Ri", "d"}, {"x", PyValue()});
}

PyResult hp_conduction_velocity_scaling_core(PyValue v1, PyValue d1, PyValue d2, PyValue fiber) {
  PY_TRY(v1, check_positive(v1, "v1"));
  PY_TRY(d1, check_positive(d1, "d1"));
  PY_TRY(d2, check_positive(d2, "d2"));
  PY_CHECK(require_one_of(fiber, "myelinated", "unmyelinated", "fiber must be myelinated or unmyelinated"));

  // Velocity proportional to diameter (myelinated) or to its square root (unmyelinated).
  PY_TRY(PyValue ratio, rt::div(d2, d1));
  // After require_one_of, this branch runs only for "unmyelinated". Example: d2/d1 = 4 gives v2 =
  // 4 v1 when myelinated and 2 v1 when unmyelinated.
  if (!rt::equal(fiber, rt::s("myelinated"))) {
    PY_TRY(ratio, rt::math_call("sqrt", ratio));
  }
  PY_TRY(PyValue v2, rt::mul(v1, ratio));
  return round_result(result_dict({{"v2", v2}, {"ratio", ratio}}));
}

PyResult hp_conduction_velocity_scaling(PyValue kwargs) {
  return call_core<hp_conduction_velocity_scaling_core>({{"v1", kSi}, {"d1", kMicro}, {"d2", kMicro}}, kwargs,
                                                        {"v1", "d1", "d2", "fiber"});
}

PyResult hp_nerve_conduction_velocity_core(PyValue distance, PyValue latency_proximal, PyValue latency_distal) {
  PY_TRY(distance, check_positive(distance, "distance"));
  PY_TRY(latency_proximal, check_positive(latency_proximal, "latency_proximal"));
  PY_TRY(latency_distal, check_nonnegative(latency_distal, "latency_distal"));
  // The test is strict, so equal latencies, which would make the delay below zero, are rejected.
  PY_CHECK(require(rt::lt(latency_distal, latency_proximal), "the proximal latency must exceed the distal latency"));

  PY_TRY(PyValue delay, rt::sub(latency_proximal, latency_distal));
  // Example: 200 mm with latencies of 8 and 4 ms gives 50 m/s.
  PY_TRY(PyValue NCV, rt::div(distance, delay));  // mm/ms = m/s
  return round_result(result_dict({{"NCV", NCV}}));
}

PyResult hp_nerve_conduction_velocity(PyValue kwargs) {
  return call_core<hp_nerve_conduction_velocity_core>(
      {{"distance", kMilli}, {"latency_proximal", kMilli}, {"latency_distal", kMilli}},
      kwargs, {"distance", "latency_proximal", "latency_distal"});
}

// ---- Excitability and muscle mechanics ---------------------------------------------------

PyResult hp_strength_duration_core(PyValue rheobase, PyValue chronaxie, PyValue t) {
  PY_TRY(rheobase, check_positive(rheobase, "rheobase"));
  PY_TRY(chronaxie, check_positive(chronaxie, "chronaxie"));
  PY_TRY(t, check_positive(t, "t"));

  // Lapicque: rheobase / (1 - 2^(-t/chronaxie)), the denominator through expm1.
  PY_TRY(PyValue minus_t, rt::neg(t));
  PY_TRY(PyValue ln2, rt::math_call("log", f(2.0)));
  PY_TRY(PyValue scaled, rt::mul(minus_t, ln2));
  PY_TRY(PyValue exponent, rt::div(scaled, chronaxie));
  PY_TRY(PyValue em1, rt::math_call("expm1", exponent));
  PY_TRY(PyValue denominator, rt::neg(em1));
  PY_TRY(PyValue I_lapicque, rt::div(rheobase, denominator));
  // Weiss: rheobase (1 + chronaxie/t).
  PY_TRY(PyValue c_over_t, rt::div(chronaxie, t));
  PY_TRY(PyValue factor, rt::add(f(1.0), c_over_t));
  PY_TRY(PyValue I_weiss, rt::mul(rheobase, factor));
  return round_result(result_dict({{"I_lapicque", I_lapicque}, {"I_weiss", I_weiss}}));
}

PyResult hp_strength_duration(PyValue kwargs) {
  return call_core<hp_strength_duration_core>({{"chronaxie", kMilli}, {"t", kMilli}}, kwargs,
                                              {"rheobase", "chronaxie", "t"});
}

PyResult hp_hill_force_velocity_core(PyValue F0, PyValue a, PyValue b, PyValue v) {
  PY_TRY(F0, check_positive(F0, "F0"));
  PY_TRY(a, check_positive(a, "a"));
  PY_TRY(b, check_positive(b, "b"));
  PY_TRY(v, check_nonnegative(v, "v"));

  PY_TRY(PyValue vmax, hill_vmax(F0, a, b));
  // Requiring v <= vmax keeps F nonnegative; v = vmax gives F = 0 and zero power.
  PY_CHECK(require(rt::le(v, vmax), "the shortening velocity cannot exceed vmax = b F0/a"));
  PY_TRY(PyValue F, hill_force(F0, a, b, v));
  PY_TRY(PyValue power, rt::mul(F, v));
  return round_result(result_dict({{"F", F}, {"power", power}, {"vmax", vmax}}));
}

PyResult hp_hill_force_velocity(PyValue kwargs) {
  return call_core<hp_hill_force_velocity_core>({{"F0", kSi}, {"a", kSi}, {"b", kSi}, {"v", kSi}}, kwargs,
                                                {"F0", "a", "b", "v"});
}

PyResult hp_muscle_max_power_core(PyValue F0, PyValue a, PyValue b) {
  PY_TRY(F0, check_positive(F0, "F0"));
  PY_TRY(a, check_positive(a, "a"));
  PY_TRY(b, check_positive(b, "b"));

  // dP/dv = 0 for P = v (F0 b - a v) / (v + b).
  PY_TRY(PyValue f0_over_a, rt::div(F0, a));
  PY_TRY(PyValue radicand, rt::add(f(1.0), f0_over_a));
  PY_TRY(PyValue root, rt::math_call("sqrt", radicand));
  PY_TRY(PyValue root_less_one, rt::sub(root, f(1.0)));
  PY_TRY(PyValue v_opt, rt::mul(b, root_less_one));
  PY_TRY(PyValue F_opt, hill_force(F0, a, b, v_opt));
  PY_TRY(PyValue P_max, rt::mul(F_opt, v_opt));
  // For any positive F0/a, v_opt lies strictly between 0 and vmax, so no velocity check is needed
  // here.
  PY_TRY(PyValue vmax, hill_vmax(F0, a, b));
  return round_result(result_dict({{"v_opt", v_opt}, {"F_opt", F_opt}, {"P_max", P_max}, {"vmax", vmax}}));
}

PyResult hp_muscle_max_power(PyValue kwargs) {
  return call_core<hp_muscle_max_power_core>({{"F0", kSi}, {"a", kSi}, {"b", kSi}}, kwargs, {"F0", "a", "b"});
}

// ---- Dispatch: one line per capability of this topic -------------------------------------

std::optional<Capability> find_nerve_muscle(std::string_view id) {
  // Each line pairs a procedure with its argument names. When no line returns for id, control
  // reaches the final std::nullopt.
  HP_KWARGS(hp_nernst_potential, "z", "Cout", "Cin", "T")
  HP_KWARGS(hp_ghk_voltage, "PK", "PNa", "PCl", "K_o", "K_i", "Na_o", "Na_i", "Cl_o", "Cl_i", "T")
  HP_KWARGS(hp_chord_conductance, "gK", "gNa", "gCl", "EK", "ENa", "ECl")
  HP_KWARGS(hp_ionic_current, "g", "Vm", "E")
  HP_KWARGS(hp_membrane_charge, "Cm", "dV", "area")
  HP_KWARGS(hp_membrane_time_constant, "Rm", "Cm", "t")
  HP_KWARGS(hp_length_constant, "Rm", "Ri", "d", "x")
  HP_KWARGS(hp_conduction_velocity_scaling, "v1", "d1", "d2", "fiber")
  HP_KWARGS(hp_nerve_conduction_velocity, "distance", "latency_proximal", "latency_distal")
  HP_KWARGS(hp_strength_duration, "rheobase", "chronaxie", "t")
  HP_KWARGS(hp_hill_force_velocity, "F0", "a", "b", "v")
  HP_KWARGS(hp_muscle_max_power, "F0", "a", "b")
  return std::nullopt;
}

}  // namespace hp
