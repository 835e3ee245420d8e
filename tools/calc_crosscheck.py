#!/usr/bin/env python3
"""Prices random jobs with plivan-cli calc and with an independent re-computation in Python's
exact fractions, and compares the two to the character (results and refusal messages).

usage: calc_crosscheck.py PLIVAN_CLI [COUNT] [SEED]
"""
import json
import random
import subprocess
import sys
from fractions import Fraction

ONE = Fraction(1)


def parse(value):
    """A typed field: JSON number or text, comma as decimal point, spaces ignored."""
    if value is None:
        return Fraction(0)
    if isinstance(value, bool):
        raise TypeError
    if isinstance(value, int):
        return Fraction(value)
    if isinstance(value, float):
        return Fraction(repr(value))
    text = value.strip().replace(" ", "").replace(",", ".")
    if not text:
        return Fraction(0)
    try:
        return Fraction(text)
    except ValueError:
        return Fraction(0)


def rnd(x, places):
    scale = 10 ** places
    n = x * scale
    num, den = n.numerator, n.denominator
    q = (2 * num + den) // (2 * den) if num >= 0 else -((2 * -num + den) // (2 * den))
    return Fraction(q, scale)


def fixed(x, places):
    scale = 10 ** places
    v = int(x * scale)
    sign = "-" if v < 0 else ""
    v = abs(v)
    return f"{sign}{v // scale}.{v % scale:0{places}d}"


def short(x):
    """Shortest exact decimal text of a terminating fraction."""
    sign = "-" if x < 0 else ""
    x = abs(x)
    places = 0
    while (x * 10 ** places).denominator != 1:
        places += 1
    text = fixed(x, places) if places else str(x.numerator)
    return sign + text


class Refused(Exception):
    pass


