#!/usr/bin/env python3
"""Fills a workshop database with random customers, orders, spools and stock movements (through
Python's sqlite3 module, into a file whose schema plivan-cli made), runs `plivan-cli report` for
several periods and recomputes every figure independently from the SQLite file.

usage: report_crosscheck.py PLIVAN_CLI [ROUNDS] [SEED]
"""
import json
import math
import os
import random
import sqlite3
import subprocess
import sys
import tempfile
from datetime import date

STATUSES = ["quote", "confirmed", "in_production", "delivered", "cancelled"]
MONTHS = ["Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"]
SYNC = (1700000000000, 0, "")


def round2(x):
    """Rounds a double to two decimals, halves away from zero, in binary floating point."""
    r = x * 100.0
    f = math.floor(abs(r))
    if abs(r) - f >= 0.5:
        f += 1
    return math.copysign(f, r) / 100.0


def stamp(day, seconds, micro):
    h, rest = divmod(seconds, 3600)
    m, s = divmod(rest, 60)
    text = f"{day.isoformat()}T{h:02d}:{m:02d}:{s:02d}.{micro // 1000:03d}"
    return text + (f"{micro % 1000:03d}" if micro % 1000 else "")


def random_day(rng, first, last):
    return date.fromordinal(rng.randint(first.toordinal(), last.toordinal()))


def money(rng):
    """Prices with cents, some on half a cent, some whole."""
    kind = rng.random()
    if kind < 0.2:
        return float(rng.randint(0, 900))
    if kind < 0.4:
        return rng.randint(0, 90000) / 1000 + 0.005
    return rng.randint(0, 200000) / 100


def fill(path, rng, first, last):
    db = sqlite3.connect(path)
    materials = [("mat_a", "PLA Beyaz"), ("mat_b", "PETG Şeffaf"), ("mat_c", "")]
    for mid, name in materials:
        db.execute("INSERT INTO materials (id, name, spool_price, created_at, updated_at) VALUES (?, ?, 500, "
                   "'2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000')", (mid, name))
    spools = []
    for i in range(14):
        sid = f"spool_17000000{i:02d}_{rng.randint(0, 999998)}"
        name = rng.choice([None, None, f"Makara {i}", "", "  Kırmızı  "])
        material = rng.choice(["mat_a", "mat_b", "mat_c", "mat_missing"])
        status = rng.choice(["active", "active", "active", "finished", "archived"])
        threshold = rng.choice([100.0, 250.0, 800.0])
        created = stamp(random_day(rng, first, last), i * 7, 1000 * i)
        db.execute("INSERT INTO spools (id, material_id, name, initial_weight_grams, status, "
                   "low_stock_threshold_grams, created_at, updated_at, guncelleme_zamani, silindi, cihaz_id) "
                   "VALUES (?, ?, ?, 1000.0, ?, ?, ?, ?, ?, ?, ?)",
                   (sid, material, name, status, threshold, created, created) + SYNC)
        spools.append(sid)
    ghost = "spool_1699999999999999_4242"  # movements of a spool that no longer exists
    used_times = set()
    for i in range(700):
        while True:
            when = stamp(random_day(rng, first, last), rng.randint(0, 86399), rng.randint(0, 999999))
            if when not in used_times:
                used_times.add(when)
                break
        kind = rng.random()
        if kind < 0.6:
            mtype, grams = "usage", -rng.randint(1, 4000) / rng.choice([1, 4, 10, 100])
        elif kind < 0.75:
            mtype, grams = "return", rng.randint(1, 900) / rng.choice([1, 4, 10])
        elif kind < 0.85:
            mtype, grams = "purchase", 1000.0
        else:
            mtype, grams = "adjustment", rng.choice([-1, 1]) * rng.randint(1, 500) / 10
        spool = ghost if rng.random() < 0.03 else rng.choice(spools)
        deleted = 1 if rng.random() < 0.05 else 0
        db.execute("INSERT INTO stock_movements (id, spool_id, type, grams, created_at, updated_at, "
                   "guncelleme_zamani, silindi, cihaz_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '')",
                   (f"mov_{i}", spool, mtype, grams, when, when, SYNC[0], deleted))
    customers = [f"cust_{i}" for i in range(9)]
    for i, cid in enumerate(customers):
        db.execute("INSERT INTO customers (id, name, status, created_at, updated_at) VALUES (?, ?, 'active', "
                   "'2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000')", (cid, f"Müşteri {i}"))
    edges = [stamp(first, 0, 0), stamp(last, 86399, 999000), stamp(last, 86399, 999001)]
    order_times = set()
    for i in range(400):
        while True:
            when = edges[i] if i < len(edges) else stamp(random_day(rng, first, last), rng.randint(0, 86399),
                                                         rng.randint(0, 999) * 1000)
            created = stamp(random_day(rng, first, last), rng.randint(0, 86399), rng.randint(0, 999999))
            if (when, created) not in order_times:
                order_times.add((when, created))
                break
        who = rng.random()
        customer_id = rng.choice(customers) if who < 0.7 else None
        customer_name = (f"Ad {rng.randint(0, 3)}" if rng.random() < 0.8 else "") if who < 0.85 else None
        status = rng.choice(STATUSES * 3 + ["on_hold"])
        total = money(rng)
        db.execute("INSERT INTO orders (id, order_number, customer_id, customer_name, title, status, "
                   "payment_status, total_price, total_cost, paid_amount, order_date, is_archived, created_at, "
                   "updated_at, guncelleme_zamani, silindi, cihaz_id) VALUES (?, ?, ?, ?, ?, ?, 'unpaid', ?, ?, ?, "
                   "?, ?, ?, ?, ?, ?, '')",
                   (f"ord_{i}", f"SIP-{i}", customer_id, customer_name, f"İş {i}", status, total,
                    round(total * rng.random(), 3), rng.choice([0.0, total, money(rng), total + 20]), when,
                    1 if rng.random() < 0.15 else 0, created, created, SYNC[0],
                    1 if rng.random() < 0.04 else 0))
    db.commit()
    db.close()


