#!/usr/bin/env python3
# Writes respiratory_expected.inc: the respiratory capabilities recomputed in
# plain Python floats, following their order of operations, for the worked
# examples and every SOLVED documented question with its check variants.
#   python3 human-physiology/data/generate.py --out /tmp/hpdata
#   python3 human-physiology/tests/respiratory_expected.py /tmp/hpdata/pack.json \
#       /tmp/hpdata/model-document.json > human-physiology/tests/respiratory_expected.inc
import json, math, sys

ENGINE_UNITS = {  # the engine's factors and offsets (dumped from qo::parse_quantity)
    'mmHg': (133.32238741500001, 0.0), 'L': (0.001, 0.0), 'mL': (9.9999999999999995e-07, 0.0),
    'degC': (1.0, 273.14999999999998), 'L/min': (1.6666666666666667e-05, 0.0),
    'mL/min': (1.6666666666666667e-08, 0.0), 'um': (9.9999999999999995e-07, 0.0),
    'cm^2': (0.0001, 0.0), 'cm^2/s': (0.0001, 0.0), 'mmol/L': (1.0, 0.0), 'mN/m': (0.001, 0.0),
    'm': (1.0, 0.0), 's': (1.0, 0.0),
}

class VErr(Exception):
    pass

def rnd(x):
    return float(format(x, '.12g')) + 0.0

def rdict(d):
    return {k: rnd(v) for k, v in d.items()}

def require(c, msg):
    if not c:
        raise VErr(msg)

def fin(v, name):
    if isinstance(v, bool) or not isinstance(v, (int, float)) or not math.isfinite(v):
        raise VErr(name + ' must be a finite number')
    return float(v)

def pos(v, name):
    v = fin(v, name); require(0 < v, name + ' must be positive'); return v

def nonneg(v, name):
    v = fin(v, name); require(0 <= v, name + ' must be zero or positive'); return v

def frac(v, name, xl, xh):
    v = fin(v, name)
    low = (0 < v) if xl else (0 <= v)
    cond = ((v < 1) if xh else (v <= 1)) if low else low
    require(cond, name + ' must be a fraction between 0 and 1')
    return v

MMHG = (133.322387415, 0.0)
def table(kw, tab):
    d = dict(kw)
    for name, (fac, off) in tab:
        if name in d:
            d[name] = (d[name] - off) / fac
    return d

def alveolar_gas(kw):
    d = table(kw, [('Patm', MMHG), ('PH2O', MMHG), ('PaCO2', MMHG)])
    FiO2, Patm, PH2O, PaCO2, RQ = d['FiO2'], d['Patm'], d['PH2O'], d['PaCO2'], d['RQ']
    FiO2 = frac(FiO2, 'FiO2', True, False); Patm = pos(Patm, 'Patm'); PH2O = nonneg(PH2O, 'PH2O')
    PaCO2 = nonneg(PaCO2, 'PaCO2'); RQ = pos(RQ, 'RQ')
    require(PH2O < Patm, 'the barometric pressure must exceed the water vapour pressure')
    require(RQ <= 1.5, 'RQ must be at most 1.5')
    PiO2 = FiO2 * (Patm - PH2O); PAO2 = PiO2 - PaCO2 / RQ
    full = PAO2 + ((PaCO2 * FiO2) * (1.0 - RQ)) / RQ
    return {'PiO2': PiO2, 'PAO2': PAO2, 'PAO2_full': full}

def aa_gradient(kw):
    d = table(kw, [('Patm', MMHG), ('PH2O', MMHG), ('PaCO2', MMHG), ('PaO2', MMHG)])
    FiO2 = frac(d['FiO2'], 'FiO2', True, False); Patm = pos(d['Patm'], 'Patm')
    PH2O = nonneg(d['PH2O'], 'PH2O'); PaCO2 = nonneg(d['PaCO2'], 'PaCO2'); PaO2 = pos(d['PaO2'], 'PaO2')
    RQ = pos(d['RQ'], 'RQ')
    require(PH2O < Patm, 'the barometric pressure must exceed the water vapour pressure')
    PAO2 = FiO2 * (Patm - PH2O) - PaCO2 / RQ
    require(0 < PAO2, 'the computed alveolar PO2 is not positive')
    return {'PAO2': PAO2, 'Aa_gradient': PAO2 - PaO2, 'a_A_ratio': PaO2 / PAO2, 'PF_ratio': PaO2 / FiO2}

