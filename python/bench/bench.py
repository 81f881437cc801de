"""The Python package's figures, each a ratio against a baseline measured in the same run:
  NAME: ratio X (ours A, baseline B)
X reads as the goal does: baseline time / ours (above 1: we are faster).

  bench.py [--brief] PAYOUTCALC
--brief runs each figure once on small inputs, to show that everything still works.
"""

import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd
from scipy.optimize import brentq

import payoutcalc


def best(fn, repeat):
    """The fastest of `repeat` runs, in seconds."""
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


def ratio(name, ours, baseline, unit):
    print(f"{name}: ratio {baseline / ours:.2f} (ours {ours:.4g} {unit}, "
          f"baseline {baseline:.4g} {unit})", flush=True)


def odds_texts(rng, count, decimals):
    values = rng.uniform(1.05, 12.0, size=count)
    return [f"{v:.{decimals}f}" for v in values]


def bench_batch(cli, count, repeat):
    rng = np.random.default_rng(1)
    frame = pd.DataFrame({"win": odds_texts(rng, count, 2), "draw": odds_texts(rng, count, 2),
                          "loss": odds_texts(rng, count, 3)})
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "records.csv")
        frame.to_csv(path, index=False)
        env = dict(os.environ, LC_ALL="C")

        def terminal():
            with open(os.devnull, "wb") as sink:
                subprocess.run([cli, "batch", "--jobs", "1", path], stdout=sink, check=True,
                               env=env)

        baseline = best(terminal, repeat)
    ours = best(lambda: payoutcalc.batch(frame, separator=".", jobs=1), repeat)
    ratio(f"python batch, {count} records of texts, one job, against payoutcalc batch --jobs 1",
          ours, baseline, "s")


def bench_multiplicative(count, repeat):
    rng = np.random.default_rng(2)
    odds = 1.01 + rng.exponential(3.0, size=(count, 3))

    def numpy_closed_form():
        p = 1 / odds
        return p / p.sum(1)[:, None]

    baseline = best(numpy_closed_form, repeat)
    ours = best(lambda: payoutcalc.devig(odds, "multiplicative"), repeat)
    ratio(f"python devig multiplicative ({count}, 3) against NumPy's closed form in doubles",
          ours, baseline, "s")


def power_brentq(odds):
    p = 1 / odds
    return brentq(lambda k: np.sum(p ** k) - 1.0, 0.5, 20.0, xtol=1e-15)


def shin_brentq(odds):
    p = 1 / odds
    s = p.sum()

    def excess(z):
        return np.sum((np.sqrt(z * z + 4 * (1 - z) * p * p / s) - z) / (2 * (1 - z))) - 1.0

    return brentq(excess, 0.0, 0.999, xtol=1e-15)


def bench_solved(method, peer, count, sample, repeat):
    rng = np.random.default_rng(3)
    # Margins of 2 to 12 per cent, as books price 1X2 markets.
    fair = rng.dirichlet([4, 3, 3], size=count)
    odds = 1 / (fair * rng.uniform(1.02, 1.12, size=(count, 1)))
    odds = odds[(odds > 1.01).all(axis=1)]
    count = len(odds)

    def loop():
        for row in odds[:sample]:
            peer(row)

    baseline = best(loop, repeat) / sample * count
    ours = best(lambda: payoutcalc.devig(odds, method), repeat)
    ratio(f"python devig {method} ({count}, 3) against a per-market scipy brentq loop in "
          f"doubles ({sample} markets timed)", ours, baseline, "s")


def main():
    brief = "--brief" in sys.argv[1:]
    cli = [a for a in sys.argv[1:] if a != "--brief"][0]
    repeat = 1 if brief else 3
    bench_batch(cli, 20_000 if brief else 1_000_000, repeat)
    bench_multiplicative(20_000 if brief else 1_000_000, repeat)
    bench_solved("power", power_brentq, 5_000 if brief else 100_000, 200 if brief else 3000,
                 repeat)
    bench_solved("shin", shin_brentq, 5_000 if brief else 100_000, 200 if brief else 3000, repeat)


if __name__ == "__main__":
    main()
