#!/usr/bin/python3
"""Checks payoutcalc's market and reprice results against the same methods solved at 50 digits.

Every method is solved here by plain bisection on its own defining equation, written as the
method defines it (Shin's square root as printed, not our cancellation-free rewrite), so that
the check does not share the program's algebra. Usage: market_reference.py PAYOUTCALC
"""
import json
import subprocess
import sys

import mpmath
from mpmath import mp, mpf, sqrt

mp.dps = 50
LIMIT = mpf("1e-13")

# name, odds, winners, targets
MARKETS = [
    ("two-way low margin", ["1.95", "1.95"], 1, ["0.95", "0.99"]),
    ("two-way high margin", ["1.50", "2.40"], 1, ["0.90"]),
    ("three-way", ["2.10", "3.20", "3.40"], 1, ["0.895", "0.95", "1.02"]),
    ("three-way low margin", ["2.50", "3.40", "3.10"], 1, ["0.97"]),
    ("three-way high margin", ["1.60", "3.15", "3.80"], 1, ["0.90"]),
    ("longshot at 500", ["1.05", "15", "500"], 1, ["0.95"]),
    ("ten-way high margin", ["1.5", "3", "5", "7", "9", "11", "13", "15", "17", "19"], 1,
     ["0.80"]),
    ("ten-way low margin", ["4.2", "5.5", "7", "8.5", "11", "13", "15", "21", "26", "34"], 1,
     ["0.92", "0.98"]),
    ("payout above 1", ["2.10", "4.00", "4.50"], 1, ["0.95"]),
    ("two winners of four", ["1.20", "1.60", "2.60", "4.00"], 2, ["0.90"]),
    ("three winners of six", ["1.15", "1.35", "1.70", "2.20", "3.00", "5.00"], 3, ["0.93"]),
]

METHODS = ["multiplicative", "additive", "power", "shin", "odds-ratio", "standard-error"]


def halve(f, lo, hi, flo, close_enough):
    """Bisection of a sign change of the monotone f inside [lo, hi]; flo is f(lo)."""
    for _ in range(400):
        mid = (lo + hi) / 2
        fm = f(mid)
        if (fm > 0) == (flo > 0):
            lo, flo = mid, fm
        else:
            hi = mid
        if close_enough(lo, hi):
            break
    return (lo + hi) / 2


def bisect(f, lo, hi):
    """Root of a monotone f on [lo, hi], widening hi (or lo towards 0) until f changes sign."""
    flo, fhi = f(lo), f(hi)
    while flo * fhi > 0:
        lo, hi = lo / 2, hi * 2
        flo, fhi = f(lo), f(hi)
    return halve(f, lo, hi, flo, lambda a, b: b - a < mpf("1e-48") * abs(b))


def bisect_interval(f, lo, hi):
    """Root of a monotone f on the closed interval [lo, hi] that changes sign on it."""
    return halve(f, lo, hi, f(lo), lambda a, b: b - a < mpf("1e-49"))


def shin_fair(pi, z, booksum):
    return [(sqrt(z * z + 4 * (1 - z) * x * x / booksum) - z) / (2 * (1 - z)) for x in pi]


def se_fair(pi, k):
    s = (sum(pi) - k) / sum(sqrt(1 - x) for x in pi)
    return s, [x - s * sqrt(1 - x) for x in pi]


def fair(method, pi, k):
    """(parameter, fair probabilities), or None where the method does not apply."""
    n, booksum = len(pi), sum(pi)
    if method == "multiplicative":
        return booksum / k, [x * k / booksum for x in pi]
    if method == "additive":
        m = (booksum - k) / n
        return m, [x - m for x in pi]
    if method == "power":
        lam = bisect(lambda l: sum(x ** l for x in pi) - k, mpf("0.5"), mpf(2))
        return lam, [x ** lam for x in pi]
    if method == "shin":
        if k != 1 or booksum < 1:
            return None
        z = bisect_interval(lambda z: sum(shin_fair(pi, z, booksum)) - 1, mpf(0),
                            1 - mpf("1e-30"))
        return z, shin_fair(pi, z, booksum)
    if method == "odds-ratio":
        c = bisect(lambda c: sum(x / (c + x - c * x) for x in pi) - k, mpf("0.5"), mpf(2))
        return c, [x / (c + x - c * x) for x in pi]
    if method == "standard-error":
        return se_fair(pi, k)
    raise ValueError(method)