def gas_volume(kw):
    d = table(kw, [('V', (0.001, 0.0)), ('T', (1.0, 273.15)), ('Patm', MMHG), ('PH2O', MMHG)])
    V = pos(d['V'], 'V'); T = fin(d['T'], 'T'); Patm = pos(d['Patm'], 'Patm'); PH2O = nonneg(d['PH2O'], 'PH2O')
    require(-50 < T < 60 and PH2O < Patm and 47 < Patm, 'temperature -50..60 degC, Patm above the vapour pressures')
    TK = T + 273.15
    return {'V_BTPS': ((V * (310.15 / TK)) * (Patm - PH2O)) / (Patm - 47.0),
            'V_STPD': ((V * (273.15 / TK)) * (Patm - PH2O)) / 760.0}

def barometric(kw):
    d = table(kw, [('h', (1.0, 0.0))])
    h = d['h']; FiO2 = d.get('FiO2', 0.2095)
    h = fin(h, 'h'); FiO2 = frac(FiO2, 'FiO2', True, False)
    require(0 <= h <= 11000, 'altitude must be between 0 and 11000 m (troposphere)')
    base = 1.0 - (0.0065 * h) / 288.15
    P = 101325.0 * base ** 5.255785959221189
    Patm = P / 133.322387415
    return {'Patm': Patm, 'PiO2': FiO2 * (Patm - 47.0), 'Patm_kPa': P / 1000.0}

def fick(kw):
    d = table(kw, [('D', (0.0001, 0.0)), ('A', (0.0001, 0.0)), ('dC', (1.0, 0.0)), ('T', (1e-06, 0.0))])
    D = pos(d['D'], 'D'); A = pos(d['A'], 'A'); dC = fin(d['dC'], 'dC'); T = pos(d['T'], 'T')
    Tcm = T * 0.0001
    return {'J': ((D * A) * (dC * 0.001)) / Tcm, 't_diffusion': (Tcm * Tcm) / (2.0 * D)}

def o2c(Hb, S, P):
    return (1.34 * Hb) * S + 0.003 * P

LPM = (1.6666666666666667e-05, 0.0)
def oxygen_content(kw):
    d = table(kw, [('PaO2', MMHG)])
    Hb = pos(d['Hb'], 'Hb'); S = frac(d['SaO2'], 'SaO2', False, False); P = nonneg(d['PaO2'], 'PaO2')
    bound = (1.34 * Hb) * S; dis = 0.003 * P
    return {'CaO2': bound + dis, 'bound': bound, 'dissolved': dis}

def oxygen_delivery(kw):
    d = table(kw, [('CO', LPM), ('PaO2', MMHG)])
    CO = pos(d['CO'], 'CO'); Hb = pos(d['Hb'], 'Hb'); S = frac(d['SaO2'], 'SaO2', False, False)
    P = nonneg(d['PaO2'], 'PaO2')
    Ca = o2c(Hb, S, P)
    return {'DO2': (CO * Ca) * 10.0, 'CaO2': Ca}

def oxygen_consumption(kw):
    d = table(kw, [('CO', LPM), ('PaO2', MMHG), ('PvO2', MMHG)])
    CO = pos(d['CO'], 'CO'); Hb = pos(d['Hb'], 'Hb'); Pa = nonneg(d['PaO2'], 'PaO2'); Pv = nonneg(d['PvO2'], 'PvO2')
    Sa = frac(d['SaO2'], 'SaO2', False, False); Sv = frac(d['SvO2'], 'SvO2', False, False)
    Ca = o2c(Hb, Sa, Pa); Cv = o2c(Hb, Sv, Pv)
    require(Cv < Ca, 'the venous oxygen content must be below the arterial')
    return {'VO2': (CO * (Ca - Cv)) * 10.0, 'O2ER': (Ca - Cv) / Ca, 'CaO2': Ca, 'CvO2': Cv}