def month_range(year, month):
    last_day = (date(year + month // 12, month % 12 + 1, 1).toordinal() - 1)
    return stamp(date(year, month, 1), 0, 0), stamp(date.fromordinal(last_day), 86399, 999000)


def select_orders(db, start, end, archived):
    sql = ("SELECT id, customer_id, customer_name, status, total_price, total_cost, paid_amount FROM orders "
           "WHERE order_date >= ? AND order_date <= ? AND (silindi = 0 OR silindi IS NULL)")
    if not archived:
        sql += " AND is_archived = 0"
    rows = db.execute(sql, (start, end)).fetchall()
    dates = {r[0]: r[1:] for r in db.execute("SELECT id, order_date, created_at FROM orders")}
    return sorted(rows, key=lambda r: dates[r[0]], reverse=True)


def expected(db, first, last, archived):
    start, end = stamp(first, 0, 0), stamp(last, 86399, 999000)
    orders = select_orders(db, start, end, archived)
    r = {"periodStart": start, "periodEnd": end}
    sums = dict.fromkeys(["deliveredRevenue", "deliveredCost", "pipelineRevenue", "quoteTotal",
                          "cancelledPrepayments", "totalCollected", "outstandingReceivables"], 0.0)
    counts = {"deliveredCount": 0, "pipelineCount": 0, "quoteCount": 0}
    status_counts = {s: 0 for s in STATUSES}
    status_totals = {s: 0.0 for s in STATUSES}
    groups = {}

    def add(key, value):
        sums[key] = round2(sums[key] + value)

    for oid, cid, cname, status, price, cost, paid in orders:
        status_counts[status] = status_counts.get(status, 0) + 1
        status_totals[status] = round2(status_totals.get(status, 0.0) + price)
        if status == "cancelled":
            if paid > 0:
                add("cancelledPrepayments", paid)
            continue
        key = cid if cid is not None else (cname if cname else "Müşterisiz")
        g = groups.setdefault(key, {"name": "", "count": 0, "revenue": 0.0, "profit": 0.0, "receivable": 0.0})
        if cname:
            g["name"] = cname
        g["count"] += 1
        add("totalCollected", paid)
        receivable = max(0.0, price - paid)
        if status in ("delivered", "confirmed", "in_production"):
            g["revenue"] += price
            g["profit"] += price - cost
            g["receivable"] += receivable
            add("outstandingReceivables", receivable)
        if status == "delivered":
            add("deliveredRevenue", price)
            add("deliveredCost", cost)
            counts["deliveredCount"] += 1
        elif status in ("confirmed", "in_production"):
            add("pipelineRevenue", price)
            counts["pipelineCount"] += 1
        elif status == "quote":
            add("quoteTotal", price)
            counts["quoteCount"] += 1
    r["deliveredRevenue"] = sums["deliveredRevenue"]
    r["deliveredCost"] = sums["deliveredCost"]
    r["deliveredProfit"] = round2(sums["deliveredRevenue"] - sums["deliveredCost"])
    r["deliveredCount"] = counts["deliveredCount"]
    r["pipelineRevenue"] = sums["pipelineRevenue"]
    r["pipelineCount"] = counts["pipelineCount"]
    r["quoteTotal"] = sums["quoteTotal"]
    r["quoteCount"] = counts["quoteCount"]
    for key in ("cancelledPrepayments", "totalCollected", "outstandingReceivables"):
        r[key] = sums[key]
    r["statusCounts"] = status_counts
    r["statusTotals"] = status_totals

    trends = []
    for n in range(5, -1, -1):
        index = last.year * 12 + last.month - 1 - n
        year, month = divmod(index, 12)
        revenue = profit = 0.0
        delivered = 0
        for _, _, _, status, price, cost, _ in select_orders(db, *month_range(year, month + 1), archived):
            if status == "delivered":
                delivered += 1
                revenue += price
                profit += price - cost
        trends.append({"label": f"{MONTHS[month]} {year}", "revenue": round2(revenue), "profit": round2(profit),
                       "deliveredCount": delivered})
    r["monthlyTrends"] = trends

    customers = [{"customerName": g["name"] or key, "orderCount": g["count"], "revenue": round2(g["revenue"]),
                  "profit": round2(g["profit"]), "receivable": round2(g["receivable"])}
                 for key, g in groups.items()]
    r["topCustomers"] = sorted(customers, key=lambda c: -c["revenue"])
    r["materialConsumption"] = consumption(db, start, end)
    r["lowStockSpools"] = low_stock(db)
    r["periodOrders"] = [o[0] for o in orders]
    return r


def consumption(db, start, end):
    moves = db.execute("SELECT spool_id, type, grams FROM stock_movements WHERE created_at >= ? AND "
                       "created_at <= ? AND silindi = 0 ORDER BY created_at, rowid", (start, end)).fetchall()
    used, returned, met_usage, met_return = {}, {}, [], []
    for spool, mtype, grams in moves:
        if mtype == "usage" and grams < 0:
            if spool not in used:
                met_usage.append(spool)
            used[spool] = used.get(spool, 0.0) + abs(grams)
        elif mtype == "return" and grams > 0:
            if spool not in returned:
                met_return.append(spool)
            returned[spool] = returned.get(spool, 0.0) + grams
    order = met_usage + [s for s in met_return if s not in used]
    spools = {row[0]: row[1:] for row in db.execute("SELECT id, name, material_id FROM spools")}
    materials = dict(db.execute("SELECT id, name FROM materials"))
    result = []
    for spool in order:
        net = round2(used.get(spool, 0.0) - returned.get(spool, 0.0))
        if net <= 0.001:
            continue
        name, material_id = spools.get(spool, (None, None))
        label = name if name else "Makara #" + spool.rsplit("_", 1)[-1]
        material = materials.get(material_id, material_id) if spool in spools else ""
        result.append({"spoolName": label, "materialName": material or "Bilinmeyen Malzeme", "grams": net})
    return sorted(result, key=lambda m: -m["grams"])


def low_stock(db):
    result = []
    spools = db.execute("SELECT id, name, material_id, status, low_stock_threshold_grams FROM spools "
                        "WHERE status != 'archived' ORDER BY created_at DESC").fetchall()
    for sid, name, material_id, status, threshold in spools:
        remaining = 0.0
        for (grams,) in db.execute("SELECT grams FROM stock_movements WHERE spool_id = ? AND silindi = 0 "
                                   "ORDER BY created_at, rowid", (sid,)):
            remaining += grams
        if status == "active" and remaining <= threshold:
            shown = name.strip() if name and name.strip() else "Makara #" + sid.rsplit("_", 1)[-1]
            result.append({"id": sid, "name": shown, "materialId": material_id, "remainingGrams": remaining,
                           "lowStockThresholdGrams": threshold})
    return result


def differences(want, got, path=""):
    if isinstance(want, dict) and isinstance(got, dict):
        if list(want) != list(got):
            return [f"{path}: keys {list(got)} instead of {list(want)}"]
        return [d for k in want for d in differences(want[k], got[k], f"{path}.{k}")]
    if isinstance(want, list) and isinstance(got, list):
        if len(want) != len(got):
            return [f"{path}: {len(got)} entries instead of {len(want)}"]
        return [d for i, (w, g) in enumerate(zip(want, got)) for d in differences(w, g, f"{path}[{i}]")]
    if type(want) is not type(got) and not (isinstance(want, (int, float)) and isinstance(got, (int, float))):
        return [f"{path}: {got!r} instead of {want!r}"]
    return [] if want == got else [f"{path}: {got!r} instead of {want!r}"]


def main():
    cli = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20261215)
    failures = checks = 0
    with tempfile.TemporaryDirectory() as folder:
        for n in range(rounds):
            path = os.path.join(folder, f"atolye{n}.db")
            env = dict(os.environ, PLIVAN_DB_PATH=path)
            made = subprocess.run([cli, "spools"], env=env, capture_output=True)
            if made.returncode != 0:
                print(made.stderr.decode())
                return 1
            first, last = date(2024, 11, 1), date(2025, 3, 31)
            fill(path, rng, date(2024, 8, 1), date(2025, 5, 31))
            db = sqlite3.connect(path)
            for start, end in ((first, last), (date(2025, 1, 1), date(2025, 1, 31)), (date(2024, 12, 31), date(2024, 12, 31))):
                for archived in (True, False):
                    args = [cli, "report", "--period", "custom", "--from", start.isoformat(), "--to", end.isoformat()]
                    if not archived:
                        args.append("--no-archived")
                    run = subprocess.run(args, env=env, capture_output=True)
                    checks += 1
                    if run.returncode != 0:
                        failures += 1
                        print(f"{' '.join(args[1:])}: exit {run.returncode}: {run.stderr.decode()}")
                        continue
                    found = differences(expected(db, start, end, archived), json.loads(run.stdout))
                    if found:
                        failures += 1
                        print(f"round {n}, {' '.join(args[1:])}:\n  " + "\n  ".join(found[:20]))
            db.close()
    print(f"report crosscheck: {checks - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