def expected(inp):
    filaments = []
    for line in inp["filaments"]:
        w, p = parse(line["weightGrams"]), parse(line["pricePerKg"])
        if w < 0:
            raise Refused("Filament ağırlığı negatif olamaz: " + short(w))
        if p < 0:
            raise Refused("Filament kg fiyatı negatif olamaz: " + short(p))
        filaments.append((w, p))
    hours, watts, kwh = parse(inp["printTimeHours"]), parse(inp["printerPowerWatts"]), parse(inp["electricityPricePerKwh"])
    opt = {k: (None if inp.get(k) is None else parse(inp[k])) for k in
           ("hourlyDepreciation", "printerPurchasePrice", "printerLifespanHours", "annualMaintenanceCost",
            "annualWorkingHours", "machineSupervisionRate")}
    hardware = []
    for item in inp["hardwareItems"]:
        q, u = parse(item["quantity"]), parse(item["unitPrice"])
        if q < 0:
            raise Refused("Donanım adedi negatif olamaz: " + short(q))
        if u < 0:
            raise Refused("Donanım birim fiyatı negatif olamaz: " + short(u))
        hardware.append((item["name"], q, u))
    labor_h, labor_r = parse(inp["manualLaborHours"]), parse(inp["laborRate"])
    supervision = opt["machineSupervisionRate"] or Fraction(0)
    packaging = parse(inp["packagingAndShippingCost"])
    fr = parse(inp["failureRatePercent"]) / 100
    if fr < 0:
        raise Refused("Hata oranı negatif olamaz.")
    if fr >= 1:
        raise Refused("Hata oranı %100 veya üzeri olamaz.")
    vat_on = inp["vat"]["enabled"]
    vat_rate = parse(inp["vat"]["ratePercent"]) / 100
    mp = inp["marketplace"]
    mp_on, vat_cost = mp["enabled"], mp["commissionVatIsCost"]
    com_rate, fee = parse(mp["commissionPercent"]) / 100, parse(mp["fixedFee"])
    included = mp["commissionBase"] == "vatIncluded"
    kind, q = inp["mode"]["kind"], parse(inp["mode"]["percent"]) / 100

    E = (com_rate * Fraction(6, 5) if vat_cost else com_rate) if mp_on else Fraction(0)
    f = (fee * Fraction(6, 5) if vat_cost else fee) if mp_on else Fraction(0)
    v = vat_rate if vat_on else Fraction(0)
    C = (1 + v) * E if included else E

    errors = []  # negative filament and hardware lines were already refused when they were built
    checks = [
        (hours < 0, "Baskı süresi negatif olamaz."),
        (watts < 0, "Yazıcı gücü negatif olamaz."),
        (kwh < 0, "Elektrik fiyatı negatif olamaz."),
        (labor_h < 0, "Elle işçilik süresi negatif olamaz."),
        (labor_r < 0, "İşçilik saatlik ücreti negatif olamaz."),
        (supervision < 0, "Makine gözetim saatlik ücreti negatif olamaz."),
        (packaging < 0, "Paketleme ve kargo ücreti negatif olamaz."),
        (opt["hourlyDepreciation"] is not None and opt["hourlyDepreciation"] < 0, "Saatlik amortisman bedeli negatif olamaz."),
        (opt["printerPurchasePrice"] is not None and opt["printerPurchasePrice"] < 0, "Yazıcı satın alma fiyatı negatif olamaz."),
        (opt["printerLifespanHours"] is not None and opt["printerLifespanHours"] <= 0, "Yazıcı ekonomik ömrü pozitif olmalıdır."),
        (opt["annualMaintenanceCost"] is not None and opt["annualMaintenanceCost"] < 0, "Yıllık bakım gideri negatif olamaz."),
        (opt["annualWorkingHours"] is not None and opt["annualWorkingHours"] < 0, "Yıllık tahmini çalışma saati negatif olamaz."),
        (sum(w for w, _ in filaments) > 1000000, "Toplam filament ağırlığı çok büyük (azami 1.000.000 g)."),
        (hours > 100000, "Baskı süresi çok büyük (azami 100.000 saat)."),
        (watts > 100000, "Yazıcı gücü çok büyük (azami 100.000 W)."),
    ]
    errors += [m for broken, m in checks if broken]
    if kind == "margin":
        if q < 0:
            errors.append("Kâr marjı negatif olamaz.")
        if q >= 1:
            errors.append("Kâr marjı %100 veya üzeri olamaz.")
        if mp_on and 1 - C - q <= 0:
            errors.append("Komisyon ve kâr marjı toplamı %100 veya üzeri olamaz; bu oranlarla kâr elde etmek "
                          "matematiksel olarak imkansızdır.")
    else:
        if q < 0:
            errors.append("Markup oranı negatif olamaz.")
        if mp_on and 1 - C <= 0:
            errors.append("Pazaryeri komisyon çarpanı %100 veya üzeri olamaz.")
    if errors:
        raise Refused(errors[0])

    m = rnd(sum((w * p for w, p in filaments), Fraction(0)) / 1000, 2)
    e = rnd(watts * hours * kwh / 1000, 2)
    dep = Fraction(0)
    if opt["hourlyDepreciation"] is not None:
        dep = opt["hourlyDepreciation"] * hours
    elif opt["printerPurchasePrice"] is not None and opt["printerLifespanHours"] is not None and opt["printerLifespanHours"] > 0:
        dep = opt["printerPurchasePrice"] / opt["printerLifespanHours"] * hours
    mnt = Fraction(0)
    amc, awh = opt["annualMaintenanceCost"], opt["annualWorkingHours"]
    if amc is not None and amc > 0 and awh is not None and awh > 0:
        mnt = amc / awh * hours
    d = rnd(dep + mnt, 2)
    l = rnd(labor_h * labor_r, 2)
    s = rnd(hours * supervision, 2)
    h = rnd(sum((q_ * u for _, q_, u in hardware), Fraction(0)), 2)
    p = rnd(packaging, 2)
    t = m + e + d + l + s + h + p
    k = rnd(t, 2) if fr == 0 else rnd(t / (1 - fr), 2)
    name, amount = "Yok", Fraction(0)
    for label, value in (("Malzeme", m), ("Elektrik", e), ("Amortisman", d), ("Sarf Parçaları", 0),
                         ("Elle İşçilik", l), ("Makine Gözetim", s), ("Genel Gider", 0), ("Ek Donanım", h),
                         ("Paketleme ve Kargo", p)):
        if value > amount:
            name, amount = label, value
    w = sum((w_ for w_, _ in filaments), Fraction(0))
    cpg = rnd(k / w, 2) if w > 0 else Fraction(0)
    ppk = rnd(1000 / w, 1) if w > 0 else Fraction(0)
    if kind == "markup":
        x = k * (1 + q)
        if mp_on:
            x = (x + f) / (1 - C)
    else:
        x = (k + f) / (1 - C - q) if mp_on else k / (1 - q)
    N = rnd(x, 2)
    G = rnd(N * (1 + vat_rate), 2) if vat_on else N
    A = rnd((G if included else N) * E + f, 2) if mp_on else Fraction(0)
    P = N - A - k
    margin = rnd(P * 100 / N, 1) if N > 0 else Fraction(0)
    markup = rnd(P * 100 / k, 1) if k > 0 else Fraction(0)
    return {
        "subtotal": fixed(t, 2), "riskCost": fixed(k, 2), "materialCost": fixed(m, 2),
        "electricityCost": fixed(e, 2), "depreciationCost": fixed(d, 2), "consumablesCost": "0.00",
        "laborCost": fixed(l, 2), "machineSupervisionCost": fixed(s, 2), "overheadCost": "0.00",
        "hardwareCost": fixed(h, 2), "packagingAndShippingCost": fixed(p, 2), "netPrice": fixed(N, 2),
        "grossPrice": fixed(G, 2), "vatAmount": fixed(G - N, 2), "commissionAmount": fixed(A, 2),
        "netProfit": fixed(P, 2), "profitMarginPercent": fixed(margin, 1), "markupPercent": fixed(markup, 1),
        "costPerGram": fixed(cpg, 2), "piecesPerKgFilament": fixed(ppk, 1), "highestCostItemName": name,
        "highestCostItemAmount": fixed(amount, 2),
    }