def shunt(kw):
    Cc = pos(kw['CcO2'], 'CcO2'); Ca = pos(kw['CaO2'], 'CaO2'); Cv = nonneg(kw['CvO2'], 'CvO2')
    require(Cc >= Ca > Cv, 'need CcO2 >= CaO2 > CvO2')
    return {'Qs_Qt': (Cc - Ca) / (Cc - Cv)}

def ph_hh(kw):
    d = table(kw, [('HCO3', (1.0, 0.0)), ('PaCO2', MMHG)])
    H = pos(d['HCO3'], 'HCO3'); P = pos(d['PaCO2'], 'PaCO2')
    pH = 6.1 + math.log10(H / (0.03 * P))
    return {'pH': pH, 'H': 10.0 ** (9.0 - pH)}

def pco2(kw):
    d = table(kw, [('HCO3', (1.0, 0.0))])
    pH = fin(d['pH'], 'pH'); H = pos(d['HCO3'], 'HCO3')
    require(6.5 <= pH <= 8.0, 'pH must be between 6.5 and 8.0')
    return {'PaCO2': H / (0.03 * 10.0 ** (pH - 6.1))}

def bicarb(kw):
    d = table(kw, [('PaCO2', MMHG)])
    pH = fin(d['pH'], 'pH'); P = pos(d['PaCO2'], 'PaCO2')
    require(6.5 <= pH <= 8.0, 'pH must be between 6.5 and 8.0')
    return {'HCO3': (0.03 * P) * 10.0 ** (pH - 6.1)}

def anion_gap(kw):
    d = table(kw, [('Na', (1.0, 0.0)), ('Cl', (1.0, 0.0)), ('HCO3', (1.0, 0.0))])
    Na = pos(d['Na'], 'Na'); Cl = pos(d['Cl'], 'Cl'); H = pos(d['HCO3'], 'HCO3')
    alb = pos(d.get('albumin', 4.0), 'albumin')
    AG = Na - (Cl + H)
    return {'AG': AG, 'AG_corrected': AG + (2.5 * (4.0 - alb))}

def hill_sat(kw):
    d = table(kw, [('PO2', MMHG), ('P50', MMHG)])
    P = nonneg(d['PO2'], 'PO2'); P50 = pos(d['P50'], 'P50'); n = pos(d['n'], 'n')
    t = (P / P50) ** n
    return {'SO2': t / (1.0 + t)}

def hill_po2(kw):
    d = table(kw, [('P50', MMHG)])
    S = frac(d['SO2'], 'SO2', True, True); P50 = pos(d['P50'], 'P50'); n = pos(d['n'], 'n')
    return {'PO2': P50 * (S / (1.0 - S)) ** (1.0 / n)}

def hill_fit(kw):
    d = table(kw, [('P1', MMHG), ('P2', MMHG)])
    P1 = pos(d['P1'], 'P1'); P2 = pos(d['P2'], 'P2')
    S1 = frac(d['S1'], 'S1', True, True); S2 = frac(d['S2'], 'S2', True, True)
    require(P1 != P2 and S1 != S2, 'the two points must differ')
    require(0 < (P2 - P1) * (S2 - S1), 'saturation must increase with PO2')
    o2 = S2 / (1 - S2); o1 = S1 / (1 - S1)
    n = math.log(o2 / o1) / math.log(P2 / P1)
    return {'n': n, 'P50': P1 * ((1 - S1) / S1) ** (1.0 / n)}

def sev(P):
    return 1.0 / (23400.0 / (P ** 3 + 150.0 * P) + 1.0)

def sev_sat(kw):
    d = table(kw, [('PO2', MMHG)])
    P = pos(d['PO2'], 'PO2')
    return {'SO2': sev(P)}

def sev_po2(kw):
    S = frac(kw['SO2'], 'SO2', True, True)
    R = (23400.0 * S) / (1.0 - S); q = -R
    disc = (q * q) / 4.0 + (150.0 ** 3) / 27.0
    sq = math.sqrt(disc)
    A = (-q) / 2.0 + sq; B = (-q) / 2.0 - sq
    u = math.copysign(abs(A) ** (1.0 / 3.0), A); v = math.copysign(abs(B) ** (1.0 / 3.0), B)
    P = u + v
    for _ in range(3):
        f = (P ** 3 + 150.0 * P) - R
        fp = (3 * P) * P + 150.0
        P = P - f / fp
    return {'PO2': P}