def at_payout(method, odds, k, target):
    """(parameter, odds at the target payout), or None where the method does not apply."""
    pi = [1 / o for o in odds]
    n, booksum, wanted = len(pi), sum(pi), k / target
    if method == "multiplicative":
        return wanted / k, [o * target / (k / booksum) for o in odds]
    if method == "additive":
        return (wanted - k) / n, [1 / (x + (wanted - booksum) / n) for x in pi]
    found = fair(method, pi, k)
    if found is None:
        return None
    _, p = found
    if method == "power":
        mu = bisect(lambda u: sum(x ** u for x in p) - wanted, mpf("0.5"), mpf(2))
        return 1 / mu, [1 / x ** mu for x in p]
    if method == "shin":
        if wanted < 1 or sqrt(wanted) > sum(sqrt(x) for x in p):
            return None
        term = lambda z, x: sqrt(x * (z + (1 - z) * x))
        z = bisect_interval(lambda z: sum(term(z, x) for x in p) - sqrt(wanted), mpf(0), mpf(1))
        implied = [sqrt(wanted) * term(z, x) for x in p]
        # The model's odds must give back the same fair probabilities by Shin's own formula.
        back = shin_fair(implied, z, sum(implied))
        assert max(abs(a - b) for a, b in zip(back, p)) < mpf("1e-40"), "Shin model"
        return z, [1 / x for x in implied]
    if method == "odds-ratio":
        c = bisect(lambda c: sum(c * x / (1 - x + c * x) for x in p) - wanted, mpf("0.5"),
                   mpf(2))
        return c, [(1 - x + c * x) / (c * x) for x in p]
    if method == "standard-error":
        def implied_of(s, x):
            u = (-s + sqrt(s * s + 4 * (1 - x))) / 2
            return 1 - u * u
        s = bisect_interval(lambda s: sum(implied_of(s, x) for x in p) - wanted, mpf(-10),
                            mpf(10))
        implied = [implied_of(s, x) for x in p]
        s_back, back = se_fair(implied, k)
        assert abs(s_back - s) < mpf("1e-40"), "standard-error model"
        return s, [1 / x for x in implied]
    raise ValueError(method)


class Checker:
    def __init__(self):
        self.worst = (mpf(0), "")
        self.failures = []

    def close(self, what, ours, reference):
        deviation = abs(ours - reference) / abs(reference)
        if deviation > self.worst[0]:
            self.worst = (deviation, what)
        if deviation > LIMIT:
            self.failures.append(f"{what}: {mpmath.nstr(ours, 25)} vs "
                                 f"{mpmath.nstr(reference, 25)} ({mpmath.nstr(deviation, 3)})")

    def fail(self, what):
        self.failures.append(what)


# The separator is given, not left to the locale: what is checked here is the digits, and under
# wine a busy machine has once given a process another locale than the one asked for.
SEPARATOR = ["--separator", "."]


# Wine's own loader has been seen to abort a process at its exit on a loaded machine ("Inconsistency
# detected by ld.so: dl-fini.c ..."), after the program's work: that run, and no other failure, is
# made once more.
WINE_EXIT_ABORT = "Inconsistency detected by ld.so"


def invoke(program, args):
    for _ in range(2):
        done = subprocess.run([program] + SEPARATOR + args, capture_output=True, text=True,
                              env={"LC_ALL": "C"})
        if done.returncode == 0 or WINE_EXIT_ABORT not in done.stderr:
            break
        print(f"{' '.join(args)}: wine's loader aborted at exit; run again", file=sys.stderr)
    return done


def run(program, args):
    done = invoke(program, args)
    if done.returncode != 0:
        raise RuntimeError(f"{args}: exit {done.returncode}: {done.stderr}")
    return json.loads(done.stdout, parse_float=mpf)


def main():
    program = sys.argv[1]
    check = Checker()
    for name, odds_text, k, targets in MARKETS:
        odds = [mpf(o) for o in odds_text]
        pi = [1 / o for o in odds]
        winners = ["--winners", str(k)]
        result = run(program, ["market", "--json"] + winners + odds_text)
        check.close(f"{name}: booksum", result["booksum"], sum(pi))
        check.close(f"{name}: payout", result["payout"], k / sum(pi))
        if (result["sure_gain"] is None) != (sum(pi) >= k):
            check.fail(f"{name}: sure gain reported wrongly")
        for entry in result["methods"]:
            method = entry["method"]
            reference = fair(method, pi, k)
            if reference is None:
                if entry["status"] != "undefined":
                    check.fail(f"{name}: {method} should be undefined")
                continue
            if entry["status"] not in ("closed form", "converged"):
                check.fail(f"{name}: {method}: {entry['status']}")
                continue
            parameter, p = reference
            check.close(f"{name}: {method} parameter", entry["parameter"], parameter)
            for i, (ours, ref) in enumerate(zip(entry["probabilities"], p)):
                check.close(f"{name}: {method} p{i + 1}", ours, ref)
                if entry["flagged"][i] != (not 0 < ref < 1):
                    check.fail(f"{name}: {method} p{i + 1} flagged wrongly")
            if abs(sum(entry["probabilities"]) - k) > mpf("1e-15"):
                check.fail(f"{name}: {method}: the probabilities do not sum to {k}")

        for target in targets:
            for method in METHODS:
                args = ["reprice", "--json", "--method", method] + winners + [target] + odds_text
                reference = at_payout(method, odds, k, mpf(target))
                done = invoke(program, args)
                # Undefined, or odds that are no price: nothing to post.
                if reference is None or min(reference[1]) <= 1:
                    if done.returncode != 1:
                        check.fail(f"{name} at {target}: {method} should be refused")
                    continue
                if done.returncode != 0:
                    check.fail(f"{name} at {target}: {method}: {done.stderr.strip()}")
                    continue
                entry = json.loads(done.stdout, parse_float=mpf)
                parameter, repriced = reference
                check.close(f"{name} at {target}: {method} parameter", entry["parameter"],
                            parameter)
                for i, (outcome, ref) in enumerate(zip(entry["outcomes"], repriced)):
                    check.close(f"{name} at {target}: {method} odds{i + 1}",
                                outcome["odds_at_target"], ref)

    deviation, where = check.worst
    print(f"largest relative deviation from the 50-digit reference: "
          f"{mpmath.nstr(deviation, 3)} ({where})")
    for failure in check.failures:
        print("FAIL", failure)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