def number(rng, low, high, places, negative_chance=0.03):
    value = round(rng.uniform(low, high), places)
    if rng.random() < negative_chance:
        value = -value
    form = rng.random()
    if form < 0.4:
        return f"{value:.{places}f}".replace(".", ",")
    if form < 0.7:
        return f"{value:.{places}f}"
    if form < 0.85 and float(value).is_integer():
        return int(value)
    return value


def random_input(rng):
    inp = {
        "filaments": [{"weightGrams": number(rng, 0, 800, 2), "pricePerKg": number(rng, 200, 2500, 2, 0.01)}
                      for _ in range(rng.choice([0, 1, 1, 2, 3]))],
        "printTimeHours": number(rng, 0, 60, 2),
        "printerPowerWatts": number(rng, 0, 1500, 1, 0.01),
        "electricityPricePerKwh": number(rng, 0, 8, 3, 0.01),
        "hardwareItems": [{"name": rng.choice(["Vida", "Mıknatıs", "Somun"]), "quantity": number(rng, 0, 20, 0, 0.02),
                           "unitPrice": number(rng, 0, 15, 2, 0.02)} for _ in range(rng.choice([0, 0, 1, 2]))],
        "manualLaborHours": number(rng, 0, 3, 2, 0.01),
        "laborRate": number(rng, 0, 400, 2, 0.01),
        "packagingAndShippingCost": number(rng, 0, 80, 3, 0.01),
        "failureRatePercent": rng.choice([0, 0, 5, 10, "12,5", 33.3, 99.9, 100, -1, number(rng, 0, 60, 1, 0)]),
        "vat": {"enabled": rng.random() < 0.6, "ratePercent": rng.choice([0, 1, 10, 20, "20", "18,5"])},
        "marketplace": {"enabled": rng.random() < 0.5, "commissionPercent": rng.choice([0, 5, 12.5, 20, "21,5", 45, 84, 90]),
                        "fixedFee": rng.choice([0, 5, 10, "7,99", 12.5]),
                        "commissionBase": rng.choice(["vatExcluded", "vatIncluded"]),
                        "commissionVatIsCost": rng.random() < 0.5},
        "mode": {"kind": rng.choice(["margin", "markup"]),
                 "percent": rng.choice([0, 10, 25, 30, "33,3", 50, 75, 99, 100, 150, -5, number(rng, 0, 90, 1, 0)])},
    }
    choice = rng.random()
    if choice < 0.3:
        inp["hourlyDepreciation"] = number(rng, 0, 5, 3, 0.02)
    elif choice < 0.7:
        inp["printerPurchasePrice"] = number(rng, 0, 90000, 2, 0.02)
        inp["printerLifespanHours"] = rng.choice([0, 5000, 8000, "3500,5", None, -1])
    if rng.random() < 0.5:
        inp["annualMaintenanceCost"] = number(rng, 0, 5000, 2, 0.02)
        inp["annualWorkingHours"] = rng.choice([0, 2000, "1500", None, 2500.5, -10])
    if rng.random() < 0.2:
        inp["machineSupervisionRate"] = number(rng, 0, 10, 2, 0.02)
    return inp


def main():
    cli = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20261215)
    failures = 0
    for i in range(count):
        inp = random_input(rng)
        run = subprocess.run([cli, "calc", "-"], input=json.dumps(inp).encode(), capture_output=True)
        try:
            want, want_code = json.dumps(expected(inp), ensure_ascii=False, separators=(",", ":")), 0
        except Refused as refused:
            want, want_code = str(refused), 2
        got = run.stdout.decode().strip() if run.returncode == 0 else run.stderr.decode().strip().split("\n")[-1]
        if run.returncode != want_code or got != want:
            failures += 1
            print(f"case {i}: {json.dumps(inp, ensure_ascii=False)}\n  want ({want_code}) {want}\n"
                  f"  got  ({run.returncode}) {got}")
    print(f"crosscheck: {count - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