def virtual(kw):
    d = table(kw, [('PO2', MMHG), ('T', (1.0, 273.15)), ('PCO2', MMHG)])
    P = pos(d['PO2'], 'PO2'); T = fin(d['T'], 'T'); pH = fin(d['pH'], 'pH'); C = pos(d['PCO2'], 'PCO2')
    require((25 <= T <= 43) and (6.8 <= pH <= 7.8), 'temperature 25-43 degC and pH 6.8-7.8')
    x = 0.024 * (37.0 - T) + 0.4 * (pH - 7.4)
    y = 0.06 * math.log10(40.0 / C)
    factor = 10.0 ** (x + y)
    Pv = P * factor
    return {'PO2_virtual': Pv, 'SO2': sev(Pv), 'factor': factor}

UL = (1e-06, 0.0)
def minute_vent(kw):
    d = table(kw, [('VT', UL), ('VD', UL)])
    VT = pos(d['VT'], 'VT'); RR = pos(d['RR'], 'RR'); VD = nonneg(d['VD'], 'VD')
    require(VD < VT, 'the dead space must be smaller than the tidal volume')
    return {'VE': (VT * RR) / 1000.0, 'VA': ((VT - VD) * RR) / 1000.0, 'VD_VT': VD / VT}

def alv_vent(kw):
    d = table(kw, [('VCO2', (1.6666666666666667e-08, 0.0)), ('PaCO2', MMHG)])
    V = pos(d['VCO2'], 'VCO2'); P = pos(d['PaCO2'], 'PaCO2')
    K = (760 * 310.15) / 273.15
    assert K == 862.9470986637378
    return {'VA': ((V * K) / P) / 1000.0}

def bohr(kw):
    d = table(kw, [('PaCO2', MMHG), ('PECO2', MMHG), ('VT', UL)])
    Pa = pos(d['PaCO2'], 'PaCO2'); Pe = nonneg(d['PECO2'], 'PECO2'); VT = pos(d['VT'], 'VT')
    require(Pe < Pa, 'the mixed expired PCO2 must be below the arterial PCO2')
    r = (Pa - Pe) / Pa
    return {'VD_VT': r, 'VD': r * VT}

def time_const(kw):
    d = table(kw, [('t', (1.0, 0.0))])
    R = pos(d['R'], 'R'); C = pos(d['C'], 'C'); t = d.get('t')
    tau = (R * C) / 1000.0
    out = {'tau': tau, 't_95': 3.0 * tau}
    if t is not None:
        t = nonneg(t, 't')
        out['fraction_exhaled'] = -(math.expm1((-t) / tau))
    return out

def laplace(kw):
    d = table(kw, [('gamma', (0.001, 0.0)), ('r', UL)])
    g = pos(d['gamma'], 'gamma'); r = pos(d['r'], 'r')
    P = ((2.0 * g) * 0.001) / (r * 1e-6)
    return {'P': P, 'P_cmH2O': P / 98.0665}

def lung_caps(kw):
    d = table(kw, [('TV', UL), ('IRV', UL), ('ERV', UL), ('RV', UL)])
    TV = pos(d['TV'], 'TV'); IRV = nonneg(d['IRV'], 'IRV'); ERV = nonneg(d['ERV'], 'ERV'); RV = pos(d['RV'], 'RV')
    return {'IC': TV + IRV, 'FRC': ERV + RV, 'VC': (IRV + TV) + ERV, 'TLC': ((IRV + TV) + ERV) + RV}

def fev1(kw):
    d = table(kw, [('FEV1', (0.001, 0.0)), ('FVC', (0.001, 0.0))])
    F1 = pos(d['FEV1'], 'FEV1'); F = pos(d['FVC'], 'FVC')
    require(F1 <= F, 'FEV1 cannot exceed FVC')
    return {'ratio': F1 / F, 'percent': (100.0 * F1) / F}

def mechanics(kw):
    d = table(kw, [('VT', UL), ('flow', LPM)])
    VT = pos(d['VT'], 'VT'); Pk = fin(d['Ppeak'], 'Ppeak'); Pl = fin(d['Pplat'], 'Pplat')
    PEEP = nonneg(d['PEEP'], 'PEEP'); fl = pos(d['flow'], 'flow')
    require(Pk >= Pl > PEEP, 'need Ppeak >= Pplat > PEEP')
    return {'C_static': VT / (Pl - PEEP), 'C_dynamic': VT / (Pk - PEEP), 'R_aw': (Pk - Pl) / (fl / 60.0),
            'driving_pressure': Pl - PEEP}

PROCS = {
    'hp_alveolar_gas_equation': alveolar_gas, 'hp_aa_gradient': aa_gradient,
    'hp_gas_volume_conversion': gas_volume, 'hp_barometric_altitude': barometric, 'hp_fick_diffusion': fick,
    'hp_oxygen_content': oxygen_content, 'hp_oxygen_delivery': oxygen_delivery,
    'hp_oxygen_consumption': oxygen_consumption, 'hp_shunt_fraction': shunt,
    'hp_ph_henderson_hasselbalch': ph_hh, 'hp_pco2_from_ph': pco2, 'hp_bicarbonate_from_ph': bicarb,
    'hp_anion_gap': anion_gap, 'hp_hill_saturation': hill_sat, 'hp_hill_po2': hill_po2, 'hp_hill_fit': hill_fit,
    'hp_severinghaus_saturation': sev_sat, 'hp_severinghaus_po2': sev_po2, 'hp_virtual_po2': virtual,
    'hp_minute_ventilation': minute_vent, 'hp_alveolar_ventilation_co2': alv_vent, 'hp_bohr_dead_space': bohr,
    'hp_respiratory_time_constant': time_const, 'hp_alveolar_laplace_pressure': laplace,
    'hp_lung_capacities': lung_caps, 'hp_fev1_fvc_ratio': fev1, 'hp_respiratory_mechanics': mechanics,
}

def si_of(v):
    if isinstance(v, (int, float)):
        return float(v)
    num, unit = v.split(' ', 1)
    fac, off = ENGINE_UNITS[unit]
    return float(num) * fac + off

def run(key, kw):
    try:
        return ('ok', rdict(PROCS[key](kw)))
    except VErr as e:
        return ('err', str(e))

def c_str(s):
    return json.dumps(s, ensure_ascii=False)

def c_num(x):
    return repr(x)

def main():
    pack = json.load(open(sys.argv[1]))
    doc = json.load(open(sys.argv[2]))
    caps = doc['caps'] if 'caps' in doc else None
    rows = []
    # worked examples: the model document's SI texts
    for key in PROCS:
        cap = caps[key]
        ex = cap['example']
        kw = {k: float(v[0]) for k, v in ex.items()}
        rows.append((key, 'worked example', run(key, kw)))
    for form in pack['forms']:
        if form['key'] not in PROCS or form['outcome'] != 'SOLVED':
            continue
        key = form['key']
        rows.append((key, form['q'], run(key, {k: si_of(v) for k, v in form['inputs'].items()})))
        for chk in form['checks']:
            rows.append((key, chk['q'], run(key, {k: si_of(v) for k, v in chk['inputs'].items()})))
    out = []
    out.append('// Expected results of the respiratory capabilities for their worked examples and')
    out.append('// documented questions (and each question\'s check variants), recomputed')
    out.append('// independently in double precision in the documented order of operations and')
    out.append('// rounded to twelve significant digits. Generated; do not edit by hand.')
    out.append('// {capability, question ("worked example" for the model document\'s example),')
    out.append('//  outputs in result order, or the INVALID_INPUT message}')
    for key, q, (kind, val) in rows:
        if kind == 'ok':
            outs = ', '.join('{%s, %s}' % (c_str(k), c_num(v)) for k, v in val.items())
            out.append('{%s, %s, {%s}, ""},' % (c_str(key), c_str(q), outs))
        else:
            out.append('{%s, %s, {}, %s},' % (c_str(key), c_str(q), c_str(val)))
    print('\n'.join(out))

main()
